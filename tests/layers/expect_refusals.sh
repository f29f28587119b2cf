#!/bin/sh
# The layering check must refuse exactly the bad includes of the fixture tree, naming each by
# file and line, and fail.
#   expect_refusals.sh CHECK_SCRIPT FIXTURE_ROOT
out=$(python3 "$1" "$2")
status=$?
printf '%s\n' "$out"
if [ $status -ne 1 ]; then
  echo "expected exit status 1, got $status"
  exit 1
fi
failed=0
for where in src/board/touch.cpp:2: src/board/rules/bitboard.hpp:3: src/classic/game.cpp:2: \
             src/platform/scene/node.hpp:2: src/platform/rules/draw.hpp:2: src/board/hud.cpp:3: \
             src/bridge/calls.hpp:2: src/bridge/libgame/entry.cpp:2: server/ingest.cpp:1: \
             server/ingest.cpp:3:; do
  if ! printf '%s\n' "$out" | grep -q "^$where"; then
    echo "not reported: $where"
    failed=1
  fi
done
reported=$(printf '%s\n' "$out" | grep -c -E '^(src|server)/')
if [ "$reported" -ne 10 ]; then
  echo "expected 10 refusals, got $reported"
  failed=1
fi
exit $failed
