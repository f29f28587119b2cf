#!/usr/bin/env sh
# Every tracked C++ file must be as clang-format (with the repository's .clang-format) writes it.
set -eu
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror
