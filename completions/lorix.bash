# bash completion for lorix: the options, then the names of the executables lorix finds,
# those on PATH and those directly inside a GOPATH entry (GOPATH defaults to $HOME/go).

# Prints the names of the executables starting with $1, one per line.
_lorix_executables() {
  local prefix=$1 dir file
  local -a dirs gopath
  local -A seen=()
  IFS=: read -r -a dirs <<<"$PATH"
  IFS=: read -r -a gopath <<<"${GOPATH:-$HOME/go}"
  for dir in "${dirs[@]}" "${gopath[@]}"; do
    [[ -n $dir && -d $dir ]] || continue
    for file in "$dir/$prefix"*; do
      [[ -f $file && -x $file && -z ${seen[${file##*/}]-} ]] || continue
      seen[${file##*/}]=1
      printf '%s\n' "${file##*/}"
    done
  done
}

_lorix() {
  local cur=${COMP_WORDS[COMP_CWORD]} i options=1
  COMPREPLY=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --) options=0 ;;
      -*) ((options)) || return 0 ;;
      *) return 0 ;;  # the one name is already there
    esac
  done
  if ((options)) && [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-v -r -h --' -- "$cur")
  elif [[ $cur == */* ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  else
    mapfile -t COMPREPLY < <(_lorix_executables "$cur")
  fi
}

complete -F _lorix lorix
