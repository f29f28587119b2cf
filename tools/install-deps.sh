#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, only when some are missing.
#   tools/install-deps.sh [--test] [--web]
#     (none)  what building and playing the game needs (./play)
#     --test  also what only the tests and benchmarks run: the ClickHouse server, wrk, nginx-light,
#             Chromium, node and the npm packages of package-lock.json (./test)
#     --web   also what the browser build needs (emscripten, the deb-src entry for apt-get source)
set -euo pipefail
cd "$(dirname "$0")/.."
web=false
tests=false
for arg in "$@"; do
  case $arg in
    --web) web=true ;;
    --test) tests=true ;;
    *) echo "install-deps: unknown option $arg" >&2; exit 2 ;;
  esac
done

packages=(
  build-essential cmake ninja-build pkg-config git python3
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libgl1-mesa-dri
  libsqlite3-dev libcurl4-openssl-dev rapidjson-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless
  librsvg2-bin sox libsox-fmt-mp3 lame fonts-dejavu-core pngquant libjpeg-turbo-progs fonttools
  xvfb xauth clang-format clang-tidy
  clang libclang-rt-14-dev libc++-dev libc++abi-dev googletest
  libboost-dev libssl-dev
)
if $tests || $web; then
  packages+=(nodejs)
  # npm comes with some builds of nodejs; Debian's own is a package of its own.
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi
$tests && packages+=(chromium wrk nginx-light clickhouse-server)
$web && packages+=(emscripten libstb-dev tcl dpkg-dev)

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=false

# The browser build compiles the libraries from Debian's own source packages: apt-get source
# needs a deb-src entry for the archive the machine already uses.
if $web && ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "Adding a deb-src entry for apt-get source"
  main_entry=$(grep -ls 'debian.org' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1 || true)
  if [[ -n $main_entry ]]; then
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /Types: deb/ && !/security/ { sub(/Types: deb/, "Types: deb-src"); print }' \
      "$main_entry" | $sudo tee /etc/apt/sources.list.d/blockgame-src.sources >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $sudo tee /etc/apt/sources.list.d/blockgame-src.list >/dev/null
  fi
  $sudo apt-get update -qq
  updated=true
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  $updated || $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# playwright-core, at the version package-lock.json pins (it downloads no browser).
if { $tests || $web; } && [[ ! -d node_modules/playwright-core ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
