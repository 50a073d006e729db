#!/usr/bin/env bash
# Installs the Debian packages the project needs; does nothing when all are there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libgl-dev qt6-translations-l10n
  libgtest-dev libgmock-dev
  libssl-dev openssl softhsm2 opensc
  libxml2-dev libxml2-utils xmlsec1
  libcurl4-openssl-dev
  libzip-dev zlib1g-dev
  libqrencode-dev
  poppler-utils fonts-liberation2
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-common firebird3.0-server
  xvfb xauth
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Instalando pacotes: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
