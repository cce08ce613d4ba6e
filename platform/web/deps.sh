#!/usr/bin/env bash
# Builds the web client's libraries from Debian's own source packages with emscripten, each cached under
# DEPS/<package>-<version> so a second build only checks the stamps. Usage: deps.sh DEPS_DIR JOBS
# The sources come through a private apt configuration (deb-src lines for the mirror the machine already
# uses), so the machine's own apt set-up is left as it is.
set -euo pipefail
deps="$1"
jobs="${2:-2}"
mkdir -p "$deps"
deps="$(cd "$deps" && pwd)"
prefix="$deps/prefix"
apt_dir="$deps/apt"
mkdir -p "$prefix/lib" "$prefix/include" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" "$deps/src"

# The exact versions the web build is known to work with.
versions=(zlib=1:1.2.13.dfsg-1 freetype=2.12.1+dfsg-5+deb12u4 libsdl2=2.26.5+dfsg-1 libsdl2-ttf=2.20.1+dfsg-2
  libsdl2-mixer=2.6.2+dfsg-2 bullet=3.24+dfsg-2 sqlite3=3.40.1-2+deb12u2 nettle=3.8.1-2)

# Every library is built for threads (the game's SDK stand-ins use worker threads) and optimised.
export CFLAGS="-O2 -pthread" CXXFLAGS="-O2 -pthread" LDFLAGS="-pthread"
# emscripten's bundled tools run on Debian's node modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")

# The deb-src lines follow the mirrors of the machine's own deb lines.
write_sources() {
  local out="$apt_dir/sources.list"
  : >"$out.new"
  local files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    case "$f" in
      *.sources)
        awk -v out="$out.new" '
          function flush() { if (types ~ /deb/ && uris != "" && suites != "") { n = split(suites, s, " ");
              for (i = 1; i <= n; i++) printf "deb-src%s %s %s %s\n", (signed != "" ? " [signed-by=" signed "]" : ""), uris, s[i], comps >> out }
            types = uris = suites = comps = signed = "" }
          /^[[:space:]]*$/ { flush(); next }
          /^Types:/ { types = $0 } /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uris = $0 }
          /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 } /^Components:/ { sub(/^Components:[[:space:]]*/, ""); comps = $0 }
          /^Signed-By:/ { sub(/^Signed-By:[[:space:]]*/, ""); signed = $0 }
          END { flush() }' "$f" ;;
      *) grep -E '^[[:space:]]*deb[[:space:]]' "$f" | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' >>"$out.new" || true ;;
    esac
  done
  sort -u "$out.new" >"$out"
  rm -f "$out.new"
}

have_all_sources() {
  local v
  for v in "${versions[@]}"; do
    [ -f "$deps/src/${v%%=*}.stamp" ] || return 1
  done
}

fetch_sources() {
  have_all_sources && return 0
  write_sources
  echo "web deps: fetching Debian sources"
  apt-get "${apt_opts[@]}" -qq update
  (cd "$deps/src" && apt-get "${apt_opts[@]}" -qq source --download-only "${versions[@]}" >/dev/null 2>&1) || {
    echo "web deps: apt-get source failed" >&2; exit 1; }
  local v
  for v in "${versions[@]}"; do touch "$deps/src/${v%%=*}.stamp"; done
}

# Unpacks package NAME (Debian patches applied) into a fresh tree and prints its path.
unpack() {
  local name="$1" dsc
  dsc="$(ls "$deps/src/${name}"_*.dsc | head -n1)"
  rm -rf "$deps/tree/$name"
  mkdir -p "$deps/tree"
  dpkg-source --no-check -x "$dsc" "$deps/tree/$name" >/dev/null
  echo "$deps/tree/$name"
}

# Runs step NAME unless its stamp records the same version and recipe.
step() {
  local name="$1" version
  version="$(printf '%s\n' "${versions[@]}" | grep "^$name=" | cut -d= -f2-)"
  local stamp="$prefix/.$name.stamp" recipe
  recipe="$version $(declare -f "build_$name" | md5sum | cut -c1-12)"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then return 0; fi
  echo "web deps: building $name $version"
  local t0=$SECONDS
  local tree
  tree="$(unpack "$name")"
  (cd "$tree" && "build_$name" "$tree") >"$deps/$name.log" 2>&1 || { echo "web deps: $name failed, see $deps/$name.log" >&2; tail -n 30 "$deps/$name.log" >&2; exit 1; }
  echo "$recipe" >"$stamp"
  cd "$deps" && rm -rf "$deps/tree/$name"
  echo "web deps: $name built in $((SECONDS - t0)) s"
}

cmake_lib() {  # SOURCE BUILD [cmake options...]
  local src="$1" bld="$2"; shift 2
  emcmake cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
}

# zlib's CMake wants a file Debian's tarball drops; its own configure builds the static library.
build_zlib() {
  cd "$1"
  emconfigure ./configure --static --prefix="$prefix"
  emmake make -j"$jobs" libz.a
  emmake make install-libs-only install-headers 2>/dev/null || { cp libz.a "$prefix/lib/"; cp zlib.h zconf.h "$prefix/include/"; }
}

build_freetype() {
  cmake_lib "$1" "$1/b" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  cmake --build "$1/b" -j"$jobs" && cmake --install "$1/b"
}

# Video (WebGL), events, audio, game controllers, timers and threads; the rest stays out.
build_libsdl2() {
  cmake_lib "$1" "$1/b" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON -DSDL_RENDER=OFF \
    -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_FILESYSTEM=ON -DSDL_LOCALE=OFF -DSDL_MISC=OFF
  cmake --build "$1/b" -j"$jobs" && cmake --install "$1/b"
}

build_libsdl2-ttf() {
  cmake_lib "$1" "$1/b" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON
  cmake --build "$1/b" -j"$jobs" && cmake --install "$1/b"
}

# The game's sounds are synthesised WAV data: no other codec is built.
build_libsdl2-mixer() {
  cmake_lib "$1" "$1/b" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_INSTALL=ON \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
  cmake --build "$1/b" -j"$jobs" && cmake --install "$1/b"
}

# Only the three libraries the game links: no demos, extras or Bullet 3 parts.
build_bullet() {
  cmake_lib "$1" "$1/b" -DINSTALL_LIBS=ON -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
  cmake --build "$1/b" -j"$jobs" --target LinearMath BulletCollision BulletDynamics
  cp "$1"/b/src/LinearMath/libLinearMath.a "$1"/b/src/BulletCollision/libBulletCollision.a \
    "$1"/b/src/BulletDynamics/libBulletDynamics.a "$prefix/lib/"
  mkdir -p "$prefix/include/bullet"
  (cd "$1/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
}

# The amalgamation is generated from the full tree (tclsh), then compiled alone.
build_sqlite3() {
  cd "$1"
  mkdir -p b && cd b
  ../configure --disable-tcl --disable-readline >/dev/null
  make sqlite3.c sqlite3.h
  emcc -O2 -pthread -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 -c sqlite3.c -o sqlite3.o
  emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$prefix/include/" 2>/dev/null || cp sqlite3.h "$prefix/include/"
}

# Hashes for the analytics batch signature and the consent device id (OpenSSL's role natively).
build_nettle() {
  cd "$1"
  emconfigure ./configure --prefix="$prefix" --disable-shared --disable-assembler --disable-documentation \
    --disable-openssl --disable-gcov --enable-mini-gmp --host=wasm32-unknown-emscripten
  emmake make -j"$jobs" libnettle.a
  cp libnettle.a "$prefix/lib/"
  mkdir -p "$prefix/include/nettle"
  cp ./*.h "$prefix/include/nettle/"
}

fetch_sources
step zlib
step freetype
step libsdl2
step libsdl2-ttf
step libsdl2-mixer
step bullet
step sqlite3
step nettle
echo "web deps: ready in $prefix"
