#!/bin/bash
# SPDX-License-Identifier: MIT
# The README and the manual page leave out nothing of the command's lists:
# each format, ROM size, checksum kind, exit status and key of info --json,
# as pelrec --list gives them from the tables the parser and --help use, is
# named where the document tells of it; and the objects info --json prints
# hold exactly the keys of the list.
# usage: documents_test.sh <README.md> <pelrec.1> <pelrec>
readme=$1 page=$2 pelrec=$3
status=0
fail() { echo "$*"; status=1; }

# The page's source with roff's escaped dashes and fonts as a reader sees them.
page_text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$page")

# The README's paragraph holding a text.
readme_paragraph() { # text
    awk -v text="$1" 'BEGIN { RS = "" } index($0, text) { print; print "" }' "$readme"
}
# The page's item (.TP) of an option, up to the next item or section.
page_item() { # option
    awk -v option="$1" '
        /^\.(TP|SS|SH|PP)/ { if (inside) exit; tp = /^\.TP/; next }
        tp && index($0, option) == 4 || tp && index($0, option) == 5 { inside = 1 }
        { tp = 0 }
        inside { print }' <<<"$page_text"
}
# The page's section, from its heading to the next.
page_section() { # heading
    awk -v heading=".SH $1" '$0 == heading { inside = 1; next } /^\.SH/ { inside = 0 } inside' \
        <<<"$page_text"
}

# Each item of the list must stand, as a word, in the passage.
names_all() { # list where passage
    local item
    [ -n "$3" ] || { fail "$1: no passage found in $2"; return; }
    for item in $("$pelrec" --list "$1"); do
        grep -qE -- "(^|[^a-z0-9_-])$item([^a-z0-9_-]|$)" <<<"$3" || fail "$2 leaves out $1 item '$item'"
    done
}

for list in formats input-formats output-formats rom-sizes checksum-kinds info-keys exit-statuses; do
    [ -n "$("$pelrec" --list "$list")" ] || fail "pelrec --list $list gives nothing"
done

names_all formats README "$(cat "$readme")"
names_all formats "the manual page" "$page_text"
names_all rom-sizes "README's --rom" "$(readme_paragraph '`--rom` (')"
names_all rom-sizes "the manual page's --rom" "$(page_item '--rom')"
names_all checksum-kinds "README's --checksum" "$(readme_paragraph '`--checksum KIND@ADDR`')"
names_all checksum-kinds "the manual page's --checksum" "$(page_item '--checksum')"
names_all info-keys "README's info --json" "$(readme_paragraph '`pelrec info --json`')"
names_all info-keys "the manual page's --json" "$(page_item '--json')"
names_all exit-statuses "README's exit statuses" "$(readme_paragraph 'the exit status is')"
names_all exit-statuses "the manual page's EXIT STATUS" "$(page_section 'EXIT STATUS')"

# The keys info --json prints, with every option that adds one, at every depth
# but the records' types: the list's.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf ':020010000102EB\n:00000001FF\n' >"$dir/a.hex"
printed=$("$pelrec" info --json --flash 0x0-0xFFFF --checksum crc-16/modbus "$dir/a.hex" | /usr/bin/python3 -c '
import json, sys
def keys(value, under):
    if isinstance(value, dict):
        for key, inner in value.items():
            yield key
            if key != "records":
                yield from keys(inner, key)
    elif isinstance(value, list):
        for inner in value:
            yield from keys(inner, under)
for line in sys.stdin:
    print("\n".join(dict.fromkeys(keys(json.loads(line), ""))))
' | sort -u)
listed=$("$pelrec" --list info-keys | sort -u)
[ "$printed" = "$listed" ] || fail "info --json prints '$(echo $printed)', the list has '$(echo $listed)'"
exit $status
