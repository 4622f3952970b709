#!/usr/bin/env bash
# Time to fetch the listing of a folder of 10,000 files, unsorted and sorted by name (?N=A), from
# lanternfield-headless beside nginx (autoindex) and Python's http.server serving the same folder
# in the same run; lanternfield also sorted by size (?S=A), where equal keys need the exchange
# order. Median of a few runs with curl under hyperfine. Prints figures; never fails on a time.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
RUNS=${RUNS:-15}
FILES=${FILES:-10000}

folder="$BENCH_TMP/www"
mkdir -p "$folder"
python3 - "$folder" "$FILES" <<'PY'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
random.seed(10000)
words = ["report", "Photo", "notes", "backup", "Invoice", "song", "draft", "data"]
for i in range(count):
    name = f"{random.choice(words)}-{random.randrange(10**6):06d}-{i:05d}.{random.choice(['txt', 'jpg', 'bin'])}"
    with open(os.path.join(folder, name), "wb") as f:
        f.write(b"x" * random.choice([0, 10, 100, 1000, random.randrange(5000)]))
for i in range(count // 100):
    os.mkdir(os.path.join(folder, f"folder-{i:03d}"))
PY

start_lanternfield "$folder"
start_nginx "$folder"
start_python "$folder"

# name port path
measure() {
    local url="http://127.0.0.1:$2/$3" json="$BENCH_TMP/hyperfine.json"
    local bytes
    bytes=$(curl -s -o /dev/null -w '%{size_download}' "$url")
    hyperfine -N --style none --warmup 2 --runs "$RUNS" --export-json "$json" \
        "curl -s -o /dev/null $url" >/dev/null 2>&1
    python3 - "$json" "$1" "/$3" "$bytes" <<'PY'
import json, sys
result = json.load(open(sys.argv[1]))["results"][0]
print(f"{sys.argv[2]:<20} {sys.argv[3]:<6} median {result['median'] * 1000:8.2f} ms"
      f"  (min {result['min'] * 1000:.2f}, max {result['max'] * 1000:.2f})  {int(sys.argv[4]):>9} bytes")
PY
}

echo "Listing of $FILES files and $((FILES / 100)) folders, $RUNS runs each, $(nproc) cores"
for path in "" "?N=A"; do
    measure lanternfield "$LF_PORT" "$path"
    measure nginx "$NGINX_PORT" "$path"
    measure "python http.server" "$PY_PORT" "$path"
done
measure lanternfield "$LF_PORT" "?S=A"
echo "nginx and http.server ignore the query; both always sort by name."
