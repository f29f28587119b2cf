#!/bin/sh
# Configures (once), builds and runs the rules tests against libc++.
#   run.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$src/tests/rules/libcxx" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER=clang++ -DBLOCKGAME_SOURCE_DIR="$src" >/dev/null
fi
cmake --build "$build" -- -j 2 >/dev/null || cmake --build "$build" -- -j 1
"$build/test_rules_libcxx" --gtest_brief=1
