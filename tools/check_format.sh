#!/bin/sh
# Fails when a .cpp or .hpp of the tree is not formatted as the root's .clang-format says.
# Changes nothing: it only reports (clang-format --dry-run), file by file and line by line.
# build/, hidden folders and third_party/ folders (code of others, in its own style) are not
# checked.
#
# Usage: tools/check_format.sh ROOT [CLANG_FORMAT]   (CLANG_FORMAT: the program, clang-format)
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -d "$1" ]; then
    echo "usage: $0 ROOT [CLANG_FORMAT]" >&2
    exit 2
fi
clang_format=${2:-clang-format}
if ! command -v "$clang_format" >/dev/null 2>&1; then
    echo "check_format: $clang_format not found (tools/deps.sh installs clang-format)" >&2
    exit 1
fi
cd "$1"

find . \( -path ./build -o -name '.?*' -o -name third_party \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.hpp' \) -print0 |
    xargs -0 "$clang_format" --dry-run --Werror --style=file
