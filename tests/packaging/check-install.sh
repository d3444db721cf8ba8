#!/usr/bin/env bash
# The install rules as a packager uses them: cmake --install of the build into
# an empty DESTDIR, at the prefixes /usr and /usr/local. Each must lay out exactly
# the files below, all under the prefix, with the modes Debian expects, and what
# it installs must work from there: lv2ls and lv2info find the LV2 bundle in the
# installed folder, JUCE's LV2 hosting layer loads it and its audio equals the
# renderer's, the VST3 bundle hosted from the installed folder renders the bytes
# that the installed renderer writes, and man shows the renderer's page. For a
# build that made the CLAP plug-in (given its host tests), the installed
# Sumfloor.clap is in the list too and passes the CLAP host tests.
# The LV2 URI is the build's, from its identity.sh.
#   Usage: check-install.sh BUILD HOSTED_SESSION HOSTED_LV2_TESTS [CLAP_HOST_TESTS]
set -euo pipefail
build="$1" hosted="$2" hosted_lv2_tests="$3" clap_host_tests="${4:-}"
source "$(dirname "$0")/../../scripts/lib/checks.sh"
source "$build/identity.sh"

vst3_arch="$(uname -m)-linux"

# JUCE 8's VST3 bundles carry the module's description; JUCE 7's do not.
built_moduleinfo="$build/plugin/Sumfloor_artefacts/Release/VST3/Sumfloor.vst3/Contents/Resources/moduleinfo.json"

expected_files() # PREFIX (without its leading slash): mode and path of every file
{
    [ ! -f "$built_moduleinfo" ] || echo "0644 $1/lib/vst3/Sumfloor.vst3/Contents/Resources/moduleinfo.json"
    cat <<LIST
0755 $1/bin/sumfloor-render
0644 $1/lib/lv2/Sumfloor.lv2/dsp.ttl
0644 $1/lib/lv2/Sumfloor.lv2/libSumfloor.so
0644 $1/lib/lv2/Sumfloor.lv2/manifest.ttl
0644 $1/lib/lv2/Sumfloor.lv2/ui.ttl
0644 $1/lib/vst3/Sumfloor.vst3/Contents/$vst3_arch/Sumfloor.so
0644 $1/share/doc/sumfloor/copyright
0644 $1/share/man/man1/sumfloor-render.1
0644 $1/share/metainfo/com.quintmere.sumfloor.metainfo.xml
LIST
    if [ -n "$clap_host_tests" ]; then echo "0644 $1/lib/clap/Sumfloor.clap"; fi
}

# Both lists in the order of their paths.
by_path() { LC_ALL=C sort -k2; }

installed_files() { (cd "$1" && find . ! -type d -printf '%#m %P\n' | sed 's/^0*\([0-7]\{4\} \)/\1/'); }

lv2ls_lists_the_plugin_alone() { [ "$(LV2_PATH="$1" lv2ls)" = "$sumfloor_lv2_uri" ]; }

lv2info_finds_it_there() # LV2_FOLDER
{
    local info
    info="$(LV2_PATH="$1" lv2info "$sumfloor_lv2_uri")"
    grep -q "Bundle: *file://$1/Sumfloor.lv2/" <<<"$info" && grep -q "Binary: *file://$1/Sumfloor.lv2/libSumfloor.so" <<<"$info"
}

# The framework's LV2 hosting layer scans ~/.lv2 and the system's folders: a home
# whose ~/.lv2 holds the installed bundle alone.
hosting_layer_loads_it() # LV2_FOLDER WORK
{
    mkdir -p "$2/home/.lv2"
    ln -s "$1/Sumfloor.lv2" "$2/home/.lv2/Sumfloor.lv2"
    HOME="$2/home" "$hosted_lv2_tests" \
        --gtest_filter='HostedLv2Scan.ListsOneStereoEffectWithThePluginsIdentity:HostedLv2.AudioEqualsTheRenderersAtEachSetting' \
        >"$2/hosted-lv2.log" 2>&1 && grep -q '^\[  PASSED  \] 2 tests\.' "$2/hosted-lv2.log" \
        || { cat "$2/hosted-lv2.log"; return 1; }
}

installed_vst3_renders_as_the_renderer() # ROOT WORK
{
    "$1/bin/sumfloor-render" --generate "$2/signal.wav" >/dev/null \
        && "$1/bin/sumfloor-render" "$2/signal.wav" "$2/renderer.wav" >/dev/null \
        && "$hosted" --bundle "$1/lib/vst3/Sumfloor.vst3" render "$2/signal.wav" "$2/vst3.wav" >/dev/null \
        && cmp "$2/renderer.wav" "$2/vst3.wav"
}

# The CLAP host tests of the plug-in itself, not those of the third-party control,
# on the installed file.
installed_clap_passes_the_host_tests() # CLAP_FILE WORK
{
    HOME="$build/tests/lv2/home" SUMFLOOR_CLAP_FILE="$1" "$clap_host_tests" --gtest_filter='ClapEntry.*:ClapHost.*' \
        >"$2/clap-host.log" 2>&1 && grep -q '^\[  PASSED  \] [1-9][0-9]* tests\.' "$2/clap-host.log" \
        || { cat "$2/clap-host.log"; return 1; }
}

man_shows_the_page() # MAN_PAGE PREFIX
{
    local page
    page="$(MANWIDTH=200 man -l "$1" 2>/dev/null)"
    grep -q "^NAME" <<<"$page" && grep -q "sumfloor-render - renders audio files" <<<"$page" \
        && grep -q "installed as $2/lib/vst3/Sumfloor.vst3" <<<"$page"
}

for prefix in /usr /usr/local; do
    work="$(mktemp -d)"
    destdir="$work/destdir"
    check "cmake --install --prefix $prefix into a DESTDIR" \
        env DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix" >"$work/install.log"
    check "it lays out exactly the expected files under $prefix" \
        diff <(expected_files "${prefix#/}" | by_path) <(installed_files "$destdir" | by_path)
    root="$destdir$prefix"
    check "lv2ls lists the plug-in alone from $prefix/lib/lv2" lv2ls_lists_the_plugin_alone "$root/lib/lv2"
    check "lv2info finds its description and binary there" lv2info_finds_it_there "$root/lib/lv2"
    check "the hosting layer loads the installed LV2, which renders as the renderer does" \
        hosting_layer_loads_it "$root/lib/lv2" "$work"
    check "the installed VST3, hosted, writes the installed renderer's bytes" \
        installed_vst3_renders_as_the_renderer "$root" "$work"
    if [ -n "$clap_host_tests" ]; then
        check "the installed CLAP plug-in passes the CLAP host tests" \
            installed_clap_passes_the_host_tests "$root/lib/clap/Sumfloor.clap" "$work"
    fi
    check "man shows the renderer's page, naming the plug-ins under $prefix" \
        man_shows_the_page "$root/share/man/man1/sumfloor-render.1" "$prefix"
    rm -rf "$work"
done

checks_summary
