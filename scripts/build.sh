#!/usr/bin/env bash
# Builds both executables (and their test suites):
#   build/linux/kavro-crm-setup            the native wizard
#   build/windows/KavroCRM-Setup-1.0.8.exe the Windows product
#   build/windows/KavroCRM-Setup-1.0.8.debug its debug information (debug link)
#   build/tsan, build/asan                  the unit tests with sanitizers
#   build/fuzz/fuzzers                      the libFuzzer targets (clang)
# Usage: build.sh [linux|windows|asan|tsan|fuzz|product]...   (default: linux windows)
#   product: only the Windows executable, without the test suites
# KAVRO_WERROR=ON turns the project's own warnings into errors (CI).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KAVRO_BUILD_DIR:-$root/build}"
deps="${KAVRO_DEPS_DIR:-$build/deps}"
imgui="$deps/imgui-1.86"
zstd_src="$deps/zstd-1.5.4"
# Reproducible builds: tools that stamp a time take the last commit's.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)}"
jobs="$(nproc 2>/dev/null || echo 2)"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(linux windows)

configure() {  # dir, extra cmake args...
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja -DKAVRO_IMGUI_DIR="$imgui" -DKAVRO_ZSTD_DIR="$zstd_src" \
    -DKAVRO_WERROR="${KAVRO_WERROR:-OFF}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >/dev/null
}

for t in "${targets[@]}"; do
  case "$t" in
    linux)   configure "$build/linux" ;;
    windows) configure "$build/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" ;;
    product) configure "$build/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake"
             echo "build: product"
             cmake --build "$build/windows" -j "$jobs" --target setup
             continue ;;
    asan)    configure "$build/asan" -DKAVRO_SANITIZE=ON -DKAVRO_TESTS_ONLY=ON -DCMAKE_BUILD_TYPE=Debug ;;
    tsan)    configure "$build/tsan" -DKAVRO_TSAN=ON -DKAVRO_TESTS_ONLY=ON -DCMAKE_BUILD_TYPE=Debug ;;
    fuzz)    configure "$build/fuzz" -DKAVRO_FUZZ=ON -DKAVRO_TESTS_ONLY=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
               -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ ;;
    *) echo "build.sh: unknown target $t" >&2; exit 2 ;;
  esac
  echo "build: $t"
  case "$t" in
    tsan) cmake --build "$build/$t" -j "$jobs" --target kavro_thread_tests ;;
    fuzz) cmake --build "$build/$t" -j "$jobs" --target fuzz_targets ;;
    *)    cmake --build "$build/$t" -j "$jobs" ;;
  esac
done
