#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and play; with
# --bench also those only `make bench` needs (its anchors).
# Contract: checks each package with dpkg-query and touches apt only when
# something is missing, so a machine that has everything pays a few
# milliseconds. As root it installs just the missing packages; as any other
# user it prints the exact command to run and exits 1.
set -euo pipefail

packages=(
    g++ cmake pkg-config clang-format
    libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
    libvorbis-dev
    nlohmann-json3-dev libgtest-dev libbenchmark-dev
    fonts-dejavu-core xvfb xauth
)
if [[ "${1:-}" == "--bench" ]]; then
    packages=(libtweeny-dev)
fi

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
