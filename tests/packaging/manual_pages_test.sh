#!/usr/bin/env bash
# The manual pages render without a warning from man and groff, and the
# command line's page describes every command and option its --help names.
#
# The window's page describes the options its --help names, and the CLI
# page's examples show the editors set up.
#
# usage: manual_pages_test.sh QVXKEYWORDS_CLI WINDOW_PAGE CLI_PAGE QVXKEYWORDS
set -uo pipefail

cli=$1
window=$4
failures=0
fail() {
  echo "manual pages: FAILED: $*" >&2
  failures=$((failures + 1))
}

render() {
  MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$1" 2>"$tmp_err" | col -b
}
tmp_err=$(mktemp -t qvx-man-XXXXXX)
trap 'rm -f "$tmp_err"' EXIT

for page in "$2" "$3"; do
  text=$(render "$page")
  [[ -s $tmp_err ]] && fail "$page: $(cat "$tmp_err")"
  for section in NAME SYNOPSIS DESCRIPTION "SEE ALSO"; do
    grep -qx "$section" <<<"$text" || fail "$page has no $section section"
  done
done

cli_text=$(render "$3")
help=$("$cli" --help) || { echo "$cli --help failed" >&2; exit 1; }
commands=$(awk '/^Commands:/ { on = 1; next } /^[^ ]/ { on = 0 } on && /^  [a-z]/ { print $1 }' <<<"$help")
[[ -n $commands ]] || { echo "no commands in --help" >&2; exit 1; }
for command in $commands; do
  # its entry among the commands and a subsection of its own
  grep -qE "^   $command( |\$)" <<<"$cli_text" || fail "the CLI page has no section on $command"
done
for option in $(grep -oE '^  (-[a-z], )?--?[a-z-]+' <<<"$help" | tr ',' '\n' | tr -d ' '); do
  grep -qE -- "(^| )$option( |,|\$)" <<<"$cli_text" || fail "the CLI page does not describe $option"
done
for section in COMMANDS EDITORS FILES EXAMPLES; do
  grep -qx "$section" <<<"$cli_text" || fail "the CLI page has no $section section"
done
# the formats syntax accepts, as its error for a wrong one lists them
formats=$("$cli" syntax no-such-format 2>&1 | sed -n "s/.*'[^']*' (\([^)]*\)).*/\1/p" | tr -d ',')
[[ -n $formats ]] || { echo "no syntax formats from $cli" >&2; exit 1; }
for format in $formats; do
  sed -n '/^   Formats of syntax FORMAT/,/^   [A-Z]/p' <<<"$cli_text" | grep -qE "^       $format( |\$)" ||
    fail "the CLI page's list of syntax formats does not say where a $format file goes"
done

window_text=$(render "$2")
window_help=$("$window" --help) || { echo "$window --help failed" >&2; exit 1; }
window_options=$(grep -oE '^  (-[a-z], )?--?[a-z-]+' <<<"$window_help" | tr ',' '\n' | tr -d ' ')
[[ -n $window_options ]] || { echo "no options in $window --help" >&2; exit 1; }
for option in $window_options; do
  grep -qE -- "(^| |\[)$option( |,|\]|\$)" <<<"$window_text" || fail "the window's page does not describe $option"
done
grep -qi "takes no arguments" <<<"$window_text" && fail "the window's page says it takes no arguments"
sed -n '/^EXAMPLES$/,/^[A-Z]/p' <<<"$cli_text" | grep -qE "qvxkeywords-cli .*install" ||
  fail "the CLI page's EXAMPLES do not show install"

((failures == 0)) || exit 1
echo "manual pages: both render cleanly and cover every command, option and format"
