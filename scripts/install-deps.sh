#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Lumvex needs.
# Idempotent: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  # dpkg-dev: dpkg-buildflags, for the test of a package's flags.
  build-essential dpkg-dev cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins libqt6svg6 qt6-translations-l10n
  qt6-wayland
  qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools opencc python3
  libqt6opengl6-dev
  libgl-dev libicu-dev
  libvips-dev libvips-tools libheif-dev libheif1 libde265-dev
  # Writing HEIF and AVIF: Debian 12's libheif1 encodes through these two.
  libx265-199 libaom3
  libexiv2-dev libraw-dev libsqlite3-dev libfontconfig-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
  shared-mime-info fonts-noto-cjk fonts-noto-cjk-extra xdg-utils
  googletest libgtest-dev libgmock-dev desktop-file-utils appstream man-db
  libglib2.0-bin libglib2.0-dev dbus-daemon
  libtiff-dev libzip-dev
  # A second language for the tests of English log lines (ensure_test_locale).
  locales libc-l10n
  libgdk-pixbuf2.0-bin
  libmpv-dev libjack-jackd2-dev
  # The video tests that need a real window: an X server, a window manager
  # and Mesa's software OpenGL.
  xvfb openbox libgl1-mesa-dri
  # Reading the running app as a screen reader does, and the accessibility
  # benchmark's listener in another process: the accessibility bus, a session
  # bus on that display, keys sent to the window.
  at-spi2-core python3-pyatspi dbus-x11 xdotool x11-utils
)

# Later libheif releases load their encoders as plugins.
for p in libheif-plugin-x265 libheif-plugin-aomenc; do
  if apt-cache show "$p" >/dev/null 2>&1; then PACKAGES+=("$p"); fi
done

# A desktop language whose C library and GLib texts are not English: the
# tests that keep log lines English run under it.
ensure_test_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^zh_TW\.utf-\?8$'; then
    ${SUDO:-} localedef -i zh_TW -f UTF-8 zh_TW.UTF-8
  fi
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if [ ${#missing[@]} -eq 0 ]; then
  ensure_test_locale
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
ensure_test_locale
