# SPDX-License-Identifier: MIT
# fish completion for zorvik-cli: commands, their options, and the ITEM names of the
# prefix in use (from a quiet listing).

function __zorvik_cli_items
    set -l tokens (commandline -opc)
    set -l prefix
    for i in (seq (count $tokens))
        if test "$tokens[$i]" = --prefix; and test $i -lt (count $tokens)
            set prefix --prefix $tokens[(math $i + 1)]
        end
    end
    zorvik-cli $prefix list 2>/dev/null | cut -f2
end

set -l commands list show plan delete history restore audit prefixes help
complete -c zorvik-cli -f
complete -c zorvik-cli -l prefix -r -a '(__fish_complete_directories)' -d 'Use the Wine prefix DIR'
complete -c zorvik-cli -l json -d 'One JSON document on standard output'
complete -c zorvik-cli -s h -l help -d 'Show the help'
complete -c zorvik-cli -n "not __fish_seen_subcommand_from $commands" -l version -d 'Show the version'
complete -c zorvik-cli -n "not __fish_seen_subcommand_from $commands" -a list -d 'The items as the window lists them'
complete -c zorvik-cli -n "not __fish_seen_subcommand_from $commands" -a show -d "An item's blocks, names and previews"
complete -c zorvik-cli -n "not __fish_seen_subcommand_from $commands" -a plan -d 'What deleting items would do'
complete -c zorvik-cli -n "not __fish_seen_subcommand_from $commands" -a delete -d 'Delete items'
complete -c zorvik-cli -n "not __fish_seen_subcommand_from $commands" -a history -d 'The restore bundles of the prefix'
complete -c zorvik-cli -n "not __fish_seen_subcommand_from $commands" -a restore -d 'Put a deletion back'
complete -c zorvik-cli -n "not __fish_seen_subcommand_from $commands" -a audit -d 'Entries, blocks and files that do not fit'
complete -c zorvik-cli -n "not __fish_seen_subcommand_from $commands" -a prefixes -d 'The Wine prefixes found'
complete -c zorvik-cli -n "not __fish_seen_subcommand_from $commands" -a help -d 'The help of a command'
complete -c zorvik-cli -n '__fish_seen_subcommand_from list' -l furniture -d 'Furniture only'
complete -c zorvik-cli -n '__fish_seen_subcommand_from list' -l gadgets -d 'Gadgets only'
complete -c zorvik-cli -n '__fish_seen_subcommand_from plan' -l diff -d 'A unified diff of each script change'
complete -c zorvik-cli -n '__fish_seen_subcommand_from delete' -s y -l yes -d 'Delete without asking'
complete -c zorvik-cli -n '__fish_seen_subcommand_from show plan delete' -a '(__zorvik_cli_items)'
complete -c zorvik-cli -n '__fish_seen_subcommand_from help' -a "$commands"
