#!/bin/bash
# SPDX-License-Identifier: MIT
# A manual page renders in 80 columns as man shows it: no warning from man or
# groff, no line longer, and each of the named sections exactly once.
# usage: manpage_renders.sh <page> <section>...
page=$1
shift
status=0
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$warnings")
[ -s "$warnings" ] && { echo "man warns:"; cat "$warnings"; status=1; }
long=$(awk 'length > 80' <<<"$rendered")
[ -z "$long" ] || { echo "lines over 80 columns:"; echo "$long"; status=1; }
for section in "$@"; do
    count=$(grep -cx "$section" <<<"$rendered")
    [ "$count" = 1 ] || { echo "section $section appears $count times"; status=1; }
done
exit $status
