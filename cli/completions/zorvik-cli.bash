# SPDX-License-Identifier: MIT
# bash completion for zorvik-cli: commands, their options, and the ITEM names of the
# prefix in use (from a quiet listing).

_zorvik_cli_items()
{
    local prefix=()
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case "${COMP_WORDS[i]}" in
        --prefix) prefix=(--prefix "${COMP_WORDS[i + 1]}") ;;
        --prefix=*) prefix=("${COMP_WORDS[i]}") ;;
        esac
    done
    # The value names, the second field of each line.
    zorvik-cli "${prefix[@]}" list 2>/dev/null | cut -f2
}

_zorvik_cli()
{
    local cur prev command="" i
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_WORDS[COMP_CWORD - 1]}"
    local commands="list show plan delete history restore audit prefixes help"
    for ((i = 1; i < COMP_CWORD; i++)); do
        case "${COMP_WORDS[i]}" in
        --prefix) ((i++)) ;;
        -*) ;;
        *)
            command="${COMP_WORDS[i]}"
            break
            ;;
        esac
    done
    if [[ "$prev" == "--prefix" ]]; then
        COMPREPLY=($(compgen -d -- "$cur"))
        return
    fi
    local options="--prefix --json --help"
    case "$command" in
    "") options="$options --version" ;;
    list) options="$options --furniture --gadgets" ;;
    plan) options="$options --diff" ;;
    delete) options="$options -y --yes" ;;
    esac
    if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case "$command" in
    "") COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
    help) COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
    show | plan | delete)
        local IFS=$'\n'
        COMPREPLY=($(compgen -W "$(_zorvik_cli_items)" -- "$cur"))
        ;;
    esac
}

complete -F _zorvik_cli zorvik-cli
