# bash completion for qvxkeywords-cli                      -*- shell-script -*-
# Options may stand before or after the command; -o, --settings, --folder,
# --url, --extension and --notepadpp-dir take the next word (or "=value") as
# their argument.

_qvxkeywords_cli() {
  local cur prev words cword split
  _init_completion -s || return

  case $prev in
    -o | --settings)
      _filedir
      return
      ;;
    --folder | --notepadpp-dir)
      _filedir -d
      return
      ;;
    --url | --extension)
      return # an address or a file name extension: nothing to offer
      ;;
  esac
  $split && return

  # The command and its arguments: the words that are neither options nor
  # an option's argument.
  local i command="" options_done=""
  local -a arguments=()
  for ((i = 1; i < cword; i++)); do
    if [[ -z $options_done ]]; then
      case ${words[i]} in
        --) options_done=1; continue ;;
        -o | --settings | --folder | --url | --extension | --notepadpp-dir) ((i++)); continue ;;
        -*) continue ;;
      esac
    fi
    if [[ -z $command ]]; then
      command=${words[i]}
    else
      arguments+=("${words[i]}")
    fi
  done

  if [[ $cur == -* && -z $options_done ]]; then
    local options="--settings --folder --url -o -q --quiet -v --verbose -h --help --version"
    case $command in
      list) options+=" --json" ;;
      syntax) options+=" --case-sensitive --extension" ;;
      completion | lsp) options+=" --case-sensitive" ;;
      install) options+=" --extension --dry-run --force --no-follow --notepadpp-dir" ;;
      uninstall) options+=" --dry-run --force --notepadpp-dir" ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi

  local editors="vim neovim gtksourceview kate sublime vscode geany notepadpp helix"
  case $command in
    "")
      COMPREPLY=($(compgen -W "download list sort export syntax completion install uninstall diff lsp help" -- "$cur"))
      ;;
    help)
      ((${#arguments[@]} == 0)) &&
        COMPREPLY=($(compgen -W "download list sort export syntax completion install uninstall diff lsp help" -- "$cur"))
      ;;
    syntax)
      ((${#arguments[@]} == 0)) &&
        COMPREPLY=($(compgen -W "vim gtksourceview kate textmate sublime notepadpp geany vscode" -- "$cur"))
      ;;
    completion)
      ((${#arguments[@]} == 0)) &&
        COMPREPLY=($(compgen -W "vim vim-tags sublime geany notepadpp" -- "$cur"))
      ;;
    install | uninstall)
      # any number of editors, each once
      local editor
      for editor in "${arguments[@]}"; do
        editors=" $editors "
        editors=${editors/ $editor / }
      done
      COMPREPLY=($(compgen -W "$editors" -- "$cur"))
      ;;
    diff)
      # each of OLD and NEW is a base folder or a ZIP archive
      ((${#arguments[@]} < 2)) && _filedir zip
      ;;
  esac
} &&
  complete -F _qvxkeywords_cli qvxkeywords-cli

# ex: filetype=sh
