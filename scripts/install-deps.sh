#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need.
# Does nothing when they are all present.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-httpserver-dev qt6-websockets-dev
  # Qt's TextToSpeech CMake package needs QmlIntegration from qt6-declarative-dev.
  qt6-speech-dev qt6-speech-speechd-plugin qt6-declarative-dev
  libqt6sql6-sqlite libqt6sql6-psql libqt6svg6
  qt6-qpa-plugins
  # Qt's own texts in Chinese (zh_TW .qm files).
  qt6-translations-l10n
  libzip-dev zlib1g-dev libsqlite3-dev libpq-dev libxkbcommon-dev libgl-dev
  gstreamer1.0-plugins-good gstreamer1.0-plugins-base
  fonts-arphic-ukai fonts-noto-cjk
  xvfb xauth imagemagick sqlite3 poppler-utils
  openssl libssl-dev ca-certificates
  postgresql
  # Reading old Access databases (the library) and mdb-export (checks the tests' fixtures).
  mdbtools-dev mdbtools
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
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
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
