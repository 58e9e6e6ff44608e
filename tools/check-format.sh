#!/usr/bin/env bash
# Fails when a C++ file differs from what the committed .clang-format makes of it, a CMake file
# from what .cmake-format.yaml makes of it, or when shellcheck finds a warning or an error in a
# script.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --only clang-format cmake-format shellcheck
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
git ls-files -z CMakeLists.txt '*/CMakeLists.txt' '*.cmake' | xargs -0 cmake-format --check ||
    { echo "CMake files differ from what cmake-format -i makes of them (above)" >&2; exit 1; }
git ls-files -z '*.sh' .ci/run bench/run | xargs -0 shellcheck -x -S warning
echo "format: clean"
