# Shared pieces of the benchmark scripts: starting and stopping the peers on loopback ports.

BENCH_TMP=$(mktemp -d /tmp/lf-bench-XXXXXX)
chmod 755 "$BENCH_TMP"  # nginx workers run as another user
BENCH_PIDS=()
cleanup() {
    for pid in "${BENCH_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$BENCH_TMP"
}
trap cleanup EXIT

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

wait_for_port() {
    for _ in $(seq 100); do
        (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null && return 0
        sleep 0.05
    done
    echo "nothing listens on port $1" >&2
    return 1
}

# start_lanternfield FOLDER -> sets LF_PORT and LF_PID (the settings file lives beside a private link)
start_lanternfield() {
    mkdir -p "$BENCH_TMP/lf"
    ln -sf "$(realpath "${LF_BINARY:-build/lanternfield-headless}")" "$BENCH_TMP/lf/lanternfield-headless"
    LF_PORT=$(free_port)
    "$BENCH_TMP/lf/lanternfield-headless" --folder "$1" --port "$LF_PORT" --interface 127.0.0.1 \
        >/dev/null 2>"$BENCH_TMP/lf.err" &
    LF_PID=$!
    BENCH_PIDS+=("$LF_PID")
    wait_for_port "$LF_PORT"
}

# start_nginx FOLDER -> sets NGINX_PORT
start_nginx() {
    NGINX_PORT=$(free_port)
    mkdir -p "$BENCH_TMP/nginx/logs"
    cat >"$BENCH_TMP/nginx/nginx.conf" <<CONF
worker_processes auto;
pid $BENCH_TMP/nginx/nginx.pid;
error_log $BENCH_TMP/nginx/logs/error.log;
daemon off;
events { worker_connections 4096; }
http {
    access_log off;
    include /etc/nginx/mime.types;
    server {
        listen 127.0.0.1:$NGINX_PORT;
        root $1;
        autoindex on;
    }
}
CONF
    nginx -p "$BENCH_TMP/nginx" -c "$BENCH_TMP/nginx/nginx.conf" &
    BENCH_PIDS+=($!)
    wait_for_port "$NGINX_PORT"
}

# start_python FOLDER -> sets PY_PORT
start_python() {
    PY_PORT=$(free_port)
    (cd "$1" && exec python3 -m http.server --bind 127.0.0.1 "$PY_PORT" >/dev/null 2>&1) &
    BENCH_PIDS+=($!)
    wait_for_port "$PY_PORT"
}
