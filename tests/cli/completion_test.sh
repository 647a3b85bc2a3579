#!/bin/bash
# SPDX-License-Identifier: MIT
# The completion offers the verbs, each verb's options and the values they take.
# usage: completion_test.sh <pelrec.bash-completion>
source "$1" || exit 1
status=0
offers() { # expected words...
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _pelrec
    if [[ "${COMPREPLY[*]}" != "$expected" ]]; then
        echo "'$*' offers '${COMPREPLY[*]}', not '$expected'"
        status=1
    fi
}
offers "convert check" pelrec c
offers "--rom" pelrec convert --r
offers "--json" pelrec info --j
offers "bin hex mot" pelrec convert --to ""
offers "128k" pelrec convert --rom 12
exit $status
