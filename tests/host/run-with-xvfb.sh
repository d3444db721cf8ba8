#!/usr/bin/env bash
# Runs a command with DISPLAY set to an X server of its own: an Xvfb that picks a
# free display number itself (-displayfd), so that any number of these can start
# at once. The server is stopped when the command ends; the command's status is
# the script's.
set -euo pipefail

display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$display_file"' EXIT

# The server writes its display number once it accepts connections.
for _ in $(seq 1 300); do
    [ -s "$display_file" ] && break
    kill -0 "$server" 2>/dev/null || { echo "run-with-xvfb: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done

[ -s "$display_file" ] || { echo "run-with-xvfb: Xvfb gave no display number" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$display_file")" "$@"
