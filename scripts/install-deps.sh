#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, benchmark and fuzz.
# Does nothing when all of them are already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang clang-format libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6opengl6-dev qt6-svg-dev qt6-qpa-plugins libxkbcommon-dev
  libglu1-mesa-dev libgl1-mesa-dri xvfb xauth fonts-dejavu-core
  libzip-dev libcurl4-openssl-dev libuemf-dev nlohmann-json3-dev
  python3 python3-ezdxf python3-aiosmtpd unzip zip poppler-utils
  qtkeychain-qt6-dev libdeflate-dev qpdf librsvg2-bin libwmf-bin fonts-urw-base35 emf2svg
  hyperfine time
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
