#!/bin/sh
# Checks that the #include lines of a source tree point down the layers of CONVENTIONS.md:
#
#   scenes/ drag/ effects/ ads/  ->  game/  ->  core/  ->  platform/ (interfaces)
#   app/ wires a back end (platform/sdl/, platform/headless/) in.
#
# Forbidden edges, by the folder of the including file:
#   core/                          game/ scenes/ drag/ effects/ ads/ app/, a back end
#   game/                          scenes/ drag/ effects/ ads/ app/, a back end
#   scenes/                        app/, a back end
#   drag/ effects/ ads/            scenes/ app/, a back end
#   platform/ (all of it)          core/ scenes/ drag/ effects/ ads/ app/
#   platform/ (the interfaces)     a back end; platform/headless/ likewise platform/sdl/
#   anything but platform/sdl/     an SDL header (<SDL.h>, <SDL2/...>, "SDL...")
# The files allowed an SDL header outside platform/sdl/ are bench/bare_window.cpp,
# bench/bare_picture.cpp, bench/bare_loop.cpp and bench/web/bare_page.cpp: the bare SDL programs
# the benches measure the game against.
#
# A quoted include is resolved as the compiler does: beside the including file first, else
# from the root. build/, tests/fixtures/ (test data, some of it faulty on purpose) and
# hidden folders are not scanned.
#
# Usage: tools/check_layers.sh ROOT
# Prints "file:line: forbidden edge FROM -> TO in #include ..." for each offence, paths
# relative to ROOT; exits 1 if there is any, 2 on a usage error, else 0.
set -eu

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "usage: $0 ROOT" >&2
    exit 2
fi
cd "$1"

find . \( -path ./build -o -path ./tests/fixtures -o -name '.?*' \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.hpp' \) -print |
    sed 's|^\./||' | LC_ALL=C sort |
    awk '
# The path with "." and ".." steps taken out; ".." above the root is kept.
function normalize(path,    n, i, parts, out, k) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == ".." && k > 0 && out[k] != "..") { k--; continue }
        out[++k] = parts[i]
    }
    path = ""
    for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
    return path
}
# Whether `path` can be read. Not for the file being scanned: awk would share its stream.
function exists(path,    line, r) {
    if (path == file) return 1
    r = (getline line < path)
    if (r >= 0) close(path)
    return r >= 0
}
# The layer of a path relative to the root: its first folder, or platform/sdl and
# platform/headless for the back ends; "" for files at the root.
function layerOf(path) {
    if (path ~ /^platform\/sdl\//) return "platform/sdl"
    if (path ~ /^platform\/headless\//) return "platform/headless"
    if (path !~ /\//) return ""
    sub(/\/.*/, "", path)
    return path
}
function isBackEnd(layer) { return layer == "platform/sdl" || layer == "platform/headless" }
function isPlatform(layer) { return layer == "platform" || isBackEnd(layer) }
function isUpper(layer) {
    return layer == "scenes" || layer == "drag" || layer == "effects" || layer == "ads"
}
# True when a file of layer `from` may not include a file of layer `to`.
function forbidden(from, to) {
    if (from == to || to == "") return 0
    if (from == "core") return to == "game" || isUpper(to) || to == "app" || isBackEnd(to)
    if (from == "game") return isUpper(to) || to == "app" || isBackEnd(to)
    if (from == "scenes") return to == "app" || isBackEnd(to)
    if (isUpper(from)) return to == "scenes" || to == "app" || isBackEnd(to)
    if (from == "platform") return !isPlatform(to) || isBackEnd(to)
    if (from == "platform/headless") return !isPlatform(to) || to == "platform/sdl"
    if (from == "platform/sdl") return !isPlatform(to)
    return 0
}
function report(file, lineNo, from, to, text) {
    printf "%s:%d: forbidden edge %s -> %s in %s\n", file, lineNo, from, to, text
    ++offences
}
{
    file = $0
    from = layerOf(file)
    dir = file
    if (!sub(/\/[^\/]*$/, "", dir)) dir = ""
    lineNo = 0
    while ((getline line < file) > 0) {
        ++lineNo
        if (!match(line, /^[ \t]*#[ \t]*include[ \t]*("[^"]*"|<[^>]*>)/)) continue
        text = substr(line, RSTART, RLENGTH)
        sub(/^[ \t]*#[ \t]*include[ \t]*/, "", text)
        quoted = substr(text, 1, 1) == "\""
        name = substr(text, 2, length(text) - 2)
        text = "#include " text
        if (name ~ /^SDL/) {
            if (from != "platform/sdl" && file != "bench/bare_window.cpp" &&
                file != "bench/bare_picture.cpp" && file != "bench/bare_loop.cpp" &&
                file != "bench/web/bare_page.cpp")
                report(file, lineNo, (from == "" ? "." : from) "/", "SDL", text)
            continue
        }
        if (!quoted) continue
        if (name ~ /^\.\.?\// || (dir != "" && exists(dir "/" name)))
            target = normalize(dir "/" name)
        else
            target = normalize(name)
        to = layerOf(target)
        if (forbidden(from, to)) report(file, lineNo, from "/", to "/", text)
    }
    close(file)
}
END {
    if (offences > 0) {
        printf "%d forbidden include%s\n", offences, (offences == 1 ? "" : "s") > "/dev/stderr"
        exit 1
    }
}
'
