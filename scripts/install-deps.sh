#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need.
# Idempotent: when everything is present it installs nothing and touches no package list.
# Usage: scripts/install-deps.sh [--fuzz]
#   --fuzz  also clang with libFuzzer and the sanitizer runtimes (scripts/fuzz.sh); some 280 MB,
#           so only when fuzzing. The gcc sanitizer runtimes (test.sh --sanitize) come with g++.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-declarative-dev qt6-multimedia-dev qt6-pdf-dev qt6-httpserver-dev qt6-svg-dev
  qml6-module-qtquick qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-dialogs qml6-module-qtquick-shapes
  qml6-module-qtmultimedia qml6-module-qt-labs-platform
  qml6-module-qtwebengine
  libqt6sql6-sqlite libsqlite3-dev qcoro-qt6-dev qtkeychain-qt6-dev nlohmann-json3-dev libzxing-dev
  libcups2-dev cups cups-client cups-bsd gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libpcsclite-dev pcscd libccid pcsc-tools vsmartcard-vpcd
  fonts-roboto fonts-roboto-slab fonts-material-design-icons-iconfont xvfb xauth xdotool dbus dbus-x11 gnome-keyring libsecret-tools
  openssl ca-certificates sox lame imagemagick procps
  # Tests of the label printer search: a real Avahi daemon in a network namespace of its own.
  avahi-daemon avahi-utils iproute2
  libbenchmark-dev
  help2man desktop-file-utils appstream dpkg-dev curl
  # The station on Wayland and the kiosk session: a kiosk compositor, screenshots under it.
  cage grim xwayland qt6-wayland
  # The package check verifies the kiosk unit with systemd-analyze.
  systemd
  # The accessibility walk: the desktop's accessibility bus and its Python client, as a screen
  # reader sees the station.
  at-spi2-core python3-pyatspi
)
if [[ ${1:-} == --fuzz ]]; then
  # clang-14's -fsanitize=fuzzer links libclang_rt.fuzzer from libclang-rt-14-dev; llvm-14 brings
  # llvm-symbolizer for readable reports.
  packages+=(clang-14 libclang-rt-14-dev llvm-14)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [[ $status == installed ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=()
[[ $(id -u) -eq 0 ]] || SUDO=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
