#!/usr/bin/env bash
# Runs a command (a Windows program through wine-run) with a sound device: a PulseAudio daemon of
# its own with a null sink, which Wine's winepulse.drv offers Windows programs as their default
# output device. The null sink plays nothing aloud but consumes sound at the pace of its clock, so
# playback positions move as on a sound card. The daemon runs as a user daemon (root too) in a
# runtime folder of its own, so parallel runs share nothing; it is stopped, by its process id,
# when the command ends, and its folder removed. The command's exit status is passed on.
set -uo pipefail

base="$(mktemp -d "${TMPDIR:-/tmp}/glanceway-sound.XXXXXX")" || exit 1
runtime="$base/run"
home="$base/home"
mkdir -m 700 "$runtime" "$home"
pid=""

# The daemon detaches from its starter, so it is no child of this script: once it has exited it
# may stay a zombie until whoever adopted it reaps it, which counts as gone.
running() {
    local stat
    read -r stat 2>/dev/null < "/proc/$pid/stat" || return 1
    stat="${stat##*) }"
    [ "${stat%% *}" != Z ]
}

stop_daemon() {
    if [ -n "$pid" ] && running; then
        kill "$pid" 2>/dev/null
        for _ in $(seq 1 100); do
            running || break
            sleep 0.05
        done
        running && kill -KILL "$pid" 2>/dev/null
    fi
    rm -rf "$base"
}
trap stop_daemon EXIT
trap 'exit 130' INT TERM

if ! HOME="$home" XDG_RUNTIME_DIR="$runtime" pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
        --load=module-null-sink --load=module-native-protocol-unix --log-target=file:"$base/daemon.log"; then
    echo "with-sound-server.sh: the PulseAudio daemon did not start:" >&2
    cat "$base/daemon.log" >&2 2>/dev/null
    exit 1
fi
# The daemon has written its process id and opened its socket before its starter returns.
pid="$(cat "$runtime/pulse/pid" 2>/dev/null)"
if [ -z "$pid" ] || [ ! -S "$runtime/pulse/native" ]; then
    echo "with-sound-server.sh: the PulseAudio daemon left no process id or socket" >&2
    exit 1
fi

# Should this script be killed outright (a test's time-out), a watcher outside its process group
# stops the daemon once the script is gone. After a normal end the folder is gone first, and with
# it the process id file the watcher goes by.
setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done
                [ "$(cat "$3" 2>/dev/null)" = "$2" ] && kill "$2" 2>/dev/null; rm -rf "$4"' \
    sound-server-watcher "$$" "$pid" "$runtime/pulse/pid" "$base" </dev/null >/dev/null 2>&1 &

export XDG_RUNTIME_DIR="$runtime"
export PULSE_SERVER="unix:$runtime/pulse/native"
export PULSE_COOKIE="$home/.config/pulse/cookie"
"$@"
