#!/bin/bash
# SPDX-License-Identifier: MIT
# A map page as a browser builds it: headless Chromium's DOM of the page
# tools/mapshot.sh draws holds the very data-kind, data-first and data-last
# elements Python's own HTML parser reads from the page, and its picture is
# left beside the page for review (never compared by pixels).
#   htmlmap_chromium.sh MAPSHOT PELREC OUTDIR
set -euo pipefail
mapshot=$1 pelrec=$2 out=$3
# Skipped only where Chromium is not installed; CI installs it (tools/build.sh's
# packages), so there its absence is a failure.
if ! command -v chromium >/dev/null; then
    echo "chromium is not installed"
    [[ -n ${CI:-} ]] && exit 1
    exit 77
fi
"$mapshot" "$pelrec" "$out" "$out/map.png"
elements() {
    /usr/bin/python3 -c '
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "data-kind" in a:
            print(a["data-kind"], a.get("data-first", "-"), a.get("data-last", "-"),
                  a.get("data-difference", "-"))
P().feed(open(sys.argv[1], encoding="utf-8").read())' "$1"
}
page=$(elements "$out/map.html")
dom=$(elements "$out/map.dom.html")
if [[ $page != "$dom" ]]; then
    echo "Chromium's DOM holds other elements than the page:"
    diff <(echo "$page") <(echo "$dom") || true
    exit 1
fi
# What the two builds of the fixture hold apart.
for want in "differs 0x8000100 0x80004FF 0x8000180" "only-b 0x8001000 0x800103F -" \
    "flash 0x8000000 0x801FFFF -" "flash 0x1FFFC000 0x1FFFC00F -" "start 0x8000195 0x8000195 -"; do
    if ! grep -qF -- "$want" <<<"$dom"; then
        echo "no element '$want' in:"
        echo "$dom"
        exit 1
    fi
done
test -s "$out/map.png"
echo "picture: $out/map.png"
