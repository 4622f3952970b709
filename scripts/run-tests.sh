#!/usr/bin/env bash
# Builds and runs every test: the normal build (engine, desktop program, real clients) and the
# Debian package made of it, the engine and desktop tests under AddressSanitizer+UBSan, and the
# engine tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
scripts/check-format.sh

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

build() {  # build-folder, extra cmake arguments...
    local folder=$1
    shift
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
    cmake --build "$folder" -j "$jobs"
}

# Each stage's wall time, printed as it ends and once more together when the run ends, passed or
# not, so a slow stage shows before it reaches CI's limit.
stage_names=()
stage_seconds=()
stage_started=$SECONDS
stage() {  # name of the stage that starts now
    end_stage
    stage_names+=("$1")
    stage_started=$SECONDS
    echo "== $1"
}
end_stage() {
    [ ${#stage_names[@]} -gt ${#stage_seconds[@]} ] || return 0
    local took=$((SECONDS - stage_started))
    stage_seconds+=("$took")
    printf '== %s: %d:%02d\n' "${stage_names[-1]}" $((took / 60)) $((took % 60))
}
summary() {
    local status=$?
    end_stage
    echo "== Stage times (min:s)"
    for i in "${!stage_seconds[@]}"; do
        printf '   %-45s %3d:%02d\n' "${stage_names[i]}" $((stage_seconds[i] / 60)) $((stage_seconds[i] % 60))
    done
    printf '   %-45s %3d:%02d\n' "whole run" $((SECONDS / 60)) $((SECONDS % 60))
    exit $status
}
trap summary EXIT

# --timeout: a test that hangs fails after five minutes rather than hold up the whole run.
stage "normal build and tests"
build build
ctest --test-dir build --output-on-failure --timeout 300 -j "$jobs"

stage "Debian package (of the normal build)"
scripts/package.sh build
tests/package/check_package.sh lanternfield_1.0-1_amd64.deb
# A build without the desktop program (here: an empty one) is refused, not packaged.
if scripts/package.sh "$(mktemp -d)" 2>/dev/null; then
    echo "FAIL package.sh packaged a build without the desktop program"
    exit 1
fi

stage "AddressSanitizer + UBSan"
build build-asan -DLF_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
    ctest --test-dir build-asan --output-on-failure --timeout 300 -j "$jobs" -LE clients

stage "ThreadSanitizer (engine)"
build build-tsan -DLF_SANITIZE=thread -DLF_BUILD_UI=OFF -DCMAKE_BUILD_TYPE=Debug
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build-tsan --output-on-failure --timeout 300 -j "$jobs" -L engine

stage "Fuzzing (clang, AddressSanitizer + UBSan)"
scripts/run-fuzzers.sh
