# bash completion for qvxkeywords-cli                      -*- shell-script -*-
# Options may stand before or after the command; -o, --settings, --folder and
# --url take the next word (or "=value") as their argument.

_qvxkeywords_cli() {
  local cur prev words cword split
  _init_completion -s || return

  case $prev in
    -o | --settings)
      _filedir
      return
      ;;
    --folder)
      _filedir -d
      return
      ;;
    --url)
      return # an address: nothing to offer
      ;;
  esac
  $split && return

  # The command and its arguments: the words that are neither options nor
  # an option's argument.
  local i command="" arguments=0 options_done=""
  for ((i = 1; i < cword; i++)); do
    if [[ -z $options_done ]]; then
      case ${words[i]} in
        --) options_done=1; continue ;;
        -o | --settings | --folder | --url) ((i++)); continue ;;
        -*) continue ;;
      esac
    fi
    if [[ -z $command ]]; then
      command=${words[i]}
    else
      ((arguments++))
    fi
  done

  if [[ $cur == -* && -z $options_done ]]; then
    local options="--settings --folder --url -o -q --quiet -h --help --version"
    case $command in
      list) options+=" --json" ;;
      syntax | lsp) options+=" --case-sensitive" ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi

  case $command in
    "")
      COMPREPLY=($(compgen -W "download list sort export syntax diff lsp" -- "$cur"))
      ;;
    syntax)
      ((arguments == 0)) &&
        COMPREPLY=($(compgen -W "vim gtksourceview kate textmate sublime notepadpp" -- "$cur"))
      ;;
    diff)
      # each of OLD and NEW is a base folder or a ZIP archive
      ((arguments < 2)) && _filedir zip
      ;;
  esac
} &&
  complete -F _qvxkeywords_cli qvxkeywords-cli

# ex: filetype=sh
