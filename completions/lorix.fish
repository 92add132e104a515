# fish completion for lorix: the options, then the names of the executables lorix finds,
# those on PATH and those directly inside a GOPATH entry (GOPATH defaults to $HOME/go).

function __lorix_executables
    set -l prefix (commandline -ct)
    set -l gopath (string split : -- $GOPATH)
    set -q GOPATH[1]; and test -n "$GOPATH"; or set gopath $HOME/go
    for dir in $PATH $gopath
        test -n "$dir" -a -d "$dir"; or continue
        for file in $dir/$prefix*
            test -f $file -a -x $file; and string replace -r '.*/' '' -- $file
        end
    end
end

# Once the name is there, nothing more is completed.
function __lorix_wants_name
    set -l words (commandline -opc)
    set -e words[1]
    for w in $words
        test "$w" = --; and continue
        string match -q -- '-*' $w; or return 1
    end
    return 0
end

complete -c lorix -f
complete -c lorix -n __lorix_wants_name -s v -d 'Verbose error output'
complete -c lorix -n __lorix_wants_name -s r -d 'Skip local search (as the local file may be outdated)'
complete -c lorix -n __lorix_wants_name -s h -d 'Print the option listing'
complete -c lorix -n __lorix_wants_name -a '(__lorix_executables)' -d 'Go program'
