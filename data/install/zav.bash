# bash completion of zav's commands, their options and their words.
_zav() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local commands="init find text replace-search replace analyse document file-times drives setup show repair report menu help"
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "$commands --help" -- "$cur"))
        return
    fi
    local command=${COMP_WORDS[1]}
    if [[ $cur == -* ]]; then
        local letters=""
        case $command in
            find) letters="-c -i -t -w -v" ;;
            text) letters="-c -t -w -v" ;;
            replace-search) letters="-i -v" ;;
            replace) letters="-a -v" ;;
            *) letters="-v" ;;
        esac
        COMPREPLY=($(compgen -W "$letters --" -- "$cur"))
        return
    fi
    case $command in
        document) COMPREPLY=($(compgen -W "lines block remove" -- "$cur")) ;;
        show) COMPREPLY=($(compgen -W "0 1 2 3 4 5 6 7 8" -- "$cur")) ;;
        report)
            if [ "$COMP_CWORD" -eq 2 ]; then
                COMPREPLY=($(compgen -W "search functions replace" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -W "- LPT1" -- "$cur"))
            fi ;;
        init|drives|setup|repair|menu|help) COMPREPLY=() ;;
        *) COMPREPLY=($(compgen -f -- "$cur")) ;;
    esac
}
complete -F _zav zav
