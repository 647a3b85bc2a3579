#!/bin/sh
# SPDX-License-Identifier: MIT
# The manual page renders without a warning from man or groff.
# usage: manpage_test.sh <pelrec.1>
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
grep -q '^\.SH EXAMPLES' "$1" && grep -q 'pelrec convert' "$1"
