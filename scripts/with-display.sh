#!/usr/bin/env bash
# Runs a command with an X display: the current one if there is one, else a private Xvfb (a bare
# server: no window manager, no other client). Several of these may start at once: the server
# picks a free display number itself and reports it when it is ready for clients.
set -euo pipefail

if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi

ready="$(mktemp)"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1600x1200x24 3>"$ready" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$ready"' EXIT

display=""
for _ in $(seq 1 200); do
    display="$(head -n 1 "$ready")"
    [ -n "$display" ] && break
    kill -0 $xvfb_pid 2>/dev/null || break
    sleep 0.05
done

if [ -z "$display" ]; then
    echo "with-display.sh: Xvfb did not start" >&2
    exit 1
fi

DISPLAY=":$display" "$@"
