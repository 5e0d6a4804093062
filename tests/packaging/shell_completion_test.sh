#!/usr/bin/env bash
# Completes command lines of qvxkeywords-cli as each shell does on Tab: bash
# through bash-completion's own functions, fish through its `complete -C`;
# zsh's file is parsed and must name what --help names. The commands,
# options and syntax formats are the ones the program's --help names, and
# files, folders and archives come after the options that take them.
#
# usage: shell_completion_test.sh QVXKEYWORDS_CLI BASH_FILE ZSH_FILE FISH_FILE
set -uo pipefail

cli=$(realpath "$1")
completion_file=$(realpath "$2")
zsh_file=$(realpath "$3")
fish_file=$(realpath "$4")
tmp=$(mktemp -d -t qvx-completion-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share"
mkdir -p "$HOME"

failures=0
fail() {
  echo "shell completion: FAILED: $*" >&2
  failures=$((failures + 1))
}

# bash-completion's functions (_init_completion, _filedir) and the file under test.
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion || { echo "no bash-completion" >&2; exit 1; }
# shellcheck disable=SC1090
source "$completion_file"
complete -p qvxkeywords-cli >/dev/null 2>&1 || { echo "the file registers no completion for qvxkeywords-cli" >&2; exit 1; }
function_name=$(complete -p qvxkeywords-cli | sed -n 's/.*-F \([^ ]*\) .*/\1/p')

# The sorted candidates bash offers for LINE with the cursor at its end.
candidates() {
  local line=$1
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_TYPE=9
  COMP_KEY=9
  # bash splits the line at blanks and at "=" (COMP_WORDBREAKS); an empty last
  # word when the line ends with a blank.
  local -a split
  read -r -a split <<<"$line"
  [[ $line == *" " ]] && split+=("")
  local -a cwords=()
  local word
  for word in "${split[@]}"; do
    if [[ $word == --*=* ]]; then
      cwords+=("${word%%=*}" "=" "${word#*=}")
    else
      cwords+=("$word")
    fi
  done
  COMP_WORDS=("${cwords[@]}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function_name" qvxkeywords-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort -u | tr '\n' ' ' | sed 's/ $//'
}

expect() {
  local line=$1 want=$2 got
  got=$(candidates "$line")
  [[ $got == "$want" ]] || fail "'$line' offers [$got], expected [$want]"
}

# What the program itself names in its --help.
help=$("$cli" --help) || { echo "$cli --help failed" >&2; exit 1; }
help_commands=$(awk '/^Commands:/ { on = 1; next } /^[^ ]/ { on = 0 }
  on && /^  [a-z]/ { print $1 }' <<<"$help" | sort -u | tr '\n' ' ' | sed 's/ $//')
help_options=$(grep -oE '^  (-[a-z], )?--?[a-z-]+' <<<"$help" | tr ',' '\n' | tr -d ' ' |
  grep -v '^$' | sort -u | tr '\n' ' ' | sed 's/ $//')
# The values a command accepts, as its error for a wrong one lists them.
accepted() {
  "$cli" "$@" 2>&1 | sed -n "s/.*'[^']*' (\([^)]*\)).*/\1/p" | tr -d ',' | tr ' ' '\n' |
    sort -u | tr '\n' ' ' | sed 's/ $//'
}
help_formats=$(accepted syntax no-such-format)
completion_formats=$(accepted completion no-such-format)
editors=$(accepted install no-such-editor)
starting() { tr ' ' '\n' <<<"$2" | grep "^$1" | tr '\n' ' ' | sed 's/ $//'; }
without() { tr ' ' '\n' <<<"$2" | grep -vx "$1" | tr '\n' ' ' | sed 's/ $//'; }
[[ -n $help_commands && -n $help_options && -n $help_formats && -n $completion_formats && -n $editors ]] ||
  { echo "could not read commands, options, formats and editors from the program" >&2; exit 1; }

# Commands, at the start and behind options with their arguments.
expect "qvxkeywords-cli " "$help_commands"
expect "qvxkeywords-cli -q --folder x " "$help_commands"
expect "qvxkeywords-cli --settings=a.ini d" "$(starting d "$help_commands")"
expect "qvxkeywords-cli sy" "syntax"

# Options: every one --help names; --json and --case-sensitive only with
# their command.
all_options=$(candidates "qvxkeywords-cli -")
for option in $help_options; do
  [[ " $all_options " == *" $option "* ]] || fail "'qvxkeywords-cli -' lacks $option: [$all_options]"
done
[[ " $all_options " != *" --json "* ]] || fail "--json offered without list"
expect "qvxkeywords-cli --f" "--folder"
expect "qvxkeywords-cli list --j" "--json"
expect "qvxkeywords-cli syntax vim --c" "--case-sensitive"
# Each command's own options as --help shows them ("list [--json]"), and
# nowhere else.
command_lines=$(awk '/^Commands:/ { on = 1; next } /^[^ ]/ { on = 0 } on && /^  [a-z]/' <<<"$help")
option_pattern='\[--[a-z-]+( [A-Z.]+)?\]'
command_options=$(grep -oE "$option_pattern" <<<"$command_lines" | sed 's/^\[//; s/[] ].*//' | sort -u)
[[ -n $command_options ]] || { echo "no command options in --help" >&2; exit 1; }
own_options() { awk -v c="$1" '$1 == c' <<<"$command_lines" | grep -oE "$option_pattern" | sed 's/^\[//; s/[] ].*//'; }
check_command_options() { # SHELL_NAME CANDIDATES_FUNCTION
  local command offered option
  for command in $help_commands; do
    offered=" $("$2" "qvxkeywords-cli $command --") "
    for option in $command_options; do
      if own_options "$command" | grep -qx -- "$option"; then
        [[ $offered == *" $option "* ]] || fail "$1: '$command --' lacks its option $option: [$offered]"
      else
        [[ $offered != *" $option "* ]] || fail "$1: '$command --' offers $option, which is not its own"
      fi
    done
  done
}
check_command_options bash candidates

# Formats and editors: those the program accepts; one format, editors each once.
expect "qvxkeywords-cli syntax " "$help_formats"
expect "qvxkeywords-cli -o out.vim syntax v" "$(starting v "$help_formats")"
expect "qvxkeywords-cli syntax vim " ""
expect "qvxkeywords-cli completion " "$completion_formats"
expect "qvxkeywords-cli completion vim " ""
expect "qvxkeywords-cli install " "$editors"
expect "qvxkeywords-cli install --dry-run vim " "$(without vim "$editors")"
expect "qvxkeywords-cli uninstall k" "$(starting k "$editors")"
expect "qvxkeywords-cli export " ""

# Files after -o and --settings, folders after --folder, folders and ZIP
# archives for diff, nothing for an address.
mkdir -p "$tmp/work/sub folder" "$tmp/work/srcs"
touch "$tmp/work/a.ini" "$tmp/work/old.zip" "$tmp/work/notes.txt"
cd "$tmp/work" || exit 1
expect "qvxkeywords-cli export -o " "a.ini notes.txt old.zip srcs sub folder"
expect "qvxkeywords-cli --settings a" "a.ini"
expect "qvxkeywords-cli --settings=a" "a.ini"
expect "qvxkeywords-cli --folder " "srcs sub folder"
expect "qvxkeywords-cli --folder s" "srcs sub folder"
expect "qvxkeywords-cli diff " "old.zip srcs sub folder"
expect "qvxkeywords-cli diff old.zip " "old.zip srcs sub folder"
expect "qvxkeywords-cli diff old.zip srcs " ""
expect "qvxkeywords-cli --url " ""
expect "qvxkeywords-cli install --notepadpp-dir " "srcs sub folder"
expect "qvxkeywords-cli syntax --extension " ""

# fish: the same questions through fish's own completion engine.
fish_candidates() {
  fish --no-config -c "source \"\$argv[1]\"; complete -C \"\$argv[2]\"" "$fish_file" "$1" 2>&1 |
    cut -f1 | sort -u | tr '\n' ' ' | sed 's/ $//'
}
fish_expect() {
  local got
  got=$(fish_candidates "$1")
  [[ $got == "$2" ]] || fail "fish: '$1' offers [$got], expected [$2]"
}
fish_expect "qvxkeywords-cli " "$help_commands"
fish_expect "qvxkeywords-cli syntax " "$help_formats"
fish_expect "qvxkeywords-cli completion " "$completion_formats"
fish_expect "qvxkeywords-cli install " "$editors"
fish_expect "qvxkeywords-cli --f" "--folder"
fish_expect "qvxkeywords-cli list --j" "--json"
check_command_options fish fish_candidates
fish_expect "qvxkeywords-cli --folder " "srcs/ sub folder/"
fish_expect "qvxkeywords-cli -o a" "a.ini"
fish_options=$(fish_candidates "qvxkeywords-cli -")
for option in $help_options; do
  [[ " $fish_options " == *" $option "* ]] || fail "fish: 'qvxkeywords-cli -' lacks $option: [$fish_options]"
done

# zsh: the file parses and names every command, format, editor and option.
zsh -n "$zsh_file" || fail "zsh cannot parse $zsh_file"
for word in $help_commands $help_formats $completion_formats $editors $help_options $command_options; do
  grep -qE "(^|[^a-z-])${word}([^a-z-]|\$)" "$zsh_file" || fail "zsh: $zsh_file does not name $word"
done

if ((failures > 0)); then
  exit 1
fi
echo "shell completion: commands, options, formats and files complete as --help names them"
