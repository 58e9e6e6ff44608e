#!/usr/bin/env bash
# Fails when a C++ file differs from what the committed .clang-format makes of it, or when a
# script finds a warning or an error under shellcheck.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --only clang-format shellcheck
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
git ls-files -z '*.sh' .ci/run bench/run | xargs -0 shellcheck -x -S warning
echo "format: clean"
