# fish completion for qvxkeywords-cli

set -l commands download list sort export syntax completion install uninstall diff lsp help
set -l syntax_formats vim gtksourceview kate textmate sublime notepadpp geany vscode
set -l completion_formats vim vim-tags sublime geany notepadpp
set -l editors vim neovim gtksourceview kate sublime vscode geany notepadpp helix
set -l no_command "not __fish_seen_subcommand_from $commands"

complete -c qvxkeywords-cli -f

complete -c qvxkeywords-cli -l settings -r -F -d 'Read the settings from FILE instead of the found QVXbasic.ini'
complete -c qvxkeywords-cli -l folder -r -f -a '(__fish_complete_directories)' -d 'The base folder, instead of "Folder"'
complete -c qvxkeywords-cli -l url -x -d 'The archive\'s address, instead of "HTTP file"'
complete -c qvxkeywords-cli -s o -r -F -d 'Write the result to FILE (- for standard output)'
complete -c qvxkeywords-cli -s q -l quiet -d 'No progress and no warnings on standard error'
complete -c qvxkeywords-cli -s v -l verbose -d 'Say which settings file was read'
complete -c qvxkeywords-cli -s h -l help -d 'The usage text'
complete -c qvxkeywords-cli -l version -d 'The program\'s version'

complete -c qvxkeywords-cli -n $no_command -a download -d 'Fetch the archive into the base folder and unpack it'
complete -c qvxkeywords-cli -n $no_command -a list -d 'The keywords in the order found'
complete -c qvxkeywords-cli -n $no_command -a sort -d 'The sorted keywords, as Sort copies them'
complete -c qvxkeywords-cli -n $no_command -a export -d 'The keywords packed into lines, as Export copies them'
complete -c qvxkeywords-cli -n $no_command -a syntax -d 'A syntax highlighting file for an editor'
complete -c qvxkeywords-cli -n $no_command -a completion -d 'A completion file for an editor'
complete -c qvxkeywords-cli -n $no_command -a install -d 'Put highlighting, completion and the file association into editors'
complete -c qvxkeywords-cli -n $no_command -a uninstall -d 'Remove what install wrote'
complete -c qvxkeywords-cli -n $no_command -a diff -d 'Keywords added and removed between two folders or archives'
complete -c qvxkeywords-cli -n $no_command -a lsp -d 'A language server for editors on standard input and output'
complete -c qvxkeywords-cli -n $no_command -a help -d 'The help, or the help of one command'
complete -c qvxkeywords-cli -n "__fish_seen_subcommand_from help; and not __fish_seen_subcommand_from $commands[1..-2]" -a "$commands" -d 'Command'

complete -c qvxkeywords-cli -n "__fish_seen_subcommand_from list" -l json -d 'One JSON object per keyword'
complete -c qvxkeywords-cli -n "__fish_seen_subcommand_from syntax; and not __fish_seen_subcommand_from $syntax_formats" -a "$syntax_formats" -d 'Format'
complete -c qvxkeywords-cli -n "__fish_seen_subcommand_from completion; and not __fish_seen_subcommand_from $completion_formats" -a "$completion_formats" -d 'Format'
complete -c qvxkeywords-cli -n "__fish_seen_subcommand_from install uninstall" -a "$editors" -d 'Editor'
complete -c qvxkeywords-cli -n "__fish_seen_subcommand_from syntax completion lsp" -l case-sensitive -d 'Keywords match in their own case only'
complete -c qvxkeywords-cli -n "__fish_seen_subcommand_from syntax install" -l extension -x -d 'The file name extension of QVX Basic files'
complete -c qvxkeywords-cli -n "__fish_seen_subcommand_from install uninstall" -l dry-run -d 'Say what would be done, do nothing'
complete -c qvxkeywords-cli -n "__fish_seen_subcommand_from install uninstall" -l force -d "Replace or remove the user's files and entries too"
complete -c qvxkeywords-cli -n "__fish_seen_subcommand_from install" -l no-follow -d 'Leave the editors out of following each download'
complete -c qvxkeywords-cli -n "__fish_seen_subcommand_from install uninstall" -l notepadpp-dir -r -f -a '(__fish_complete_directories)' -d 'The Notepad++ folder'
complete -c qvxkeywords-cli -n "__fish_seen_subcommand_from diff" -F -d 'Base folder or ZIP archive'
