#!/usr/bin/env bash
# Installs everything the project needs on Debian 12: the packages (only when missing),
# the German locale for the locale tests, and the pinned npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."

PAKETE=(
  build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libarchive-dev libcpp-httplib-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev ffmpeg xvfb xauth chromium
  webkit2gtk-driver gstreamer1.0-libav gstreamer1.0-plugins-good fonts-noto-color-emoji
  librsvg2-bin icoutils dbus-daemon
  jwm desktop-file-utils appstream
  imagemagick locales nodejs npm clang-format curl ca-certificates xz-utils openssl
)

als_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

fehlend=()
for p in "${PAKETE[@]}"; do
  # nodejs/npm may come from outside Debian's packages; a working command is enough.
  case "$p" in
    nodejs) command -v node >/dev/null 2>&1 && continue ;;
    npm) command -v npm >/dev/null 2>&1 && continue ;;
  esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || fehlend+=("$p")
done
if [ "${#fehlend[@]}" -gt 0 ]; then
  echo "Installing: ${fehlend[*]}"
  als_root apt-get update -q
  als_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${fehlend[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  als_root sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | als_root tee -a /etc/locale.gen >/dev/null
  als_root locale-gen
fi

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules ]; then
  npm ci --no-audit --no-fund
  touch node_modules
fi

# The VMAF stand-in's static ffmpeg must be executable even when npm skipped install scripts.
ffmpeg_vmaf=node_modules/@ffmpeg-installer/linux-x64/ffmpeg
[ -f "$ffmpeg_vmaf" ] && chmod u+x "$ffmpeg_vmaf"
exit 0
