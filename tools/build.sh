#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds and tests pelgrin, or opens its window.
#
#   tools/build.sh test     install what is missing, build, run every test
#                           (a normal build with g++, every target again with
#                           clang under ASan + UBSan, and a clang build that
#                           fuzzes each conversion for a minute)
#   tools/build.sh window   say so if there is no display; else install what is
#                           missing, build the program alone and open its window
#   tools/build.sh fuzz [seconds]
#                           fuzz each conversion longer (600 s unless told)
#   tools/build.sh package  build Release with Debian's hardening flags, write
#                           the Debian packages into build-package/packages/
#                           and check each with lintian
#   tools/build.sh windows  cross-build pelrec.dll and its tests for 64-bit and
#                           32-bit Windows, run the 64-bit ones under wine64
#                           against the Linux build and write
#                           build-windows/pelrec-VERSION-win64.zip and -win32.zip
#                           (the test command runs this too)
#
# Run as root on Debian 12 (packages are installed with apt-get when missing).
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

# What every leg builds with; the Windows leg needs nothing more than these and
# windows_packages.
base_packages=(
  g++ cmake ninja-build pkg-config
  googletest libgtest-dev
  binutils clang-format
  libcli11-dev nlohmann-json3-dev libacl1-dev zlib1g-dev libelf-dev
)
# The cross-compilers, wine, the clang and lld that stand in for Microsoft's
# tools, the locales wine takes its code pages from and the man page's renderer.
windows_packages=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev wine64 llvm lld clang
  locales groff-base
)
packages=(
  "${base_packages[@]}"
  srecord
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-liberation fonts-ipafont-gothic fonts-dejavu-core fontconfig
  libclang-rt-14-dev valgrind
  libbenchmark-dev hyperfine python3 python3-crccheck
  acl man-db desktop-file-utils appstream librsvg2-bin
  xvfb x11-utils
  chromium
  binutils-arm-none-eabi
  "${windows_packages[@]}"
)

# Only the package command needs these.
packaging_packages=(dpkg-dev file lintian)

# Every build's parallel jobs: CMAKE_BUILD_PARALLEL_LEVEL when set (as cmake
# --build itself takes it), else one per core.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# Another apt or dpkg holding the lock is waited for (up to ten minutes), not
# taken for a failure.
apt_get() {
  apt-get -o DPkg::Lock::Timeout=600 "$@"
}

install_missing() { # [package...], the set-up list unless told
  local missing=()
  (($#)) || set -- "${packages[@]}"
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
      echo "Missing packages need root: run this command as root (or with sudo)." >&2
      exit 1
    fi
    apt_get update -qq
    DEBIAN_FRONTEND=noninteractive apt_get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

configure() { # build-dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELREC_WERROR=ON "$@"
}

configure_and_build() { # build-dir, extra cmake arguments...
  configure "$@"
  cmake --build "$1" --parallel "$jobs"
}

run_tests() {
  configure_and_build build -DPELGRIN_BUILD_APP=ON
  QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --parallel "$jobs"
  # clang builds every target here, so that its warnings, as errors, guard all
  # of the code as g++'s do in the build above. Line tables are all a
  # sanitizer's report needs; full debug information would make this, the
  # longest build, a third slower.
  configure_and_build build-sanitize -DPELREC_SANITIZE=ON -DPELGRIN_BUILD_APP=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs"
  run_fuzzers
  build_windows
}

# Each fuzz test prints libFuzzer's final stats; -V puts them in the log.
run_fuzzers() { # [seconds]
  configure_and_build build-fuzz -DPELREC_FUZZ=ON -DPELGRIN_BUILD_APP=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  local seconds=${1:-60}
  PELREC_FUZZ_SECONDS=$seconds ctest --test-dir build-fuzz -V --parallel "$jobs" \
    --timeout $((seconds + 300))
}

# Flags as Debian builds its own packages with; the preprocessor's go to both
# compilers, as CMake has no variable of its own for them.
build_packages() {
  local dir=build-package
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  local cppflags
  cppflags=$(dpkg-buildflags --get CPPFLAGS)
  rm -rf "$dir/packages"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DCMAKE_SKIP_INSTALL_RPATH=ON \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
  cmake --build "$dir" --parallel "$jobs"
  (cd "$dir" && cpack)
  local status=0
  for deb in "$dir"/packages/*.deb; do
    echo "lintian $(basename "$deb"):"
    lintian --display-info "$deb" || status=1
  done
  return $status
}

# The Windows leg: both DLLs' tables and zips; the 64-bit DLL and tests run
# under wine64, compared with the Linux build's pelrec_conversions and command (built here
# unless the tests built it already). wine64 alone: wine32 would replace host
# packages and cannot run here anyway.
build_windows() {
  local start=$SECONDS
  # A tree made here first has no window, whose packages this leg goes without.
  if [ -f build/CMakeCache.txt ]; then
    configure build
  else
    configure build -DPELGRIN_BUILD_APP=OFF
  fi
  cmake --build build --parallel "$jobs" --target pelrec_conversions pelrec_command
  for arch in x86_64 i686; do
    local dir=build-windows/$arch
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELREC_WERROR=ON \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-$arch.cmake \
      -DPELREC_LINUX_BUILD="$top/build" -DPELREC_ZIP_DIR="$top/build-windows"
    cmake --build "$dir" --parallel "$jobs"
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs"
  done
  echo "Windows: $(cd build-windows && ls pelrec-*.zip | tr '\n' ' ')in $((SECONDS - start)) s"
}

# Said before anything is installed or built.
need_display() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: set DISPLAY (X11) or WAYLAND_DISPLAY to open the pelgrin window." >&2
    exit 1
  fi
}

# Only the program and what it loads (the library, its help file and icons), no test.
open_window() {
  configure build
  cmake --build build --parallel "$jobs" --target pelgrin
  exec build/app/pelgrin
}

case "${1:-}" in
test)
  install_missing
  run_tests
  ;;
window)
  need_display
  install_missing
  open_window
  ;;
fuzz)
  install_missing
  run_fuzzers "${2:-600}"
  ;;
package)
  install_missing
  install_missing "${packaging_packages[@]}"
  build_packages
  ;;
windows)
  install_missing "${base_packages[@]}" "${windows_packages[@]}"
  build_windows
  ;;
*)
  echo "usage: $0 test|window|fuzz [seconds]|package|windows" >&2
  exit 2
  ;;
esac
