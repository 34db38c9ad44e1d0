# bash completion for specexport-cli                                   -*- shell-script -*-
#
# The lists below follow the program's own help (specexport-cli COMMAND --help); the tests compare
# them with it. Kept in functions, not variables: bash-completion sources this file inside a function.

_specexport_cli_subcommands()
{
    case $1 in
        '') echo sheets export preview pricebase estimate ;;
        pricebase) echo info rewrite to-price-list from-price-list ;;
        estimate) echo from-pricebase to-pricebase ;;
    esac
}

_specexport_cli_options()
{
    local common='--settings --first-row --price-level --data-type --include-resource --column --no-column --decimal-separator'
    # Every command takes these.
    local talk='--quiet --verbose --help'
    case $1 in
        sheets) echo $talk ;;
        export) echo --sheet --out $common --report --report-format $talk ;;
        preview) echo --sheet $common --rows $talk ;;
        'pricebase info') echo --decimal-separator $talk ;;
        'pricebase rewrite')
            echo --out --check-codes --sync-folders --tree-only --append --exclude-read --bulletin \
                --break-numbers --glue-captions --sort-chapters --sort-elements --sort-elements-broken \
                --prefix-groups --save-empty --structure-only --write-empty-attributes --write-empty-chapters \
                --exclude-write --machine-prefix --material-prefix --decimal-separator $talk ;;
        'pricebase to-price-list') echo --out --zone --base-to-current --prefix-groups --decimal-separator $talk ;;
        'pricebase from-price-list') echo --out-dir --convert-base-price --decimal-separator $talk ;;
        'estimate from-pricebase') echo --out --base-price-level --zone --work-kinds $talk ;;
        'estimate to-pricebase') echo --out-dir --type $talk ;;
    esac
}

# The options that take a value (the next word, or the text after "=").
_specexport_cli_takes_value()
{
    case $1 in
        --sheet | --out | --out-dir | --settings | --first-row | --price-level | --data-type | --column | \
            --no-column | --decimal-separator | --report | --report-format | --rows | --append | --exclude-read | \
            --bulletin | --exclude-write | --machine-prefix | --material-prefix | --zone | --work-kinds | --type)
            return 0 ;;
    esac
    return 1
}

# The fixed values of an option.
_specexport_cli_values()
{
    case $1 in
        --column | --no-column)
            echo Number Code Unit Count Price Caption Caption1 PriceZPM PZ OZP EM ZPM MAT TZ TZM ResCount Comment ;;
        --price-level) echo current 2001 1984 ;;
        --data-type) echo rates machines materials ;;
        --type) echo Machines Materials ERs Rows ESNs WorkerScale Cargo ;;
        --decimal-separator) echo , . ;;
        --report-format) echo csv csv-comma ;;
        --exclude-read | --exclude-write)
            echo Chapter Chapters WorkerList MechanicList MachineList MaterialList FactorList WorksList \
                NoteList ZoneList ResourceBulletin IndexAddOnTypes IndexAddOns MeasureUnits QvDocSignatures \
                FactorGroups RelativeFactors ;;
    esac
}

# A word as the shell will pass it, without running anything in it: quotes and backslashes removed,
# a leading ~/ made the home folder.
_specexport_cli_unquote()
{
    local word=$1
    case $word in
        \'*) word=${word#\'} word=${word%\'} ;;
        \"*) word=${word#\"} word=${word%\"} ;;
        *) word=${word//\\\\/$'\1'} word=${word//\\/} word=${word//$'\1'/\\} ;;
    esac
    [[ $word == '~/'* ]] && word=$HOME/${word#'~/'}
    printf '%s' "$word"
}

_specexport_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    local program=$1 command first=2
    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$(_specexport_cli_subcommands) --help --version" -- "$cur"))
        return
    fi
    command=${words[1]}
    case $command in
        pricebase | estimate)
            if ((cword == 2)); then
                COMPREPLY=($(compgen -W "$(_specexport_cli_subcommands "$command") --help" -- "$cur"))
                return
            fi
            command+=" ${words[2]}"
            first=3
            ;;
    esac

    case $prev in
        --sheet)
            # The sheets of the workbook named on the line: its first word that is no option or value.
            local i workbook='' skip=''
            for ((i = first; i < cword; i++)); do
                if [[ $skip ]]; then
                    skip=''
                elif [[ ${words[i]} == --*=* ]]; then
                    :
                elif [[ ${words[i]} == -* ]]; then
                    _specexport_cli_takes_value "${words[i]}" && skip=1
                else
                    workbook=${words[i]}
                    break
                fi
            done
            [[ $workbook ]] || return
            local typed name sheets=()
            typed=$(_specexport_cli_unquote "$cur")
            while IFS= read -r name; do
                [[ $name == "$typed"* ]] && sheets+=("$name")
            done < <("$program" sheets "$(_specexport_cli_unquote "$workbook")" 2>/dev/null)
            if [[ $cur == [\'\"]* ]]; then
                # Inside the user's quotes the names go as they are.
                COMPREPLY=("${sheets[@]}")
            else
                local IFS=$'\n'
                ((${#sheets[@]})) && COMPREPLY=($(printf '%q\n' "${sheets[@]}"))
            fi
            return
            ;;
        --column)
            if [[ $cur == *=* ]]; then
                # KIND=LETTER: readline replaces only what follows "=" when "=" breaks words.
                local letters="A B C D E F G H I J K L M N O P Q R S T U V W X Y Z"
                if [[ $COMP_WORDBREAKS == *=* ]]; then
                    COMPREPLY=($(compgen -W "$letters" -- "${cur#*=}"))
                else
                    COMPREPLY=($(compgen -P "${cur%%=*}=" -W "$letters" -- "${cur#*=}"))
                fi
            else
                COMPREPLY=($(compgen -S = -W "$(_specexport_cli_values "$prev")" -- "$cur"))
                compopt -o nospace
            fi
            return
            ;;
        --no-column | --price-level | --data-type | --type | --exclude-read | --exclude-write | --decimal-separator | \
            --report-format)
            COMPREPLY=($(compgen -W "$(_specexport_cli_values "$prev")" -- "$cur"))
            return
            ;;
        --out-dir)
            _filedir -d
            return
            ;;
        --out | --append | --bulletin | --work-kinds)
            _filedir xml
            return
            ;;
        --settings)
            _filedir ini
            return
            ;;
        --report)
            _filedir csv
            return
            ;;
        --first-row | --rows | --zone | --machine-prefix | --material-prefix)
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_specexport_cli_options "$command")" -- "$cur"))
        return
    fi
    case $command in
        sheets | export | preview) _filedir '@(xls|xlsx)' ;;
        pricebase\ * | estimate\ *) _filedir xml ;;
    esac
} &&
    complete -F _specexport_cli specexport-cli
