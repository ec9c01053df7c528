#!/usr/bin/env bash
# Installs everything a fresh Debian 12 machine needs to build and test both
# executables, and unpacks Dear ImGui 1.86 from Debian's source package into
# the build tree (build/deps). Run as root or through sudo; idempotent.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KAVRO_BUILD_DIR:-$root/build}"
deps="$build/deps"

packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev python3
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64 libwine
  libglfw3-dev libgl-dev libgl1-mesa-dri libglx-mesa0
  libstb-dev fonts-dejavu-core fonts-dejavu-extra
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick zenity xdg-utils liblnk-utils
  clang libclang-rt-14-dev clang-tidy
)

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_if_needed apt-get update -qq
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Dear ImGui 1.86 from Debian's source package, through a private apt
# configuration, so the machine's own apt sources are left unchanged.
imgui_dir="$deps/imgui-1.86"
if [ ! -f "$imgui_dir/imgui.h" ]; then
  apt_dir="$deps/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$deps/src"
  echo "deb-src http://deb.debian.org/debian bookworm main" > "$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
            -o "APT::Sandbox::User=root" -qq)
  apt-get "${apt_opts[@]}" update
  (cd "$deps/src" && apt-get "${apt_opts[@]}" source --download-only imgui=1.86+ds-1)
  rm -rf "$imgui_dir.tmp" && mkdir -p "$imgui_dir.tmp"
  tar -xf "$deps/src/imgui_1.86+ds.orig.tar.xz" -C "$imgui_dir.tmp" --strip-components=1
  test -f "$imgui_dir.tmp/imgui.h" && test -f "$imgui_dir.tmp/backends/imgui_impl_win32.cpp"
  rm -rf "$imgui_dir" && mv "$imgui_dir.tmp" "$imgui_dir"
fi
echo "setup: Dear ImGui source in $imgui_dir"
