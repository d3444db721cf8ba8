#!/usr/bin/env bash
# Runs a command with DISPLAY set to an X server of its own: an Xvfb on a display
# number drawn at random from a high range, another one tried while the number is
# taken (the server's lock file decides, so any number of these can start at
# once). Low numbers are avoided: without DISPLAY, JUCE programs fall back to :0
# and must not end up on this server. The server never resets (-noreset): by
# default it does when its last client leaves, and a program that closes all of
# its connections between two tests would have its next one reset. The server is
# stopped when the command ends; the command's status is the script's.
set -euo pipefail

ready_file="$(mktemp)"
server=""
trap '[ -n "$server" ] && { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }; rm -f "$ready_file"' EXIT

for _ in $(seq 1 20); do
    display=$((1000 + RANDOM % 30000))
    : >"$ready_file"
    Xvfb ":$display" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$ready_file" >/dev/null 2>&1 &
    server=$!

    # The server writes its display number once it accepts connections, and
    # exits at once when the number is taken.
    for _ in $(seq 1 300); do
        [ -s "$ready_file" ] && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done

    [ -s "$ready_file" ] && break
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
done

[ -n "$server" ] || { echo "run-with-xvfb: no Xvfb could be started" >&2; exit 1; }
DISPLAY=":$display" "$@"
