#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, SDL2_image, SDL2_ttf, SDL2_mixer, FreeType,
# SQLite) with Debian's emscripten from Debian's own source packages, into build/web-deps/prefix.
# Nothing is downloaded but the source packages (apt-get source); no emscripten port is used.
# A second run finds the stamp and returns at once.
#
#   tools/web-deps.sh [PREFIX_PARENT]     (default: build/web-deps)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
top=${1:-$root/build/web-deps}
prefix=$top/prefix
src=$top/src
stamp=$prefix/.built
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# What is built and how: a change here (or to this script) rebuilds the prefix.
recipe=$(sha256sum "$0" | cut -c1-16)
if [[ -f $stamp && $(cat "$stamp") == "$recipe" ]]; then
  exit 0
fi

jobs=$(nproc)
# For size: the download is the browser's start, and lazily compiled code costs at its first call.
cflags=(-Os -w)
log=$top/build.log
mkdir -p "$top" "$src"
: >"$log"
say() { echo "web-deps: $*"; }

# ---- sources -------------------------------------------------------------------------------------
fetch() { # package dir-glob
  local pkg=$1 glob=$2
  if ! compgen -G "$src/$glob" >/dev/null; then
    say "fetching the source of $pkg" >&2
    (cd "$src" && apt-get source -qq "$pkg" >>"$log" 2>&1) || {
      echo "web-deps: apt-get source $pkg failed; tools/install-deps.sh --web adds the deb-src entry" >&2
      tail -5 "$log" >&2
      exit 1
    }
  fi
  compgen -G "$src/$glob" | head -1
}
sdl=$(fetch libsdl2 'libsdl2-2.*')
img=$(fetch libsdl2-image 'libsdl2-image-2.*')
ttf=$(fetch libsdl2-ttf 'libsdl2-ttf-2.*')
mix=$(fetch libsdl2-mixer 'libsdl2-mixer-2.*')
ft=$(fetch freetype 'freetype-2.*')
sql=$(fetch sqlite3 'sqlite3-3.*')

rm -rf "$prefix"
mkdir -p "$prefix/include/SDL2" "$prefix/lib" "$top/obj"

# Compiles the listed C files (relative to $dir) in parallel and archives them as lib/$lib.a.
compile_lib() { # lib dir flags... -- files...
  local lib=$1 dir=$2
  shift 2
  local flags=()
  while [[ $1 != -- ]]; do flags+=("$1"); shift; done
  shift
  local obj=$top/obj/$lib
  rm -rf "$obj" && mkdir -p "$obj"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'f="$1"; shift; o="$0/$(echo "$f" | tr / _).o"; emcc "$@" -c "$f" -o "$o"' \
    "$obj" "{}" "${cflags[@]}" "${flags[@]}" >>"$log" 2>&1 || {
    echo "web-deps: compiling $lib failed (see $log)" >&2
    tail -20 "$log" >&2
    exit 1
  }
  rm -f "$prefix/lib/$lib.a"
  emar rcs "$prefix/lib/$lib.a" "$obj"/*.o
}

# ---- SDL2: its bundled emscripten configuration, no configure run --------------------------------
say "SDL2"
cp "$sdl"/include/*.h "$prefix/include/SDL2/"
cp "$sdl/include/SDL_config_emscripten.h" "$prefix/include/SDL2/SDL_config.h"
# The offscreen driver too: the same program runs headless under node (scripted runs, bot games).
echo '#define SDL_VIDEO_DRIVER_OFFSCREEN 1' >>"$prefix/include/SDL2/SDL_config.h"
# Every file of the generic parts and of the emscripten, dummy and generic drivers; files of
# drivers the configuration leaves off compile to nothing.
sdl_files=$(cd "$sdl/src" && ls ./*.c atomic/*.c audio/*.c audio/emscripten/*.c audio/dummy/*.c \
  audio/disk/*.c cpuinfo/*.c dynapi/*.c events/*.c file/*.c filesystem/emscripten/*.c \
  haptic/*.c haptic/dummy/*.c joystick/*.c joystick/emscripten/*.c joystick/virtual/*.c \
  hidapi/*.c loadso/dlopen/*.c locale/*.c locale/emscripten/*.c misc/*.c misc/emscripten/*.c \
  power/*.c power/emscripten/*.c render/*.c render/opengles2/*.c render/software/*.c \
  sensor/*.c sensor/dummy/*.c stdlib/*.c thread/*.c thread/generic/*.c timer/*.c timer/unix/*.c \
  video/*.c video/emscripten/*.c video/dummy/*.c video/offscreen/*.c video/yuv2rgb/*.c main/dummy/*.c 2>/dev/null |
  sed 's|^\./||; s|^|'"$sdl/src/"'|')
# shellcheck disable=SC2086
compile_lib libSDL2 "$sdl" -I"$prefix/include/SDL2" -I"$sdl/src" -DUSING_GENERATED_CONFIG_H \
  -- $sdl_files

# ---- FreeType (its own CMake build: quick) -------------------------------------------------------
say "FreeType"
emcmake cmake -S "$ft" -B "$top/build-freetype" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" -DFT_DISABLE_ZLIB=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
  >>"$log" 2>&1
cmake --build "$top/build-freetype" -j "$jobs" >>"$log" 2>&1
cmake --install "$top/build-freetype" >>"$log" 2>&1

# ---- SDL2_ttf, SDL2_image (PNG and JPEG through stb_image), SDL2_mixer (MP3 through dr_mp3) -----
say "SDL2_ttf, SDL2_image, SDL2_mixer"
cp "$ttf/SDL_ttf.h" "$img/SDL_image.h" "$mix/include/SDL_mixer.h" "$prefix/include/SDL2/"
compile_lib libSDL2_ttf "$ttf" -I"$prefix/include/SDL2" -I"$prefix/include/freetype2" -- "$ttf/SDL_ttf.c"
compile_lib libSDL2_image "$img" -I"$prefix/include/SDL2" -DLOAD_PNG -DLOAD_JPG -DUSE_STBIMAGE \
  -- $(ls "$img"/IMG*.c | grep -v IMG_WIC) # the formats left off compile to stubs
compile_lib libSDL2_mixer "$mix" -I"$prefix/include/SDL2" -I"$mix/src" -I"$mix/src/codecs" \
  -DMUSIC_WAV -DMUSIC_MP3_DRMP3 \
  -- "$mix"/src/*.c "$mix"/src/codecs/load_aiff.c "$mix"/src/codecs/load_voc.c \
  "$mix"/src/codecs/mp3utils.c "$mix"/src/codecs/music_drmp3.c "$mix"/src/codecs/music_wav.c

# ---- SQLite: the amalgamation, no threads, no extensions -----------------------------------------
say "SQLite"
if [[ ! -f $top/sqlite3.c ]]; then
  rm -rf "$top/build-sqlite" && mkdir -p "$top/build-sqlite"
  (cd "$top/build-sqlite" && "$sql/configure" --disable-tcl >>"$log" 2>&1 &&
    make -j "$jobs" sqlite3.c >>"$log" 2>&1)
  cp "$top/build-sqlite/sqlite3.c" "$top/build-sqlite/sqlite3.h" "$top/"
fi
cp "$top/sqlite3.h" "$prefix/include/"
# Only what the key-value store uses: no JSON, UTF-16, shared cache, progress or deprecated calls.
compile_lib libsqlite3 "$top" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
  -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_JSON \
  -DSQLITE_OMIT_DECLTYPE -DSQLITE_OMIT_UTF16 -DSQLITE_OMIT_COMPLETE -DSQLITE_OMIT_TCL_VARIABLE \
  -- "$top/sqlite3.c"

# ---- header-only libraries from Debian's packages -------------------------------------------------
cp -r /usr/include/rapidjson "$prefix/include/"

echo "$recipe" >"$stamp"
say "done: $prefix"
