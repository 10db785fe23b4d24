#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only those that are missing.
set -euo pipefail

build_pkgs=(
  build-essential cmake ninja-build pkg-config ccache
  qtbase5-dev qtbase5-private-dev qttools5-dev-tools qt5-image-formats-plugins
  libmupdf-dev libfreetype-dev libharfbuzz-dev libjbig2dec0-dev libopenjp2-7-dev
  libjpeg-dev libturbojpeg0-dev zlib1g-dev libgumbo-dev libmujs-dev
  libpng-dev libleptonica-dev libtinyxml2-dev libquazip1-qt5-dev libqrencode-dev
  libgtest-dev libgmock-dev libxcb1-dev libfontconfig-dev libssl-dev
  openjdk-17-jdk-headless python3
)
# What the conversion plugin runs: Java 17 and the converters of its jobs.
plugin_pkgs=(
  openjdk-17-jre-headless ghostscript img2pdf libheif-examples imagemagick
  libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui
)
test_pkgs=(
  qpdf poppler-utils mupdf-tools xvfb xauth locales xdg-utils zbar-tools openssl
  openbox xdotool fonts-dejavu-core fonts-dejavu-extra fonts-liberation fonts-noto-cjk fonts-urw-base35
  pngcheck libjpeg-turbo-progs libglib2.0-bin x11-utils procps strace libxml2-utils
)

missing=()
for p in "${build_pkgs[@]}" "${plugin_pkgs[@]}" "${test_pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# A fresh desktop often runs its automatic updates at boot: wait for their lock instead of
# failing at once. apt waits for the dpkg lock by itself; "apt-get update" (apt 2.6) gives up
# on the package-list lock at once, so it is tried again until the same time has passed.
lock_wait=600
apt_opts=(-o "DPkg::Lock::Timeout=$lock_wait")
update_log=$(mktemp)
trap 'rm -f "$update_log"' EXIT
waited=0
until $SUDO apt-get "${apt_opts[@]}" update -q 2>"$update_log"; do
  cat "$update_log" >&2
  if ! grep -q 'Could not get lock' "$update_log" || [ "$waited" -ge "$lock_wait" ]; then
    exit 1
  fi
  echo "Waiting for another package manager to finish..." >&2
  sleep 5
  waited=$((waited + 5))
done
cat "$update_log" >&2
$SUDO apt-get "${apt_opts[@]}" install -y -q --no-install-recommends "${missing[@]}"
