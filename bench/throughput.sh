#!/usr/bin/env bash
# Requests per second for a 4 KiB file with a new connection per request (wrk, Connection:
# close), for lanternfield-headless beside nginx and Python's http.server serving the same
# folder in the same run; also the cost per connection at concurrency 1, 16 and 64, and the
# headless program's peak memory. Prints figures; never fails on a time.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
DURATION=${DURATION:-5}

folder="$BENCH_TMP/www"
mkdir -p "$folder"
head -c 4096 /dev/urandom >"$folder/file4k.bin"

start_lanternfield "$folder"
start_nginx "$folder"
start_python "$folder"

measure() {  # name port concurrency
    local threads=$(( $3 < 2 ? 1 : 2 ))
    local out
    out=$(wrk -t "$threads" -c "$3" -d "${DURATION}s" -H "Connection: close" \
        "http://127.0.0.1:$2/file4k.bin" 2>&1)
    local rps latency errors
    rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
    latency=$(awk '/Latency/ {print $2}' <<<"$out")
    errors=$(grep -Eo 'Non-2xx or 3xx responses: [0-9]+|Socket errors:.*' <<<"$out" | tr '\n' ' ' || true)
    printf '%-22s c=%-3s %10s req/s  %9.1f us/connection  latency %-8s %s\n' "$1" "$3" "$rps" \
        "$(awk -v r="$rps" 'BEGIN { print (r > 0 ? 1e6 / r : 0) }')" "$latency" "$errors"
}

echo "4 KiB file, new connection per request, ${DURATION}s per run, $(nproc) cores"
for concurrency in 1 16 64; do
    measure lanternfield "$LF_PORT" "$concurrency"
    measure nginx "$NGINX_PORT" "$concurrency"
    if [ "$concurrency" -le 16 ]; then
        measure "python http.server" "$PY_PORT" "$concurrency"
    fi
done
echo "lanternfield-headless peak RSS: $(awk '/VmHWM/ {print $2, $3}' /proc/$LF_PID/status)"
