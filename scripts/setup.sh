#!/usr/bin/env bash
# Installs everything a fresh Debian 12 machine needs to build and test both
# executables, and unpacks Dear ImGui 1.86 and zstd (the decoder of the
# Windows build) from Debian's source packages into the build tree
# (build/deps). Run as root or through sudo; idempotent.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KAVRO_BUILD_DIR:-$root/build}"
deps="$build/deps"

packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev python3
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64 libwine
  libglfw3-dev libx11-dev libgl-dev libgl1-mesa-dri libglx-mesa0
  libstb-dev fonts-dejavu-core fonts-dejavu-extra fonttools
  zstd libzstd-dev osslsigncode openssl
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

# Source packages through a private apt configuration, so the machine's own
# apt sources are left unchanged. Its deb-src entries are derived at run time
# from the machine's enabled binary Debian entries (one-line and deb822 form).
apt_dir="$deps/apt"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "APT::Sandbox::User=root" -qq)
apt_ready=""
source_entries() {  # prints one-line deb-src entries for the configured Debian archives
  python3 - /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources <<'PY'
import os, re, sys
seen = []
def add(opts, uri, suite, comps):
    line = "deb-src %s%s %s %s" % (("[" + opts + "] ") if opts else "", uri, suite, " ".join(comps))
    if line not in seen:
        seen.append(line)
for name in sys.argv[1:]:
    if not os.path.isfile(name):
        continue
    text = open(name, encoding="utf-8", errors="replace").read()
    if name.endswith(".list"):
        for raw in text.splitlines():
            m = re.match(r"\s*deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s*(.*)", raw)
            if m and "debian" in m.group(2):
                opts = (m.group(1) or "").strip()[1:-1].strip()
                add(opts, m.group(2), m.group(3), m.group(4).split())
        continue
    for stanza in re.split(r"\n\s*\n", text):
        fields = {}
        for raw in stanza.splitlines():
            if raw.startswith("#") or ":" not in raw:
                continue
            key, _, value = raw.partition(":")
            fields[key.strip().lower()] = value.strip()
        if "deb" not in fields.get("types", "").split() or fields.get("enabled", "yes").lower() == "no":
            continue
        opts = "signed-by=" + fields["signed-by"] if fields.get("signed-by", "").startswith("/") else ""
        for uri in fields.get("uris", "").split():
            if "debian" not in uri:
                continue
            for suite in fields.get("suites", "").split():
                add(opts, uri, suite, fields.get("components", "").split())
print("\n".join(seen))
PY
}
prepare_apt() {
  [ -z "$apt_ready" ] || return 0
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$deps/src"
  source_entries > "$apt_dir/sources.list"
  if [ ! -s "$apt_dir/sources.list" ]; then
    echo "setup: no enabled Debian package source is configured" >&2; exit 1
  fi
  apt-get "${apt_opts[@]}" update
  apt_ready=1
}
fetch_source() {  # package=version, original tarball, unpacked folder, file that proves it
  local package="$1" tarball="$2" dir="$3" proof="$4"
  [ -f "$dir/$proof" ] && return 0
  if [ ! -f "$deps/src/$tarball" ]; then
    prepare_apt
    (cd "$deps/src" && apt-get "${apt_opts[@]}" source --download-only "$package")
  fi
  rm -rf "$dir.tmp" && mkdir -p "$dir.tmp"
  tar -xf "$deps/src/$tarball" -C "$dir.tmp" --strip-components=1
  test -f "$dir.tmp/$proof"
  rm -rf "$dir" && mv "$dir.tmp" "$dir"
}

fetch_source imgui=1.86+ds-1 imgui_1.86+ds.orig.tar.xz "$deps/imgui-1.86" imgui.h
test -f "$deps/imgui-1.86/backends/imgui_impl_win32.cpp"
echo "setup: Dear ImGui source in $deps/imgui-1.86"
fetch_source libzstd=1.5.4+dfsg2-5 libzstd_1.5.4+dfsg2.orig.tar.xz "$deps/zstd-1.5.4" lib/zstd.h
echo "setup: zstd source in $deps/zstd-1.5.4"
