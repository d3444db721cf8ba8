# Fresh Debian systems for the scripts that test on one (scripts/test-in-root,
# scripts/package, scripts/test-packages); sourced, with these set first:
#   release     a Debian code name (bookworm, trixie)
#   user        the root's ordinary user, who may use sudo
#   log_name    the name its messages start with
#   started     $SECONDS when the script started
#
# debian_root_make makes the cached root once, with debootstrap (minbase, with
# sudo and the user), from the mirror that this machine's apt sources name.
# debian_root_enter then mounts an overlay of it as this run's system at $work,
# with /proc, /sys, /dev and the package downloads of earlier runs kept beside the
# root (and, with debian_root_compiler_cache, the user's compiler cache), one run
# of a release at a time;
# everything mounted is unmounted, and anything left running in the root is
# ended, on every way out. Both need root.

# Where the cached roots are kept, outside the checkout: $SUMFLOOR_ROOTS_DIR, else
# the roots folder of the cache folder, $SUMFLOOR_CACHE_DIR or /var/cache/sumfloor.
roots_dir="${SUMFLOOR_ROOTS_DIR:-${SUMFLOOR_CACHE_DIR:-/var/cache/sumfloor}/roots}"

# The first "deb" source of this machine's apt configuration that is not a
# security archive: deb822 .sources files first, then one-line lists.
apt_mirror()
{
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
             {
                 types = ""; uris = ""; suites = ""
                 for (i = 1; i <= NF; ++i) {
                     if ($i ~ /^Types:/)  types  = substr ($i, 7)
                     if ($i ~ /^URIs:/)   uris   = substr ($i, 6)
                     if ($i ~ /^Suites:/) suites = substr ($i, 8)
                 }
                 if (types ~ /(^|[ \t])deb([ \t]|$)/ && suites !~ /-security/) {
                     split (uris, u, " "); for (k in u) if (u[k] != "") { print u[k]; exit }
                 }
             }' "$file"
    done
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
        | awk '$1 == "deb" && $0 !~ /-security/ { for (i = 2; i <= NF; ++i) if ($i !~ /^\[/) { print $i; exit } }' || true
}

# Options of this machine's apt that concern fetching from that mirror (such as a
# proxy, or not checking a snapshot's dates), so that apt inside the root reaches it too.
apt_fetch_options()
{
    apt-config dump | grep -E '^Acquire::(http|https|Check-Valid-Until|Check-Date)' || true
}

took()
{
    echo "$log_name: $1 took $((SECONDS - stage_start)) s"
    stage_start=$SECONDS
}

# Sets base to the cached root of $release, made first when it is missing.
debian_root_make()
{
    stage_start=$SECONDS
    mirror="$(apt_mirror | head -n 1)"
    [ -n "$mirror" ] || { echo "$log_name: no deb source in this machine's apt configuration" >&2; exit 1; }

    command -v debootstrap >/dev/null || {
        echo "Installing: debootstrap"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends debootstrap >/dev/null
    }

    # The cached root: valid when it was finished for this release, mirror and set-up,
    # and its system still runs.
    base="$roots_dir/$release"
    local stamp="release=$release mirror=$mirror variant=minbase user=$user sudo"
    if [ "$(cat "$base/.sumfloor-root" 2>/dev/null)" != "$stamp" ] || ! chroot "$base" /usr/bin/true 2>/dev/null; then
        echo "$log_name: making a fresh $release root in $base"
        rm -rf "$base" "$base.partial"
        mkdir -p "$roots_dir"
        debootstrap --variant=minbase "$release" "$base.partial" "$mirror" >/dev/null
        apt_fetch_options > "$base.partial/etc/apt/apt.conf.d/90host-fetching"
        cp /etc/resolv.conf "$base.partial/etc/resolv.conf"
        chroot "$base.partial" /usr/bin/env DEBIAN_FRONTEND=noninteractive bash -c "
            apt-get update -qq && apt-get install -y -qq --no-install-recommends sudo >/dev/null && apt-get clean
            useradd --create-home --shell /bin/bash $user
            echo '$user ALL=(ALL) NOPASSWD: ALL' > /etc/sudoers.d/$user && chmod 0440 /etc/sudoers.d/$user"
        echo "$stamp" > "$base.partial/.sumfloor-root"
        mv "$base.partial" "$base"
        took "making the root"
    else
        echo "$log_name: reusing the $release root in $base"
    fi
}

debian_root_cleanup()
{
    local status=$? pid index
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        if [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$work" ]; then
            kill -KILL "$pid" 2>/dev/null || true
        fi
    done
    for ((index = ${#mounted[@]} - 1; index >= 0; --index)); do
        umount -R "${mounted[index]}" 2>/dev/null || umount -R -l "${mounted[index]}" || true
    done
    # Removed only once nothing is mounted below it any more.
    if grep -qF " $run_dir" /proc/self/mounts; then
        echo "$log_name: $run_dir still has mounts and is left in place" >&2
        status=1
    else
        rm -rf "$run_dir"
    fi
    echo "$log_name: $release $([ $status -eq 0 ] && echo passed || echo FAILED) in $((SECONDS - started)) s"
    exit $status
}

mount_in_root()
{
    mount "$@"
    mounted+=("${@: -1}")
}

# This run's system at $work: an overlay on the cached root, with the package
# downloads of earlier runs kept beside it.
debian_root_enter()
{
    # Runs of one release take turns: they share its package downloads, whose
    # lock apt does not wait for. Held until the script ends.
    exec {release_lock}>"$roots_dir/$release.lock"
    flock "$release_lock"
    run_dir="$(mktemp -d "$roots_dir/$release.run.XXXXXX")"
    work="$run_dir/root"
    local archives="$roots_dir/$release.apt-archives"
    compiler_cache_dir="$roots_dir/$release.ccache"
    mkdir -p "$run_dir/upper" "$run_dir/scratch" "$work" "$archives/partial" "$compiler_cache_dir"
    # The system's root folder is the upper folder's: open to its users under any umask.
    chmod 0755 "$run_dir/upper"
    mounted=()
    trap debian_root_cleanup EXIT
    trap 'exit 130' INT TERM HUP

    mount_in_root -t overlay overlay -o "lowerdir=$base,upperdir=$run_dir/upper,workdir=$run_dir/scratch" "$work"
    mount_in_root -t proc proc "$work/proc"
    mount_in_root --rbind /sys "$work/sys"
    mount --make-rslave "$work/sys"
    mount_in_root --rbind /dev "$work/dev"
    mount --make-rslave "$work/dev"
    mount_in_root --bind "$archives" "$work/var/cache/apt/archives"
    install -m 0644 /etc/resolv.conf "$work/etc/resolv.conf"
    echo "127.0.1.1 $(hostname)" >> "$work/etc/hosts"
}

# The user's compiler cache is kept between runs, like the package downloads.
debian_root_compiler_cache()
{
    mkdir -p "$work/home/$user/.cache/ccache"
    mount_in_root --bind "$compiler_cache_dir" "$work/home/$user/.cache/ccache"
    chroot "$work" chown -R "$user:$user" "/home/$user/.cache"
}

as_user()
{
    chroot "$work" /usr/sbin/runuser --login "$user" -c "$1"
}

# A clean checkout of the current commit at $checkout in the root, as the user's
# own files.
debian_root_checkout()
{
    local source="$1"
    checkout="/home/$user/sumfloor"
    if [ -n "$(git -C "$source" status --porcelain)" ]; then
        echo "$log_name: using commit $(git -C "$source" rev-parse --short HEAD); uncommitted changes are left out"
    fi
    mkdir -p "$work$checkout"
    git -C "$source" archive --format=tar HEAD | tar -x -C "$work$checkout"
    chroot "$work" chown -R "$user:$user" "$checkout"
}
