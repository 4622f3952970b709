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

# --timeout: a test that hangs fails after five minutes rather than hold up the whole run.
echo "== normal build"
build build
ctest --test-dir build --output-on-failure --timeout 300 -j "$jobs"

echo "== Debian package (of the normal build)"
scripts/package.sh build
tests/package/check_package.sh lanternfield_1.0-1_amd64.deb

echo "== AddressSanitizer + UBSan"
build build-asan -DLF_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
    ctest --test-dir build-asan --output-on-failure --timeout 300 -j "$jobs" -LE clients

echo "== ThreadSanitizer (engine)"
build build-tsan -DLF_SANITIZE=thread -DLF_BUILD_UI=OFF -DCMAKE_BUILD_TYPE=Debug
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build-tsan --output-on-failure --timeout 300 -j "$jobs" -L engine

echo "== Fuzzing (clang, AddressSanitizer + UBSan)"
scripts/run-fuzzers.sh
