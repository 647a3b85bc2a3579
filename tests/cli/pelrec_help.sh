# SPDX-License-Identifier: MIT
# What the command's own --help texts list, for the tests that hold the manual
# page and the completion to them. Source it, then call with the command.

# The verbs, one a line, as "pelrec --help" lists them.
help_verbs() { # pelrec
    "$1" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p'
}

# A verb's options, one a line, each form on its own ("-o" and "--output"),
# without --help and -h, as "pelrec VERB --help" lists them: under Options:
# and in the sections of its option groups (Input:, Output:, ...).
help_options() { # pelrec verb
    "$1" "$2" --help | sed -n '/^Options:/,$p' |
        grep -oE '^  -[^ ]+' | tr ',' '\n' | sed 's/^ *//' | grep -vxE -- '-h|--help'
}

# A verb's --help with the lines a description wraps to joined again: a list
# the help wraps reads as one line.
help_joined() { # pelrec verb
    "$1" "$2" --help | sed -E 's/^ {20,}/ /' | tr -d '\n' | tr -s ' '
}

# The exit statuses, one a line, as "pelrec --help" lists them.
help_statuses() { # pelrec
    "$1" --help | sed -n '/^Exit status:/,/^$/s/^  \([0-9][0-9]*\) .*/\1/p'
}
