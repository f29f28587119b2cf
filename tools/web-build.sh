#!/usr/bin/env bash
# Builds the browser build into build/web/site: the libraries (tools/web-deps.sh, cached), the
# native res/ (the asset tools run on the machine), then the web preset.
#   tools/web-build.sh [NATIVE_PRESET]   the native build whose res/ is packed (default: release)
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-release}
export NODE_PATH=/usr/share/nodejs
tools/install-deps.sh --web
if [[ ! -d build/$native ]]; then cmake --preset "$native" >/dev/null; fi
cmake --build "build/$native" --target resources
tools/web-deps.sh
cmake --preset web -DBLOCKGAME_WEB_RES="$PWD/build/$native/res" >/dev/null
cmake --build --preset web
