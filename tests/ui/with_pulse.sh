#!/usr/bin/env bash
# Runs a desktop test with a private PulseAudio server whose only sink is a null sink
# (LF_PULSE_SINK), so that the test can record what the program plays.
# Usage: with_pulse.sh test-program [arguments...]
set -euo pipefail

runtime=$(mktemp -d)
chmod 700 "$runtime"
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$runtime" HOME="$runtime" PULSE_RUNTIME_PATH="$runtime/pulse"
unset PULSE_SERVER
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
    --load="module-null-sink sink_name=lf_null rate=44100" \
    --load="module-native-protocol-unix" >"$runtime/pulse.log" 2>&1 &
pid=$!
for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
pactl set-default-sink lf_null

export QT_QPA_PLATFORM=offscreen LF_PULSE_SINK=lf_null
"$@"
