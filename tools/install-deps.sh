#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, only when some are missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libgl1-mesa-dri
  libsqlite3-dev libcurl4-openssl-dev rapidjson-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless
  librsvg2-bin sox libsox-fmt-mp3 lame fonts-dejavu-core
  xvfb xauth clang-format clang-tidy
  clang libclang-rt-14-dev libc++-dev libc++abi-dev googletest
  libboost-dev libssl-dev wrk nginx-light clickhouse-server chromium nodejs
)
# npm comes with some builds of nodejs; Debian's own is a package of its own.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

# The browser tests' one npm package (playwright-core, pinned by package-lock.json), when absent.
install_npm() {
  local root
  root="$(cd "$(dirname "$0")/.." && pwd)"
  if [[ -f "$root/package-lock.json" && ! -d "$root/node_modules/playwright-core" ]]; then
    (cd "$root" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}
if [[ ${#missing[@]} -eq 0 ]]; then
  install_npm
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
install_npm
