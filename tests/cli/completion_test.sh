#!/bin/bash
# SPDX-License-Identifier: MIT
# The completion, driven as bash drives it (COMP_WORDS, COMP_CWORD), offers the
# verbs, options and values the command's own --help texts list, file names
# as whole words, and ROM sizes smallest first.
# usage: completion_test.sh <pelrec.bash-completion> <pelrec> <pelrec_help.sh>
source "$1" || exit 1
pelrec=$2
# The completion reads the command's lists from the command it completes.
PATH=$(dirname "$pelrec"):$PATH
source "$3" || exit 1
status=0
fail() { echo "$*"; status=1; }

# Stands in for the builtin, which works only while bash completes: records
# what the completion asked for.
compopt() { compopt_asked+=("$*"); }

# Completes the last of the words as bash would, into $offered: COMPREPLY, a
# line a word.
complete_words() { # words...
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    compopt_asked=()
    _pelrec
    offered=$(printf '%s\n' "${COMPREPLY[@]}")
}

offers() { # expected (a line a word) words...
    local expected=$1
    shift
    complete_words "$@"
    [ "$offered" = "$expected" ] || fail "'$*' offers '$(echo $offered)', not '$(echo $expected)'"
}

# File names come in the directory's order; the shell sorts them for showing.
offers_files() { # expected words...
    local expected=$1
    shift
    complete_words "$@"
    offered=$(sort <<<"$offered")
    [ "$offered" = "$expected" ] || fail "'$*' offers '$(echo $offered)', not '$(echo $expected)'"
}

lines() { printf '%s\n' "$@"; }

# The verbs, then the two options without one.
offers "$(help_verbs "$pelrec"; lines --help --version)" pelrec ""
offers "$(lines convert compare check checksum)" pelrec c

# Each verb's options, the same set as its --help lists.
for verb in $(help_verbs "$pelrec"); do
    complete_words pelrec "$verb" -
    offered=$(sort <<<"$offered")
    listed=$( (help_options "$pelrec" "$verb"; echo --help) | sort)
    [ "$offered" = "$listed" ] || fail "$verb offers '$(echo $offered)', --help lists '$(echo $listed)'"
done
offers --rom pelrec convert --ro
offers --json pelrec info --j

# The values of --from and --to are those of "FMT:{bin,hex,mot}": an input may be ELF too.
values() { help_joined "$pelrec" convert | grep -oE -- "$1 FMT:\\{[a-z,-]*\\}" | sed 's/.*{\(.*\)}/\1/' | tr ',' '\n'; }
offers "$(values --to)" pelrec convert --to ""
offers "$(values --from)" pelrec info --from ""

# ROM sizes in the order the help gives them, smallest first, and kept so.
sizes=$(help_joined "$pelrec" convert | grep -oE 'ROM size: [0-9kM ]*[0-9][kM]' | cut -d: -f2 | tr ' ' '\n' | grep .)
offers "$sizes" pelrec convert --rom ""
[ "${compopt_asked[*]}" = "-o nosort" ] || fail "--rom asked compopt for '${compopt_asked[*]}'"
offers 128k pelrec convert --rom 12

# File names with a blank are one word, however the blank was typed.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" && touch "my fw.hex" "my fw.mot" other.s19 || exit 1
offers_files "$(lines "my fw.hex" "my fw.mot")" pelrec convert my
offers_files "my fw.hex" pelrec convert "my fw.h"
offers_files "my fw.hex" pelrec convert 'my\ fw.h'
offers_files "my fw.hex" pelrec convert '"my fw.h'
offers_files "my fw.mot" pelrec convert -o "my fw.m"
offers_files "my fw.mot" pelrec info --json 'my\ fw.m'
[ "${compopt_asked[*]}" = "-o filenames" ] || fail "file names asked compopt for '${compopt_asked[*]}'"
exit $status
