#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and play; with
# --bench also those only `make bench` needs (its anchors), with --fuzz those of `make fuzz`.
# Contract: checks each package with dpkg-query and touches apt only when
# something is missing, so a machine that has everything pays a few
# milliseconds. As root it installs just the missing packages; as any other
# user it prints the exact command to run and exits 1.
#
#   tools/deps.sh              the desktop build's packages
#   tools/deps.sh --bench      only what make bench adds (its anchors)
#   tools/deps.sh --fuzz       only what make fuzz adds: clang and its libFuzzer
#   tools/deps.sh web          also the browser build's: emscripten, Chromium, Node.js
#   tools/deps.sh web --can    installs nothing; exits 0 when the browser build's packages
#                              are there or can be installed (as root), else 1
set -euo pipefail

packages=(
    g++ cmake pkg-config clang-format
    libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
    libvorbis-dev
    nlohmann-json3-dev libgtest-dev libbenchmark-dev
    fonts-dejavu-core python3-fonttools xvfb xauth python3
    dpkg-dev  # dpkg-shlibdeps, which finds the Debian package's dependencies (make package)
    libegl-mesa0 libgl1-mesa-dri  # the renderer's GPU path in tests: SDL's offscreen driver, EGL
)
# The browser build: emscripten and what builds its libraries from Debian's source packages
# (tools/web_deps.sh), and the browser test's Chromium and Node.js.
web_packages=(emscripten dpkg-dev xz-utils chromium)
# Satisfied by the command as well as by the package: Node.js may come from elsewhere.
web_commands=(nodejs:node npm:npm)

web=0
can=0
for arg in "$@"; do
    case $arg in
        web) web=1 ;;
        --can) can=1 ;;
        --bench) packages=(libtweeny-dev) ;;  # only what make bench needs beyond the build
        --fuzz) packages=(clang libclang-rt-14-dev) ;;  # only what make fuzz needs
        *) echo "usage: $0 [web [--can] | --bench | --fuzz]" >&2; exit 2 ;;
    esac
done
if [[ $web -eq 1 ]]; then packages+=("${web_packages[@]}"); fi

missing=()
for pkg in "${packages[@]}"; do
    # A package never seen by dpkg makes dpkg-query fail; one removed but
    # with its config left reports "deinstall ok config-files". Both count
    # as missing.
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$pkg")
    fi
done
if [[ $web -eq 1 ]]; then
    for entry in "${web_commands[@]}"; do
        command -v "${entry#*:}" >/dev/null || missing+=("${entry%%:*}")
    done
fi

if [[ $can -eq 1 ]]; then
    [[ ${#missing[@]} -eq 0 || $(id -u) -eq 0 ]]
    exit
fi

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

echo "deps: missing Debian packages: ${missing[*]}"

if [[ $(id -u) -ne 0 ]]; then
    echo "deps: not root; install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi

apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
