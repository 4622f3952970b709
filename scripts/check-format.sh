#!/usr/bin/env bash
# Fails on a C++ source of ours that clang-format (with the repository's .clang-format) would
# change; `clang-format -i FILE` mends it.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
