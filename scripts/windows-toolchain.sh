#!/usr/bin/env bash
# Builds the Windows (x86_64, mingw-w64) libraries Orvo links, from Debian's
# source packages, into a cache outside the clone:
#   $ORVO_WIN_CACHE (default ~/.cache/orvo-windows)
#     src/     downloaded sources     build/  build trees
#     prefix/  the installed libraries (headers, import libraries, DLLs)
#     logs/    one log per step       stamps/ one file per finished step
# Idempotent and resumable: a finished step is skipped; a failed step is
# started afresh on the next run. Usage: scripts/windows-toolchain.sh [step...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cache=${ORVO_WIN_CACHE:-$HOME/.cache/orvo-windows}
src=$cache/src build=$cache/build prefix=$cache/prefix logs=$cache/logs stamps=$cache/stamps
[ "${1:-}" = --check ] || mkdir -p "$src" "$build" "$prefix" "$logs" "$stamps"
triple=x86_64-w64-mingw32
jobs=${ORVO_WIN_JOBS:-$(nproc)}
toolchain=$here/cmake/mingw-w64-x86_64.cmake

# The pinned source versions (Debian 12 unless noted).
qtbase_version=6.4.2+dfsg-10
sqlite_version=3.40.1-2+deb12u2
zlib_version=1:1.2.13.dfsg-1
sdl2_version=2.26.5+dfsg-1
sdl2_mixer_version=2.6.2+dfsg-2
googletest_version=1.12.1-0.2
glib_version=2.74.6-2+deb12u9
libffi_version=3.4.4-1
pcre2_version=10.42-1
gettext_version=0.21-12
gmime_version=3.2.13+dfsg-2
libsodium_version=1.0.18-1+deb12u1
# Not served for Debian 12's own versions: the orig tarballs of Debian 13's,
# checked against their known digests.
mdbtools_url=https://deb.debian.org/debian/pool/main/m/mdbtools/mdbtools_1.0.1.orig.tar.gz
mdbtools_sha256=750cbf793bf5b7e296fdc359124393a0aef89ee663b7741ba4b1ca2ce30b3b37
qtkeychain_url=https://deb.debian.org/debian/pool/main/q/qtkeychain/qtkeychain_0.15.0.orig.tar.gz
qtkeychain_sha256=f4254dc8f0933b06d90672d683eab08ef770acd8336e44dfa030ce041dc2ca22

host_pkgs=(mingw-w64 wine wine64 nsis meson ninja-build cmake dpkg-dev zstd tcl autoconf automake libtool
  gettext autopoint imagemagick curl gtk-doc-tools gobject-introspection libgirepository1.0-dev valac
  libz-mingw-w64-dev qt6-base-dev-tools qt6-translations-l10n librsvg2-bin pkg-config)

log() { printf '%s %s\n' "$(date +%H:%M:%S)" "$*"; }

# Runs one step once: its output goes to logs/<name>.log, its stamp marks it done.
step() {
  local name=$1
  if [ -e "$stamps/$name" ]; then log "$name: done before"; return 0; fi
  log "$name: building (log: $logs/$name.log)"
  local started=$SECONDS
  # Not in a condition: errexit must hold inside the step.
  set +e
  (
    set -ex
    "step_$name"
  ) >"$logs/$name.log" 2>&1
  local status=$?
  set -e
  if [ $status -ne 0 ]; then
    log "$name: FAILED, last lines of its log:"
    tail -n 30 "$logs/$name.log"
    exit 1
  fi
  touch "$stamps/$name"
  log "$name: done in $((SECONDS - started)) s"
}

# Fetches a Debian source package at a pinned version and unpacks its
# upstream tarball into src/<dir>.
fetch_source() {
  local package=$1 version=$2 dir=$3
  [ -d "$src/$dir" ] && return 0
  (cd "$src" && apt-get source --download-only "$package=$version")
  local upstream=${version#*:}
  upstream=${upstream%-*}
  local orig
  orig=$(ls "$src/${package}_${upstream}".orig.tar.* | head -1)
  local tmp
  tmp=$(mktemp -d "$src/unpack.XXXX")
  tar -xf "$orig" -C "$tmp"
  mv "$tmp"/* "$src/$dir"
  rmdir "$tmp"
}

# Fetches a tarball by address, checks its digest and unpacks it into src/<dir>.
fetch_tarball() {
  local url=$1 sha256=$2 dir=$3
  [ -d "$src/$dir" ] && return 0
  local file=$src/${url##*/}
  [ -f "$file" ] || curl -fsSL -o "$file.part" "$url"
  [ -f "$file" ] || mv "$file.part" "$file"
  echo "$sha256  $file" | sha256sum -c -
  local tmp
  tmp=$(mktemp -d "$src/unpack.XXXX")
  tar -xf "$file" -C "$tmp"
  mv "$tmp"/* "$src/$dir"
  rmdir "$tmp"
}

cmake_cross() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVO_WIN_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" "$@"
}

step_host_packages() {
  local missing=()
  for p in "${host_pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ! grep -rqs '^Types: deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      >/etc/apt/sources.list.d/orvo-debian-src.sources
    apt-get update -qq
  fi
  [ ${#missing[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Qt's +dfsg source leaves out its copy of SQLite: the amalgamation is made
# from Debian's own SQLite source.
step_sqlite() {
  fetch_source sqlite3 "$sqlite_version" sqlite3
  rm -rf "$build/sqlite3" && mkdir -p "$build/sqlite3"
  cd "$build/sqlite3"
  "$src/sqlite3/configure" --disable-tcl >/dev/null
  make sqlite3.c
  mkdir -p "$cache/sqlite-amalgamation"
  cp sqlite3.c sqlite3.h "$cache/sqlite-amalgamation/"
}

step_qtbase() {
  fetch_source qt6-base "$qtbase_version" qtbase
  mkdir -p "$src/qtbase/src/3rdparty/sqlite"
  cp "$cache/sqlite-amalgamation/"* "$src/qtbase/src/3rdparty/sqlite/"
  rm -rf "$build/qtbase" && mkdir -p "$build/qtbase"
  cd "$build/qtbase"
  # Without Direct2D the DirectWrite 3 font database is not built; its feature
  # goes too, so the platform plugin uses the GDI font database.
  "$src/qtbase/configure" -prefix "$prefix" -release -shared -xplatform win32-g++ \
    -device-option CROSS_COMPILE=$triple- -qt-host-path /usr \
    -nomake examples -nomake tests -no-dbus -no-opengl -no-feature-vulkan -no-icu \
    -schannel -no-openssl -sql-sqlite -qt-sqlite -no-feature-tabletevent \
    -no-feature-printsupport -no-direct2d -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre \
    -qt-harfbuzz -no-freetype -no-fontconfig \
    -- -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DFEATURE_directwrite3=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVO_WIN_PREFIX="$prefix"
  cmake --build . --parallel "$jobs"
  cmake --install .
}

step_googletest() {
  fetch_source googletest "$googletest_version" googletest
  rm -rf "$build/googletest"
  cmake_cross -S "$src/googletest" -B "$build/googletest" -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
  cmake --build "$build/googletest" --parallel "$jobs"
  cmake --install "$build/googletest"
}

# zlib itself is Debian's libz-mingw-w64-dev; minizip is built from the
# contrib folder of Debian's zlib source, as Debian's libminizip is.
step_minizip() {
  fetch_source zlib "$zlib_version" zlib
  local out=$build/minizip
  rm -rf "$out" && mkdir -p "$out"
  local m=$src/zlib/contrib/minizip
  for f in ioapi unzip zip iowin32 mztools; do
    $triple-gcc-posix -O2 -c "$m/$f.c" -o "$out/$f.o" -I"$m" -DUSE_FILE32API
  done
  $triple-gcc-posix -shared -o "$out/libminizip-1.dll" "$out"/*.o -Wl,--out-implib,"$out/libminizip.dll.a" -lz
  mkdir -p "$prefix/include/minizip" "$prefix/lib/pkgconfig" "$prefix/bin"
  cp "$m"/{ioapi,unzip,zip,iowin32,mztools}.h "$prefix/include/minizip/"
  cp "$out/libminizip-1.dll" "$prefix/bin/"
  cp "$out/libminizip.dll.a" "$prefix/lib/"
  cat >"$prefix/lib/pkgconfig/minizip.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: minizip
Description: ZIP archives (zlib contrib)
Version: 1.2.13
Libs.private: -lz
Libs: -L\${libdir} -lminizip
Cflags: -I\${includedir}/minizip -I\${includedir}
PC
}

step_sdl2() {
  fetch_source libsdl2 "$sdl2_version" sdl2
  rm -rf "$build/sdl2"
  cmake_cross -S "$src/sdl2" -B "$build/sdl2" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
  cmake --build "$build/sdl2" --parallel "$jobs"
  cmake --install "$build/sdl2"
}

# WAV, MP3, OGG and MIDI through SDL_mixer's own decoders, nothing external.
step_sdl2_mixer() {
  fetch_source libsdl2-mixer "$sdl2_mixer_version" sdl2_mixer
  rm -rf "$build/sdl2_mixer"
  cmake_cross -S "$src/sdl2_mixer" -B "$build/sdl2_mixer" -DBUILD_SHARED_LIBS=ON -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_MIDI_FLUIDSYNTH=OFF -DSDL2MIXER_MIDI_TIMIDITY=ON -DSDL2MIXER_MIDI_NATIVE=ON \
    -DSDL2MIXER_MP3_MINIMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVPACK=OFF
  cmake --build "$build/sdl2_mixer" --parallel "$jobs"
  cmake --install "$build/sdl2_mixer"
}

# The Credential Manager back end is QtKeychain's own on Windows.
step_qtkeychain() {
  fetch_tarball "$qtkeychain_url" "$qtkeychain_sha256" qtkeychain
  # "/utf-8" is MSVC's switch (GCC reads UTF-8 sources already); it is given
  # for every Windows compiler.
  sed -i 's|add_definitions( /utf-8 -DUNICODE )|add_definitions( -DUNICODE )|' "$src/qtkeychain/qtkeychain/CMakeLists.txt"
  rm -rf "$build/qtkeychain"
  cmake_cross -S "$src/qtkeychain" -B "$build/qtkeychain" -DBUILD_WITH_QT6=ON -DBUILD_TRANSLATIONS=OFF \
    -DBUILD_TEST_APPLICATION=OFF -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  cmake --build "$build/qtkeychain" --parallel "$jobs"
  cmake --install "$build/qtkeychain"
}

# iconv for Windows: GLib's own small implementation over the system's code
# pages (win_iconv.c), built as a libiconv of its own.
step_iconv() {
  fetch_source glib2.0 "$glib_version" glib
  local out=$build/iconv
  rm -rf "$out" && mkdir -p "$out"
  $triple-gcc-posix -O2 -DMAKE_DLL -shared -o "$out/libiconv-2.dll" "$src/glib/glib/win_iconv.c" \
    -Wl,--out-implib,"$out/libiconv.dll.a"
  mkdir -p "$prefix/include" "$prefix/lib" "$prefix/bin"
  cp "$out/libiconv-2.dll" "$prefix/bin/"
  cp "$out/libiconv.dll.a" "$prefix/lib/"
  cat >"$prefix/include/iconv.h" <<'H'
/* The interface of win_iconv (libiconv-2.dll). */
#ifndef ORVO_WIN_ICONV_H
#define ORVO_WIN_ICONV_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef void *iconv_t;
iconv_t iconv_open(const char *tocode, const char *fromcode);
int iconv_close(iconv_t cd);
size_t iconv(iconv_t cd, char **inbuf, size_t *inbytesleft, char **outbuf, size_t *outbytesleft);
#ifdef __cplusplus
}
#endif
#endif
H
}

# libmdb alone (the tools and the ODBC driver are not needed), with its own
# small GLib replacement and iconv for the code pages of Access 97 files.
step_mdbtools() {
  fetch_tarball "$mdbtools_url" "$mdbtools_sha256" mdbtools
  local out=$build/mdbtools
  rm -rf "$out" && cp -r "$src/mdbtools" "$out"
  cd "$out"
  # MinGW's C library names its locale type _locale_t; the header is the
  # library's and its users', so both see the name it expects.
  sed -i 's|^#include <locale.h>$|#include <locale.h>\n#ifdef _WIN32\ntypedef _locale_t locale_t;\n#endif|' include/mdbtools.h.in
  autoreconf -i -f
  ./configure --host=$triple --prefix="$prefix" --disable-glib --disable-man --enable-shared --disable-static \
    --with-libiconv-prefix="$prefix" CC=$triple-gcc-posix CFLAGS="-O2 -I$prefix/include" LDFLAGS="-L$prefix/lib"
  # The configure script renames _spawnv for its command-line tools, which
  # clashes with MinGW's own declaration; the library does not spawn.
  sed -i 's/-D_spawnv=spawnv//' src/libmdb/Makefile
  make -C src/libmdb -j"$jobs"
  make -C src/libmdb install
  make install-pkgconfigDATA 2>/dev/null || cp libmdb.pc "$prefix/lib/pkgconfig/"
  make -C include install
}

autotools_cross() {
  ./configure --host=$triple --prefix="$prefix" --enable-shared --disable-static \
    CC=$triple-gcc-posix CXX=$triple-g++-posix CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" \
    PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" "$@"
}

# The disk's file encryption (passphrase key derivation and the sealed stream).
step_libsodium() {
  fetch_source libsodium "$libsodium_version" libsodium
  rm -rf "$build/libsodium" && cp -r "$src/libsodium" "$build/libsodium" && cd "$build/libsodium"
  [ -x configure ] || autoreconf -i -f
  autotools_cross
  make -j"$jobs"
  make install
}

# GLib and what it needs, for GMime.
step_libffi() {
  fetch_source libffi "$libffi_version" libffi
  rm -rf "$build/libffi" && cp -r "$src/libffi" "$build/libffi" && cd "$build/libffi"
  autotools_cross --disable-docs
  make -j"$jobs"
  make install
}

step_pcre2() {
  fetch_source pcre2 "$pcre2_version" pcre2
  rm -rf "$build/pcre2"
  cmake_cross -S "$src/pcre2" -B "$build/pcre2" -DBUILD_SHARED_LIBS=ON -DPCRE2_BUILD_PCRE2GREP=OFF \
    -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_UNICODE=ON
  cmake --build "$build/pcre2" --parallel "$jobs"
  cmake --install "$build/pcre2"
}

# Only gettext's runtime library (libintl), which GLib links.
step_libintl() {
  fetch_source gettext "$gettext_version" gettext
  rm -rf "$build/gettext" && cp -r "$src/gettext" "$build/gettext" && cd "$build/gettext/gettext-runtime"
  autotools_cross --disable-java --disable-csharp --disable-libasprintf --disable-c++ --disable-openmp \
    --without-emacs --with-libiconv-prefix="$prefix"
  make -C gnulib-lib -j"$jobs" || true
  make -C intl -j"$jobs"
  make -C intl install
}

step_glib() {
  fetch_source glib2.0 "$glib_version" glib
  cat >"$build/meson-cross.txt" <<CROSS
[binaries]
c = '$triple-gcc-posix'
cpp = '$triple-g++-posix'
ar = '$triple-gcc-ar-posix'
strip = '$triple-strip'
windres = '$triple-windres'
pkgconfig = 'pkg-config'
exe_wrapper = 'wine'

[properties]
pkg_config_libdir = '$prefix/lib/pkgconfig'

[built-in options]
c_args = ['-I$prefix/include']
c_link_args = ['-L$prefix/lib']
cpp_args = ['-I$prefix/include']
cpp_link_args = ['-L$prefix/lib']

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
  rm -rf "$build/glib"
  # GLib looks for libintl as a plain library: the compiler's own search
  # paths must hold the prefix.
  LIBRARY_PATH="$prefix/lib" CPATH="$prefix/include" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" meson setup "$build/glib" "$src/glib" --cross-file "$build/meson-cross.txt" \
    --prefix "$prefix" --buildtype release --wrap-mode=nodownload -Dtests=false -Dnls=disabled \
    -Dinstalled_tests=false -Dman=false -Dgtk_doc=false -Dlibmount=disabled -Dselinux=disabled -Dxattr=false
  LIBRARY_PATH="$prefix/lib" CPATH="$prefix/include" ninja -C "$build/glib" -j"$jobs"
  ninja -C "$build/glib" install
}

# GMime's configure looks at the iconv it will run with by running a small
# program: cross-built, it runs under Wine.
step_gmime() {
  fetch_source gmime "$gmime_version" gmime
  rm -rf "$build/gmime" && cp -r "$src/gmime" "$build/gmime" && cd "$build/gmime"
  $triple-gcc-posix -I"$prefix/include" -o iconv-detect.exe iconv-detect.c -L"$prefix/lib" -liconv
  WINEPATH="$prefix/bin" WINEDEBUG=-all wine ./iconv-detect.exe
  # zlib is MinGW's own (libz-mingw-w64-dev), which brings no pkg-config file.
  [ -f "$prefix/lib/pkgconfig/zlib.pc" ] || printf 'Name: zlib\nDescription: zlib (MinGW)\nVersion: 1.2.13\nLibs: -lz\nCflags:\n' \
    >"$prefix/lib/pkgconfig/zlib.pc"
  # The +dfsg source has no configure script; the documentation and binding
  # macros come from the host's gtk-doc, introspection and vala packages.
  NOCONFIGURE=1 ./autogen.sh
  autotools_cross --disable-introspection --disable-vala --disable-gtk-doc --disable-crypto --without-libidn \
    ac_cv_have_iconv_detect_h=yes
  # (A failing command left of && would not stop the step: one a line.)
  make -j"$jobs" -C util
  make -j"$jobs" -C gmime
  make -C gmime install
  make install-pkgconfigDATA
}

steps=(host_packages sqlite qtbase googletest minizip sdl2 sdl2_mixer qtkeychain iconv mdbtools libsodium)
# GMime and GLib, when built, complete the mail layer on Windows (reading mails).
optional_steps=(libffi pcre2 libintl glib gmime)
# --check: whether every required step is done (the Windows stage of ./test can run).
if [ "${1:-}" = --check ]; then
  for s in "${steps[@]}"; do [ -e "$stamps/$s" ] || exit 1; done
  exit 0
fi
run=("${steps[@]}" "${optional_steps[@]}")
[ $# -gt 0 ] && run=("$@")
for s in "${run[@]}"; do step "$s"; done
log "Windows libraries are in $prefix"
