#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer+UBSan and runs each for a
# bounded time (FUZZ_SECONDS, 60 by default), two at a time, starting from the seed corpus in
# fuzz/corpus. A crash, a leak, undefined behaviour or a hang fails the run; the input that
# caused it is kept in build-fuzz/artifacts. No single allocation may exceed 64 MiB: a length
# field read from a file or a request must never become an unbounded allocation. Prints the
# executions per second and in total.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
folder=build-fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

CC=clang CXX=clang++ cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "${launcher[@]}" -DLF_SANITIZE=address -DLF_BUILD_UI=OFF -DLF_BUILD_TESTS=OFF \
    -DLF_BUILD_FUZZ=ON >/dev/null
targets=()
for seeds in fuzz/corpus/*/; do
    targets+=("$(basename "$seeds")")
done
cmake --build "$folder" -j "$(nproc)" --target "${targets[@]}"

mkdir -p "$folder/artifacts" "$folder/logs"
run_one() {  # target
    local target=$1
    # New inputs go into a scratch corpus; the seeds in the repository stay as they are.
    mkdir -p "$folder/corpus/$target"
    UBSAN_OPTIONS=print_stacktrace=1 "$folder/fuzz/$target" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=64 -print_final_stats=1 \
        -artifact_prefix="$folder/artifacts/$target-" \
        "$folder/corpus/$target" "fuzz/corpus/$target" >"$folder/logs/$target.log" 2>&1
}

report() {  # target, exit status
    local log="$folder/logs/$1.log"
    local runs rate
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    if [ "$2" -eq 0 ]; then
        printf '%-22s ok      %10s executions  %7s per second\n' "$1" "${runs:-?}" "${rate:-?}"
    else
        printf '%-22s FAILED  (exit %s)\n' "$1" "$2"
        grep -E -A30 '==[0-9]+==|runtime error|deadly signal|Test unit written' "$log" | head -60
    fi
}

failed=0
for ((i = 0; i < ${#targets[@]}; i += 2)); do
    pair=("${targets[@]:i:2}")
    pids=()
    for target in "${pair[@]}"; do
        run_one "$target" &
        pids+=($!)
    done
    for index in "${!pair[@]}"; do
        status=0
        wait "${pids[$index]}" || status=$?
        report "${pair[$index]}" "$status"
        [ "$status" -eq 0 ] || failed=1
    done
done
exit "$failed"
