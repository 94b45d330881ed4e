#!/usr/bin/env bash
# Installs the Debian packages that ZOL needs to build, test and run.
# Idempotent and quiet: does nothing when everything is already installed.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config
  firebird3.0-server-core libfbclient2 firebird-dev firebird3.0-utils
  zlib1g-dev libjpeg62-turbo-dev libpng-dev libpugixml-dev libssl-dev
  libcairo2-dev libfontconfig-dev fonts-dejavu-core libxlsxwriter-dev
  libgtest-dev libgmock-dev libbenchmark-dev libuemf-dev
  # Tests: outside programs that read back what ZOL writes. wmf2svg draws
  # text with the URW base fonts, which its library only recommends (and
  # recommendations are not installed below): without them it writes nothing.
  libwmf-bin fonts-urw-base35 python3
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  # sudo clears the environment, so the frontend is passed on the command line:
  # no package may stop to ask a question.
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
