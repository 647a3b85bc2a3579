#!/bin/bash
# SPDX-License-Identifier: MIT
# pelrec --help and every verb's --help read in an 80-column terminal: no line
# is wider, none ends in a blank, and a verb's help points to the one table
# of exit statuses instead of repeating it.
# usage: help_fits_test.sh <pelrec> <pelrec_help.sh>
pelrec=$1
source "$2" || exit 1
status=0
fail() { echo "$*"; status=1; }

check_help() { # words...
    local text
    text=$("$pelrec" "$@" --help) || fail "pelrec $* --help failed"
    [ -n "$text" ] || fail "pelrec $* --help printed nothing"
    while IFS= read -r line; do
        ((${#line} <= 80)) || fail "pelrec $* --help: ${#line} columns: $line"
        [[ $line != *' ' ]] || fail "pelrec $* --help: ends in a blank: '$line'"
    done <<<"$text"
}

check_help
verbs=$(help_verbs "$pelrec")
[ -n "$verbs" ] || fail "pelrec --help lists no verbs"
for verb in $verbs; do
    check_help "$verb"
    "$pelrec" "$verb" --help | grep -q '^Exit status:$' && fail "$verb --help repeats the exit statuses"
    "$pelrec" "$verb" --help | grep -q 'pelrec --help' || fail "$verb --help does not point to pelrec --help"
done
exit $status
