#!/usr/bin/env bash
# Counts the source files and functions of ours that one request passes through: a file GET, a
# folder listing, a PUT and a folder's .zip, each measured alone with callgrind (collection on
# just around the request). The GET and the listing are measured with the default options, the
# PUT and the .zip with receiving and archives on. Needs valgrind and curl.
# Usage: bench/call_paths.sh [headless binary]   (default build/lanternfield-headless)
# LF_CALL_PATHS_LIST=room or =function also lists them.
set -euo pipefail
binary=$(realpath "${1:-$(dirname "$0")/../build/lanternfield-headless}")
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/site/folder"
head -c 4096 /dev/zero >"$work/site/file.bin"
for i in $(seq 1 20); do : >"$work/site/folder/entry$i.txt"; done
start() {
    port=$((20000 + RANDOM % 20000))
    HOME="$work" valgrind --tool=callgrind --instr-atstart=no --dump-instr=no \
        --callgrind-out-file="$work/cg.%p" "$binary" --folder "$work/site" --port "$port" \
        --interface 127.0.0.1 "$@" >"$work/out" 2>&1 &
    server=$!
    for _ in $(seq 1 200); do
        curl -s -o /dev/null "http://127.0.0.1:$port/file.bin" && break
        sleep 0.2
    done
}
stop() {
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
}
# measure PATH NAME [curl options]
measure() {
    callgrind_control -z "$server" >/dev/null
    callgrind_control -i on "$server" >/dev/null
    curl -s -o /dev/null "${@:3}" "http://127.0.0.1:$port$1"
    sleep 1
    callgrind_control -i off "$server" >/dev/null
    callgrind_control -d "$2" "$server" >/dev/null
    local dump=""
    for _ in $(seq 1 50); do
        dump=$(ls -t "$work"/cg.*.* 2>/dev/null | head -1) && [ -n "$dump" ] && break
        sleep 0.2
    done
    sleep 0.5
    callgrind_annotate --threshold=100 --inclusive=no --auto=no "$dump" >"$work/$2.annotated" 2>&1
    rm -f "$dump"
    python3 - "$work/$2.annotated" >"$work/$2" <<'PY'
import os, re, sys
rooms, functions = set(), set()
for line in open(sys.argv[1], errors="replace"):
    found = re.match(r"\s*[\d,]+ \([ \d.]+%\)\s+(.*?):(.*?)(?: \[[^\]]*\])?$", line)
    if not found:
        continue
    path, function = os.path.normpath(found.group(1)), found.group(2)
    if function.startswith("lf::") or function.startswith("main"):
        functions.add(function)
    # Objects from a compiler cache may name another checkout: the folder inside the tree counts.
    ours = re.search(r"(?:^|/)((?:app|connlog|filter|platform|server|ui)/(?:[^/]+/)?[^/]+)$", path)
    if ours:
        rooms.add(ours.group(1))
for room in sorted(rooms):
    print("room\t" + room)
for function in sorted(functions):
    print("function\t" + function)
PY
    printf '%-8s %3d files %4d functions\n' "$2" "$(grep -c '^room' "$work/$2" || true)" \
        "$(grep -c '^function' "$work/$2" || true)"
    if [ -n "${LF_CALL_PATHS_LIST:-}" ]; then grep "^$LF_CALL_PATHS_LIST" "$work/$2" | cut -f2 || true; fi
}
start
measure /file.bin file
measure /folder/ listing
stop
mkdir -p "$work/inbox"
start --receive "$work/inbox" --zip
measure /sent.bin put -T "$work/site/file.bin"
measure "/folder/?zip" zip
