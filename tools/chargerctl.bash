# bash completion for chargerctl: commands, options, directories for --root,
# --into and the folders of capture, record, replay, compare, report and check,
# files for plot and the output options, the levels of check --fail-on, and
# scene names: for get, watch and record (after its DIR) the scenes that have a
# read route, for set the scenes that have a write family. The names come from
# the scene table of the chargerctl being
# completed ('chargerctl scenes').

# Scene names of 'chargerctl scenes' whose READ (readable) or WRITE
# (writable) column is not "none".
_chargerctl_scenes() {
    local program=$1 which=$2
    [[ $program == "~"* ]] && program=$HOME${program#"~"}
    "$program" scenes 2>/dev/null | awk -v which="$which" '
        NR > 1 && which == "readable" && $4 != "none" { print $3 }
        NR > 1 && which == "writable" && $NF != "none" { print $3 }'
}

_chargerctl() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local before=${COMP_WORDS[COMP_CWORD - 2]}
    COMPREPLY=()

    # bash splits "--root=DIR" at the '=': the value follows a word "=", and
    # is the word "=" itself while it is still empty.
    local option=$prev
    if [[ $cur == "=" ]]; then
        cur="" prev="="
    else
        [[ $prev == "=" ]] && option=$before
    fi
    if [[ $cur == --root=* ]]; then  # when COMP_WORDBREAKS holds no '='
        COMPREPLY=($(compgen -d -P --root= -- "${cur#--root=}"))
        return
    fi
    if [[ $prev == "=" || $cur != -* ]]; then
        case $option in
            --root | --into)
                COMPREPLY=($(compgen -d -- "$cur"))
                return
                ;;
            --svg | --output | -o)
                COMPREPLY=($(compgen -f -- "$cur"))
                return
                ;;
            --interval | --count | --duration | --max-size | --speed | --domain)
                return
                ;;
            --fail-on)
                COMPREPLY=($(compgen -W "info warning error never" -- "$cur"))
                return
                ;;
        esac
    fi

    # The command and how many operands follow it before the word completed.
    local command="" operands=0 ended=0 i word
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((!ended)); then
            case $word in
                --root | --interval | --count | --svg | --output | -o | --duration | --max-size | \
                    --into | --speed | --domain | --fail-on)
                    [[ ${COMP_WORDS[i + 1]} == "=" ]] && ((i++))
                    ((i++))
                    continue
                    ;;
                --)
                    ended=1
                    continue
                    ;;
                -?*) continue ;;
            esac
        fi
        if [[ -z $command ]]; then
            command=$word
        else
            ((operands++))
        fi
    done

    if ((!ended)) && [[ $cur == -* ]]; then
        local options="--help --help-all --version"
        case $command in
            "" | get | set | dump | status | watch | check | capture | record)
                options+=" --root --verbose --soh-service"
                ;;
        esac
        case $command in
            get | dump | status | scenes | compare) options+=" --json --compact" ;;
            nodes) options+=" --json --compact --sepolicy --domain --init-rc --root" ;;
            watch) options+=" --json --compact --csv --interval --count --svg" ;;
            check) options+=" --json --compact --fail-on" ;;
            record) options+=" --interval --count --duration --max-size" ;;
            replay) options+=" --into --speed --loop" ;;
            plot | report) options+=" --output" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    case $command in
        "")
            COMPREPLY=($(compgen -W "get set dump status watch check capture record replay compare \
                report scenes nodes plot" -- "$cur"))
            ;;
        get | watch)
            COMPREPLY=($(compgen -W "$(_chargerctl_scenes "${COMP_WORDS[0]}" readable)" -- "$cur"))
            ;;
        plot)
            ((operands == 0)) && COMPREPLY=($(compgen -f -- "$cur"))
            ;;
        capture | replay | check)
            ((operands == 0)) && COMPREPLY=($(compgen -d -- "$cur"))
            ;;
        record)
            if ((operands == 0)); then
                COMPREPLY=($(compgen -d -- "$cur"))
            else
                COMPREPLY=($(compgen -W "$(_chargerctl_scenes "${COMP_WORDS[0]}" readable)" \
                    -- "$cur"))
            fi
            ;;
        compare | report)
            COMPREPLY=($(compgen -d -- "$cur"))
            ;;
        set)
            if ((operands == 0)); then
                COMPREPLY=($(compgen -W "$(_chargerctl_scenes "${COMP_WORDS[0]}" writable)" \
                    -- "$cur"))
            fi
            ;;
    esac
}

complete -F _chargerctl chargerctl
