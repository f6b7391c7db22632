#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root), builds, then starts quillet or runs the tests.
#   bash scripts/quillmate.sh start   install, build, start quillet
#   bash scripts/quillmate.sh test    install, build, run every test through CTest
#   bash scripts/quillmate.sh bench   install, build, run the benchmarks
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-start}

packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6svg6 libgl-dev libsqlite3-dev
          libzip-dev libsodium-dev libkainjow-mustache-dev
          fonts-wqy-microhei zip unzip poppler-utils xvfb xdotool imagemagick libbenchmark-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

bench=OFF; [ "$what" = bench ] && bench=ON
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_BENCH=$bench >/dev/null
cmake --build build -j "$(nproc)"

case "$what" in
  start) exec ./build/quillet ;;
  test)  cd build && exec ctest --output-on-failure -j "$(nproc)" ;;
  bench) exec ./build/quillet_bench ;;
  *) echo "usage: $0 start|test|bench" >&2; exit 2 ;;
esac
