#!/bin/bash
# SPDX-License-Identifier: MIT
# Draws the memory map of two small flash images side by side and takes its
# picture in headless Chromium: the page, the DOM Chromium read from it and a
# PNG, all written into OUTDIR.
#   tools/mapshot.sh PELREC OUTDIR [PNG]
# PELREC is the command (build/cli/pelrec); PNG, default OUTDIR/map.png, is
# where the picture goes (docs/map.png is the README's).
set -euo pipefail
pelrec=$(realpath "$1")
out=$(realpath -m "$2")
png=$(realpath -m "${3:-$out/map.png}")
mkdir -p "$out" "$(dirname "$png")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# An application at 0x08000000 (a vector table, code, a gap, constants) and
# option bytes at 0x1FFFC000; the second build differs in one byte of its
# code and has grown a table into the gap.
head -c 1024 /dev/zero | tr '\0' '\125' >code.bin
printf '\x00\x50\x00\x20\x95\x01\x00\x08' >vectors.bin
head -c 96 /dev/zero | tr '\0' '\252' >consts.bin
printf '\xAA\x55\xAA\x55' >option.bin
"$pelrec" merge vectors.bin@0x08000000 code.bin@0x08000100 consts.bin@0x08002000 \
    option.bin@0x1FFFC000 --start 0x08000195 -o app-1.0.hex
printf '\x56' >patch.bin
head -c 64 /dev/zero | tr '\0' '\021' >table.bin
"$pelrec" merge --overlap last app-1.0.hex patch.bin@0x08000180 table.bin@0x08001000 \
    -o app-1.1.hex
"$pelrec" info --html --flash 0x08000000-0x0801FFFF --flash 0x1FFFC000-0x1FFFC00F \
    --write-size 8 app-1.0.hex app-1.1.hex -o "$out/map.html"

# One run gives both the DOM and the picture. As root (CI's containers) Chromium
# starts only without its sandbox; a small /dev/shm is no matter, nor a HOME
# it may not write.
HOME=$work timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-dev-shm-usage \
    --hide-scrollbars --user-data-dir="$work/profile" --window-size=1100,900 \
    --screenshot="$png" --dump-dom "file://$out/map.html" >"$out/map.dom.html" \
    2>>"$work/chromium.log" || { cat "$work/chromium.log" >&2; exit 1; }
test -s "$png"
