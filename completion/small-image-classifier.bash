# Bash completion for the programs of the small image classifier: their
# options, and for an option that takes a file the files of the right kind.
# Installed once under each program's name, so that bash-completion finds it
# for whichever program is completed first; every copy registers them all.

# Prints the options of a program, one a line: the option, and for an option
# that takes a value the kind of value (list: a label list; file: any file;
# html: an HTML page; folder; size: a picture side; set: a feature set;
# number: nothing offered).
_small_image_classifier_options() {
  case $1 in
    classify)
      printf '%s\n' '-h' '--help' '-d list' '--data_set list' '-m file' '--model file' \
        '-l list' '--predicted_labels list' '-t' '--train' '-p' '--predict' '-c number' \
        '--cost number' '--folds number' '--search_cost' '--balance_classes' '--threads number' \
        '--feature_set set'
      ;;
    classify-mpi)
      printf '%s\n' '-h' '--help' '-d list' '--data_set list' '-m file' '--model file' \
        '-l list' '--predicted_labels list' '-t' '--train' '-p' '--predict' '-c number' \
        '--cost number' '--balance_classes' '--feature_set set'
      ;;
    evaluate)
      printf '%s\n' '-h' '--help' '-g list' '--gt_labels list' '-p list' '--predicted_labels list'
      ;;
    features)
      printf '%s\n' '-h' '--help' '-d list' '--data_set list' '-o file' '--output file' \
        '--feature_set set'
      ;;
    report)
      printf '%s\n' '-h' '--help' '-g list' '--gt_labels list' '-p list' \
        '--predicted_labels list' '-o html' '--output html' '-n list' '--names list' \
        '-s list' '--sources list'
      ;;
    prepare)
      printf '%s\n' '-h' '--help' '-i folder' '--images folder' '-o folder' '--output folder' \
        '-s size' '--size size' '--test_share number'
      ;;
  esac
}

# Sets COMPREPLY to the values of the given kind that begin with $2, each with
# $3 in front (the "--option=" of a word that holds both).
_small_image_classifier_values() {
  local kind=$1 typed=$2 prefix=$3 pattern=''
  case $kind in
    list) pattern='*.txt' ;;
    html) pattern='*.@(html|htm)' ;;
  esac
  COMPREPLY=()
  case $kind in
    size) mapfile -t COMPREPLY < <(compgen -W "$(seq 16 32)" -- "$typed") ;;
    set) mapfile -t COMPREPLY < <(compgen -W 'classic extended' -- "$typed") ;;
    number) ;;
    folder) mapfile -t COMPREPLY < <(compgen -d -- "$typed") ;;
    *)
      if [[ -n $pattern ]]; then
        # Folders to go down into, and the files of the kind; any file when
        # none is of the kind.
        mapfile -t COMPREPLY < <(
          shopt -s extglob
          compgen -d -- "$typed"
          compgen -f -X "!$pattern" -- "$typed" | while IFS= read -r name; do
            [[ -d $name ]] || printf '%s\n' "$name"
          done
        )
      fi
      if [[ ${#COMPREPLY[@]} -eq 0 ]]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$typed")
      fi
      ;;
  esac
  if [[ $kind != size && $kind != number && $kind != set ]]; then
    # Quoting of odd names, a slash after folders; only inside a completion.
    compopt -o filenames 2>/dev/null
  fi
  if [[ -n $prefix ]]; then
    COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
  fi
  return 0
}

# The completion function: $1 is the program, COMP_WORDS and COMP_CWORD the
# command line as bash splits it (with "=" a word of its own unless removed
# from COMP_WORDBREAKS).
_small_image_classifier() {
  local program=${1##*/}
  local current=${COMP_WORDS[COMP_CWORD]}
  local option='' typed='' prefix=''
  if [[ $current == -*=* ]]; then
    option=${current%%=*} typed=${current#*=} prefix="$option="
  elif [[ $current == = && $COMP_CWORD -gt 1 ]]; then
    option=${COMP_WORDS[COMP_CWORD - 1]}
  elif [[ $COMP_CWORD -gt 2 && ${COMP_WORDS[COMP_CWORD - 1]} == = ]]; then
    option=${COMP_WORDS[COMP_CWORD - 2]} typed=$current
  elif [[ $COMP_CWORD -gt 1 ]]; then
    option=${COMP_WORDS[COMP_CWORD - 1]} typed=$current
  fi

  local table name kind
  table=$(_small_image_classifier_options "$program")
  if [[ -n $option ]]; then
    while read -r name kind; do
      if [[ $name == "$option" && -n $kind ]]; then
        _small_image_classifier_values "$kind" "$typed" "$prefix"
        return 0
      fi
    done <<<"$table"
  fi
  # Only options come before the first plain argument, and the programs take
  # no plain argument that counts.
  local names
  names=$(cut -d ' ' -f 1 <<<"$table")
  mapfile -t COMPREPLY < <(compgen -W "$names" -- "$current")
  return 0
}

complete -F _small_image_classifier classify classify-mpi evaluate features report prepare
