#!/usr/bin/env bash
# Builds Windows Orvo with mingw-w64 against the libraries made by
# scripts/windows-toolchain.sh, into a self-contained folder:
#   build-windows/Orvo/   orvo.exe, modules/, the Qt and MinGW libraries and
#                         plugins they need, Qt's Chinese translations; stripped
# Usage: scripts/build-windows.sh [--installer] [--no-tests]
#   --installer  also makes build-windows/Orvo-setup.exe (NSIS)
#   --no-tests   leaves out the test programs that run under Wine
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cache=${ORVO_WIN_CACHE:-$HOME/.cache/orvo-windows}
prefix=$cache/prefix
out=${ORVO_WIN_BUILD:-$here/build-windows}
triple=x86_64-w64-mingw32
installer=0 tests=ON
for arg in "$@"; do
  case $arg in
    --installer) installer=1 ;;
    --no-tests) tests=OFF ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done
[ -d "$prefix/lib/cmake/Qt6Widgets" ] || { echo "No Windows Qt in $prefix: run scripts/windows-toolchain.sh first" >&2; exit 1; }

export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
[ -f "$out/CMakeCache.txt" ] || cmake -S "$here" -B "$out" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" -DORVO_WIN_PREFIX="$prefix" \
  -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_BUILD_TYPE=Release -DORVO_TESTS="$tests" "${launcher[@]}"
cmake --build "$out" -j"${ORVO_WIN_JOBS:-$(nproc)}"

dist=$out/Orvo
rm -rf "$dist"
cmake --install "$out" --prefix "$dist" --component orvo >/dev/null

# Qt's plugins the program uses: the Windows platform and style, the picture
# formats, SQLite and TLS through Schannel.
for plugin in platforms/qwindows styles/qwindowsvistastyle imageformats/qgif imageformats/qico \
  imageformats/qjpeg sqldrivers/qsqlite tls/qschannelbackend networkinformation/qnetworklistmanager; do
  [ -f "$prefix/plugins/$plugin.dll" ] || continue
  mkdir -p "$dist/$(dirname "$plugin")"
  cp "$prefix/plugins/$plugin.dll" "$dist/$plugin.dll"
done
mkdir -p "$dist/translations"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$dist/translations/"

# Every library the program, its modules and plugins load, found where the
# toolchain keeps them; the system's own DLLs stay out.
"$here/scripts/windows-dlls.sh" "$dist" "$prefix/bin" "$(dirname "$($triple-g++-posix -print-libgcc-file-name)")" \
  "/usr/$triple/lib"
find "$dist" -name '*.exe' -o -name '*.dll' | xargs $triple-strip --strip-unneeded
echo "Windows Orvo: $dist ($(du -sh "$dist" | cut -f1))"

if [ $installer = 1 ]; then
  # The uninstaller removes exactly the files installed: one line each, then
  # the folders, deepest first.
  list=$out/orvo-files.nsh
  (
    cd "$dist"
    find . -type f | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|'
    find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|'
  ) >"$list"
  makensis -V2 -DORVO_FILE_LIST="$list" -DORVO_DIST="$dist" -DORVO_VERSION="$(sed -n 's/^project(Orvo VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")" \
    -DORVO_OUT="$out/Orvo-setup.exe" "$here/assets/windows/orvo.nsi"
  echo "Installer: $out/Orvo-setup.exe"
fi
