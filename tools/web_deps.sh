#!/usr/bin/env bash
# Builds the libraries of the browser build (SDL2, SDL2_image, SDL2_ttf with FreeType,
# SDL2_mixer) with emscripten from Debian's own source packages, into one static prefix.
#
# The emscripten of Debian cannot fetch its ports, so the libraries come from `apt-get
# source`, through a private apt configuration under the work folder: the machine's lists
# stay as they are. The prefix lives in the user's cache folder, keyed by the source
# versions, the build flags below and the compiler's version, so a clean clone (or a
# second worktree) reuses it; a first build takes some minutes, most of them SDL2's
# configure step. The work folder's `prefix` links to the prefix in use.
#
# Usage: tools/web_deps.sh [WORK]       WORK defaults to build/web-deps
# Environment: AL_WEB_DEPS_CACHE        the cache folder (default
#                                       ${XDG_CACHE_HOME:-~/.cache}/assemblyline/web-deps)
# Prints the prefix on stdout; progress and faults go to stderr. Exit status 0 when the
# prefix is complete, 1 otherwise (the log of the failed step is named).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mkdir -p "${1:-$root/build/web-deps}" && cd "${1:-$root/build/web-deps}" && pwd)
cache=${AL_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/assemblyline/web-deps}

# Source packages: name=version (the version is part of the cache key).
sources=(
    libsdl2=2.26.5+dfsg-1
    libsdl2-image=2.6.3+dfsg-1
    libsdl2-ttf=2.20.1+dfsg-2
    libsdl2-mixer=2.6.2+dfsg-2
    freetype=2.12.1+dfsg-5+deb12u4
)

# Build flags, all part of the cache key. The tarballs carry no vendored third-party
# folders, so every *_VENDORED option is off. Built for size, but for the SVG rasteriser
# and the mixer: the first frame waits for every picture of the title (-O3 draws it in
# 60% of the time, for 19 KB of wasm), and the mixer runs on the page's only thread.
common_flags=(-DBUILD_SHARED_LIBS=OFF)
# Threads stay off: the page is served by any static server, without the headers that
# shared memory needs. Subsystems the game never opens are left out.
sdl_flags=(-DCMAKE_BUILD_TYPE=MinSizeRel -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
           -DSDL_PTHREADS=OFF -DSDL_CCACHE=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF
           -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF)
freetype_flags=(-DCMAKE_BUILD_TYPE=MinSizeRel -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON
                -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
# The game's font is TrueType: its driver, sfnt and the smooth renderer are all it needs.
freetype_modules='FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )'
image_flags=(-DCMAKE_BUILD_TYPE=Release -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
             -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_SVG=ON
             -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF
             -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNG=OFF
             -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF
             -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF)
ttf_flags=(-DCMAKE_BUILD_TYPE=MinSizeRel -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF
           -DSDL2TTF_HARFBUZZ=OFF)
# Ogg Vorbis, the form every clip ships in, through the mixer's own decoder; WAV as well.
mixer_flags=(-DCMAKE_BUILD_TYPE=Release -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF
             -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF
             -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB
             -DSDL2MIXER_WAVE=ON)

say() { echo "web-deps: $*" >&2; }

if ! command -v emcmake >/dev/null || ! command -v emcc >/dev/null; then
    say "emscripten is not installed (Debian package emscripten)"
    exit 1
fi
# Debian puts emscripten's node modules where the machine's node may not look.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

compiler=$(emcc --version 2>/dev/null | head -n 1)
key=$({
    printf '%s\n' "$compiler" "${sources[@]}" "${common_flags[@]}" "${sdl_flags[@]}" \
        "${freetype_flags[@]}" "$freetype_modules" "${image_flags[@]}" "${ttf_flags[@]}" \
        "${mixer_flags[@]}"
} | sha256sum | cut -c1-16)
prefix=$cache/$key

finish() {
    ln -sfn "$prefix" "$work/prefix"
    echo "$prefix"
}
if [[ -f $prefix/.complete ]]; then
    finish
    exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/.lock-$key"
if ! flock -n 9; then
    say "another build of $prefix is running; waiting for it"
    flock 9
fi
if [[ -f $prefix/.complete ]]; then
    finish
    exit 0
fi

for tool in dpkg-source apt-get cmake; do
    command -v "$tool" >/dev/null || { say "$tool is missing"; exit 1; }
done
generator=(-G "Unix Makefiles")
command -v ninja >/dev/null && generator=(-G Ninja)

started=$SECONDS
logs=$work/logs
rm -rf "$prefix" "$work/src" "$work/build" "$logs"
mkdir -p "$prefix" "$work/src" "$work/build" "$logs"

# Runs a step with its output in logs/NAME.log; on failure shows the log's end.
step() {
    local name=$1
    shift
    local t0=$SECONDS
    if ! "$@" >"$logs/$name.log" 2>&1; then
        say "$name failed; the end of $logs/$name.log:"
        tail -n 30 "$logs/$name.log" >&2
        exit 1
    fi
    say "$name done ($((SECONDS - t0)) s)"
}

# --- The sources, through apt with a private list of the system's Debian mirrors.
apt_dir=$work/apt
mkdir -p "$apt_dir/lists/partial"
mirror_list() {
    # The machine's entries of type deb, turned into deb-src lines (one-line or deb822).
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    local uris
    uris=$({
        cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; break } }'
        cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
            awk '/^URIs:/ { for (i = 2; i <= NF; i++) print $i }'
    } || true)
    local debian security
    debian=$(grep -E '/debian/?$' <<<"$uris" | head -n 1 || true)
    security=$(grep -E '/debian-security/?$' <<<"$uris" | head -n 1 || true)
    local entry="deb-src [signed-by=$keyring]"
    echo "$entry ${debian:-http://deb.debian.org/debian} bookworm main"
    echo "$entry ${security:-http://deb.debian.org/debian-security} bookworm-security main"
}
mirror_list >"$apt_dir/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o "Dir::State::Lists=$apt_dir/lists"
          -o "Dir::Cache::srcpkgcache=$apt_dir/srcpkgcache.bin"
          -o "Dir::Cache::pkgcache=$apt_dir/pkgcache.bin")
# As root apt hands downloads to its own user, who may not write the work folder.
[[ $(id -u) -ne 0 ]] || apt_opts+=(-o APT::Sandbox::User=root)
step apt-update apt-get "${apt_opts[@]}" update
# A pinned version that left the archive (a newer security upload) falls back to the
# archive's own version, with a notice; the key then no longer names what was built.
fetch() {
    cd "$work/src"
    local s
    for s in "${sources[@]}"; do
        if ! apt-get "${apt_opts[@]}" source --download-only "$s"; then
            echo "web-deps: $s is not in the archive any more; taking the archive's ${s%%=*}" >&2
            apt-get "${apt_opts[@]}" source --download-only "${s%%=*}"
        fi
    done
    for dsc in *.dsc; do dpkg-source --no-check -x "$dsc"; done
}
step sources fetch
src() { find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

# --- The libraries, static, into the one prefix. CMake finds each one's dependencies in
# the prefix only (emscripten's toolchain file searches the find root).
build_lib() {
    local name=$1 dir=$2
    shift 2
    emcmake cmake -S "$dir" -B "$work/build/$name" "${generator[@]}" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" "${common_flags[@]}" "$@" &&
        cmake --build "$work/build/$name" -j "${JOBS:-2}" &&
        cmake --install "$work/build/$name"
}
freetype_src=$(src freetype)
printf '%s\n' "$freetype_modules" >"$freetype_src/include/freetype/config/ftmodule.h"
step freetype build_lib freetype "$freetype_src" "${freetype_flags[@]}"
step sdl2 build_lib sdl2 "$(src libsdl2)" "${sdl_flags[@]}"
step sdl2-ttf build_lib sdl2-ttf "$(src libsdl2-ttf)" "${ttf_flags[@]}"
step sdl2-image build_lib sdl2-image "$(src libsdl2-image)" "${image_flags[@]}"
step sdl2-mixer build_lib sdl2-mixer "$(src libsdl2-mixer)" "${mixer_flags[@]}"

{
    echo "$compiler"
    (cd "$work/src" && ls -1 *.dsc)
} >"$prefix/VERSIONS"
touch "$prefix/.complete"
rm -rf "$work/build" "$work/src"  # the prefix is all that is kept
say "built in $((SECONDS - started)) s: $prefix"
finish
