#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, then starts quillet, runs the tests or packs the .deb.
# Run it as yourself: only apt-get runs as root (through sudo, when packages are missing); the
# build and the programs run as you, also when the script itself was started with sudo.
#   bash scripts/quillmate.sh start     what building and running need; build; start quillet
#   bash scripts/quillmate.sh test      also the test tools; build with warnings as errors; run every test
#   bash scripts/quillmate.sh package   build and pack build/quillmate_<version>_<arch>.deb
#   bash scripts/quillmate.sh bench     build with the benchmarks and run them
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-start}
case "$what" in start|test|package|bench) ;; *) echo "usage: $0 start|test|package|bench" >&2; exit 2 ;; esac

# Building and running.
packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-sqlite libqt6svg6 qt6-charts-dev libqt6opengl6-dev libgl-dev libsqlite3-dev
          libzip-dev libsodium-dev libkainjow-mustache-dev libicu-dev libxlsxwriter-dev libfreexl-dev
          fonts-wqy-microhei qt6-translations-l10n)
# Packing (dpkg-shlibdeps computes the dependencies).
package_tools=(dpkg-dev file)
# Testing: archives, PDF pages, real windows, desktop entry and metainfo checks, the package.
test_tools=(sqlite3 zip unzip poppler-utils xvfb xdotool imagemagick desktop-file-utils appstream "${package_tools[@]}")
case "$what" in
  test) packages+=("${test_tools[@]}") ;;
  package) packages+=("${package_tools[@]}") ;;
  bench) packages+=(libbenchmark-dev) ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Missing packages. Install them as root, then run this again: apt-get install ${missing[*]}" >&2; exit 1; }
    SUDO=(sudo)
  fi
  "${SUDO[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Started with sudo: give back a build folder an earlier run as root left, then go on as the user.
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  [ -d build ] && chown -R "$SUDO_USER": build
  user_home=$(getent passwd "$SUDO_USER" | cut -d: -f6)
  user_runtime=/run/user/$(id -u "$SUDO_USER")
  [ -d "$user_runtime" ] || user_runtime=
  exec runuser -u "$SUDO_USER" -- env -u SUDO_USER -u SUDO_UID -u SUDO_GID -u SUDO_COMMAND \
    HOME="$user_home" USER="$SUDO_USER" LOGNAME="$SUDO_USER" ${user_runtime:+XDG_RUNTIME_DIR="$user_runtime"} \
    bash "$PWD/scripts/quillmate.sh" "$what"
fi

# Warnings are errors where the code is checked (tests, CI), not when a user builds to run it.
werror=OFF; [ "$what" = test ] && werror=ON
bench=OFF; [ "$what" = bench ] && bench=ON
# The test hooks only where the tests run; a build to run or to pack never has them.
hooks=OFF; [ "$what" = test ] && hooks=ON
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_WERROR=$werror -DQUILLET_BENCH=$bench -DQUILLET_TEST_HOOKS=$hooks >/dev/null
# Starting needs the two programs only; the tests and their tools are built for `test`.
targets=()
[ "$what" = start ] && targets=(--target quillet quillet_backup)
cmake --build build -j "$(nproc)" "${targets[@]}"

case "$what" in
  start) exec ./build/quillet ;;
  test) cd build && exec ctest --output-on-failure -j "$(nproc)" ;;
  package)
    cd build && cpack -G DEB
    echo "Install it with: sudo apt install ./build/$(ls quillmate_*.deb | tail -1)" ;;
  bench) exec ./build/quillet_bench ;;
esac
