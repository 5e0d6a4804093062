# fish completion for qvxkeywords-cli

set -l commands download list sort export syntax diff lsp
set -l formats vim gtksourceview kate textmate sublime notepadpp

complete -c qvxkeywords-cli -f

complete -c qvxkeywords-cli -l settings -r -F -d 'Read the settings from FILE instead of QVXbasic.ini'
complete -c qvxkeywords-cli -l folder -r -f -a '(__fish_complete_directories)' -d 'The base folder, instead of "Folder"'
complete -c qvxkeywords-cli -l url -x -d 'The archive\'s address, instead of "HTTP file"'
complete -c qvxkeywords-cli -s o -r -F -d 'Write the result to FILE instead of standard output'
complete -c qvxkeywords-cli -s q -l quiet -d 'No progress and no warnings on standard error'
complete -c qvxkeywords-cli -s h -l help -d 'The usage text'
complete -c qvxkeywords-cli -l version -d 'The program\'s version'

complete -c qvxkeywords-cli -n "not __fish_seen_subcommand_from $commands" -a download -d 'Fetch the archive into the base folder and unpack it'
complete -c qvxkeywords-cli -n "not __fish_seen_subcommand_from $commands" -a list -d 'The keywords in the order found'
complete -c qvxkeywords-cli -n "not __fish_seen_subcommand_from $commands" -a sort -d 'The sorted keywords, as Sort copies them'
complete -c qvxkeywords-cli -n "not __fish_seen_subcommand_from $commands" -a export -d 'The keywords packed into lines, as Export copies them'
complete -c qvxkeywords-cli -n "not __fish_seen_subcommand_from $commands" -a syntax -d 'A syntax highlighting file for an editor'
complete -c qvxkeywords-cli -n "not __fish_seen_subcommand_from $commands" -a diff -d 'Keywords added and removed between two folders or archives'
complete -c qvxkeywords-cli -n "not __fish_seen_subcommand_from $commands" -a lsp -d 'A language server for editors on standard input and output'

complete -c qvxkeywords-cli -n "__fish_seen_subcommand_from list" -l json -d 'One JSON object per keyword'
complete -c qvxkeywords-cli -n "__fish_seen_subcommand_from syntax; and not __fish_seen_subcommand_from $formats" -a "$formats" -d 'Editor'
complete -c qvxkeywords-cli -n "__fish_seen_subcommand_from syntax lsp" -l case-sensitive -d 'Keywords match in their own case only'
complete -c qvxkeywords-cli -n "__fish_seen_subcommand_from diff" -F -d 'Base folder or ZIP archive'
