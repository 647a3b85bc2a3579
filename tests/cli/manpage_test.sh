#!/bin/bash
# SPDX-License-Identifier: MIT
# The manual page reads as a manual in 80 columns: man and groff warn of
# nothing, no line is longer, the exit statuses are told once and SEE ALSO
# is there; it documents exactly the verbs and options the command's own
# --help lists, so that the two cannot drift apart; and its examples show
# every verb in lines the command takes.
# usage: manpage_test.sh <pelrec.1> <pelrec> <pelrec_help.sh>
page=$1 pelrec=$2
source "$3" || exit 1
status=0
fail() { echo "$*"; status=1; }

bash "$(dirname "$0")/../manpage_renders.sh" "$page" NAME SYNOPSIS DESCRIPTION COMMANDS "EXIT STATUS" \
    EXAMPLES "SEE ALSO" || status=1

# The page's source, with roff's escaped dashes as typed.
source_text=$(sed 's/\\-/-/g' "$page")

# Each verb once, as a subsection of COMMANDS, and no verb the command lacks.
page_verbs=$(sed -n 's/^\.SS "pelrec \([a-z-]*\) .*/\1/p' <<<"$source_text")
[ "$page_verbs" = "$(help_verbs "$pelrec")" ] ||
    fail "verbs: the page has '$(echo $page_verbs)', --help '$(echo $(help_verbs "$pelrec"))'"

# Each verb's options, those its subsection gives a .TP item: the same as --help's.
for verb in $(help_verbs "$pelrec"); do
    documented=$(sed -n "/^\\.SS \"pelrec $verb /,/^\\.SS/{/^\\.TP/{n;p}}" <<<"$source_text" |
        grep -oE -- '(^|[ "])-{1,2}[a-z][a-z-]*' | tr -d ' "' | sort)
    listed=$(help_options "$pelrec" "$verb" | sort)
    [ "$documented" = "$listed" ] ||
        fail "$verb: the page has '$(echo $documented)', --help '$(echo $listed)'"
done

# EXAMPLES shows each verb, and the command takes each example's line: its
# verb, its options and their values (a line of a pipeline or a list, up to its
# first |, > or ;, with --help to stop before any file is read).
examples=$(sed -n '/^\.SH EXAMPLES/,/^\.SH/{/^\.EX/,/^\.EE/p}' <<<"$source_text" | grep -v '^\.E[XE]')
for verb in $(help_verbs "$pelrec"); do
    grep -qE "(^|[|] *)pelrec $verb( |$)" <<<"$examples" || fail "EXAMPLES shows no 'pelrec $verb'"
done
while read -r line; do
    command=$(sed -E -e 's/.*(^|[|] *)(pelrec )/\2/' -e 's/ *([|>;]).*//' <<<"$line")
    read -ra words <<<"${command#pelrec }"
    # --help stops the command before it would tell an unknown option.
    for word in "${words[@]:1}"; do
        [[ $word == -?* ]] || continue
        grep -qxF -- "$word" <<<"$(help_options "$pelrec" "${words[0]}")" ||
            fail "EXAMPLES: pelrec ${words[0]} has no option $word: '$command'"
    done
    "$pelrec" "${words[@]}" --help >/dev/null 2>&1 ||
        fail "EXAMPLES: the command refuses '$command': $("$pelrec" "${words[@]}" --help 2>&1 >/dev/null)"
done < <(grep -E '(^|[|] *)pelrec ' <<<"$examples")
# Every format --from and --to take, each as the page sets it in bold, so that a
# row of the format table is documented.
for format in $("$pelrec" convert --help | grep -oE -- '--(from|to) FMT:\{[a-z,-]*\}' |
    sed 's/.*{\(.*\)}/\1/' | tr ',' '\n' | sort -u); do
    grep -qxE "\.BR? $format( ,)?" <<<"$source_text" || fail "format $format: not on the page"
done

# The exit statuses: the one list of --help, each once.
page_statuses=$(sed -n '/^\.SH EXIT STATUS/,/^\.SH/{/^\.TP/{n;s/^\.B \([0-9]*\)$/\1/p}}' "$page")
[ "$page_statuses" = "$(help_statuses "$pelrec")" ] ||
    fail "statuses: the page has '$(echo $page_statuses)', --help '$(echo $(help_statuses "$pelrec"))'"
exit $status
