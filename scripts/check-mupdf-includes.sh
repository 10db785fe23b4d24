#!/usr/bin/env bash
# Fails when a C or C++ file outside the binding (core/fz, and its tests in tests/core/fz) pulls
# in a MuPDF header, directly or through the headers it includes: the rest of the engine reaches
# MuPDF only through the Fz* classes and the library types FzLibTypes.h declares. Files of
# core/types may not pull in anything of core/fz at all.
#
# What a file pulls in is what the compiler reports (-M) with the flags the build gives it, read
# from the build's compile_commands.json. A header, or a source the build does not compile (a
# target that is switched off), is preprocessed with the flags of a compiled C++ source of its
# own folder, else of one below it, else of the nearest folder above.
#
#   check-mupdf-includes.sh [source-dir [compile_commands.json [cache-dir]]]
#
# Without a database the script looks for one in build-test/ and build/ of the source dir.
# With a cache folder a file's result is kept with the list of what it pulled in, and reused
# while its command is the same and none of those files is newer; a failure is never kept.
# TAVRIN_JOBS sets how many files are preprocessed at once (default: the processor count).
set -uo pipefail

top=$(cd "${1:-$(dirname "$0")/..}" && pwd) || exit 2
db=${2:-}
cache=${3:-}
if [ -z "$db" ]; then
  for candidate in "$top/build-test/compile_commands.json" "$top/build/compile_commands.json"; do
    if [ -f "$candidate" ]; then
      db=$candidate
      break
    fi
  done
fi
if [ -z "$db" ] || [ ! -f "$db" ]; then
  echo "check-mupdf-includes: no compile_commands.json (configure a build first, or name one)" >&2
  exit 2
fi

folders=(core tools base controls app platform fuzz bench tests)
# bench/mupdf: MuPDF's own drawing loop, the yardstick the benchmarks set the engine against.
excluded=(core/fz tests/core/fz bench/mupdf)
extensions=(c cc cp cpp cxx c++ C h hh hp hpp hxx h++ H inl ipp tcc tpp)

work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
if [ -n "$cache" ]; then
  mkdir -p "$cache" && cache=$(cd "$cache" && pwd) || exit 2
fi

# One line per compiled file of the source tree: path relative to it, directory, command.
# CMake writes every entry as one "directory", "command" and "file" line each.
awk -v top="$top/" '
  function value(line) {
    sub(/^[^:]*:[ \t]*"/, "", line)
    sub(/",?[ \t\r]*$/, "", line)
    gsub(/\\\\/, "\001", line)
    gsub(/\\"/, "\"", line)
    gsub(/\001/, "\\", line)
    return line
  }
  /^[ \t]*"directory":/ { dir = value($0) }
  /^[ \t]*"command":/ { cmd = value($0) }
  /^[ \t]*"file":/ { file = value($0) }
  /^[ \t]*}/ {
    if (file != "" && cmd != "" && index(file, top) == 1)
      printf "%s\t%s\t%s\n", substr(file, length(top) + 1), dir, cmd
    dir = cmd = file = ""
  }
' "$db" > "$work/entries"
if [ ! -s "$work/entries" ]; then
  echo "check-mupdf-includes: $db lists no file under $top" >&2
  exit 2
fi
# Jobs: file to check, directory to run in, -x language (empty for a file's own entry), the
# source the command was written for, and the command; fields apart by US (0x1f), since a
# field may be empty. A file the database does not list takes the command of a C++ source of
# its folder, else of a folder below it, else of the nearest folder above (the first listed).
sep=$'\x1f'
(cd "$top" && {
  prune=()
  for e in "${excluded[@]}"; do prune+=(-path "$e" -o); done
  names=()
  for x in "${extensions[@]}"; do names+=(-name "*.$x" -o); done
  existing=()
  for f in "${folders[@]}"; do [ -d "$f" ] && existing+=("$f"); done
  [ ${#existing[@]} -gt 0 ] && find "${existing[@]}" \( "${prune[@]::${#prune[@]}-1}" \) -prune -o \
    -type f \( "${names[@]::${#names[@]}-1}" \) -print | sort
}) > "$work/files"
awk -F'\t' -v sep="$sep" -v top="$top" '
  function parent(path,   i) {
    i = match(path, /\/[^\/]*$/)
    return i ? substr(path, 1, i - 1) : "."
  }
  NR == FNR {
    own[$1] = $0
    if ($1 ~ /\.c$/)
      next
    if (first == "")
      first = $0
    d = parent($1)
    if (!(d in inDir))
      inDir[d] = $0
    for (a = parent(d); a != "."; a = parent(a))
      if (!(a in below))
        below[a] = $0
    next
  }
  {
    rel = $0
    sub(/^\.\//, "", rel)
    lang = ""
    if (rel in own) {
      entry = own[rel]
    } else {
      lang = rel ~ /\.c$/ ? "c" : "c++"
      entry = ""
      for (d = parent(rel); entry == "" && d != "."; d = parent(d)) {
        if (d in inDir)
          entry = inDir[d]
        else if (d in below)
          entry = below[d]
      }
      if (entry == "")
        entry = first
    }
    split(entry, e, "\t")
    printf "%s%s%s%s%s%s%s/%s%s%s\n", rel, sep, e[2], sep, lang, sep, top, e[1], sep, e[3]
  }
' "$work/entries" "$work/files" > "$work/jobs"

# Runs one job's compiler with -M, or with -H to show the chain, on a file (absolute path). The
# command is split into words as a shell would (xargs handles its quotes), without running it
# through one.
run_compiler() {
  local mode=$1 file=$2 dir=$3 lang=$4 src=$5 cmd=$6
  printf '%s\n' "$cmd" | xargs bash -c '
    mode=$1 file=$2 dir=$3 lang=$4 src=$5
    shift 5
    args=()
    skip=0
    for a in "$@"; do
      if [ $skip = 1 ]; then skip=0; continue; fi
      case $a in
        -o|-MF|-MT|-MQ) skip=1; continue ;;
        -c|-MD|-MMD) continue ;;
      esac
      [ "$a" = "$src" ] && continue
      args+=("$a")
    done
    [ -n "$lang" ] && args+=(-x "$lang")
    cd "$dir" || exit 1
    if [ "$mode" = deps ]; then
      exec "${args[@]}" -M -MG "$file"
    else
      exec "${args[@]}" -E -H -o /dev/null "$file" 2>&1 >/dev/null
    fi
  ' bash "$mode" "$file" "$dir" "$lang" "$src"
}

# The MuPDF headers as the compiler finds them, e.g. /usr/include/mupdf/.
first=$(grep -v -m 1 -E '^[^\t]*\.c\t' "$work/entries")
IFS=$'\t' read -r fsrc fdir fcmd <<< "$first"
printf '#include <mupdf/fitz.h>\n' > "$work/probe.cpp"
probe=$(run_compiler deps "$work/probe.cpp" "$fdir" c++ "$top/$fsrc" "$fcmd" 2>/dev/null | tr '\\\n' '  ')
mudir=
for word in $probe; do
  case $word in
    */mupdf/fitz.h) mudir=${word%fitz.h} ;;
  esac
done

# One file: LEAK when a MuPDF header is among what it pulls in, with the include chain that
# reaches the first one; TYPES when a file of core/types pulls in anything of core/fz (value
# types know nothing of the binding); FAIL when the compiler cannot preprocess it. What the
# file pulled in goes to the second argument, one path a line.
examine_job() {
  local rel dir lang src cmd deps word hit chain err="$work/err.$BASHPID"
  set -f
  IFS=$sep read -r rel dir lang src cmd <<< "$1"
  if ! deps=$(run_compiler deps "$top/$rel" "$dir" "$lang" "$src" "$cmd" 2> "$err"); then
    printf 'FAIL\t%s\t%s\n' "$rel" "$(grep -m 2 -i error "$err" | tr '\n' ' ')"
    return
  fi
  deps=$(printf '%s' "$deps" | tr '\\\n' '  ')
  for word in $deps; do
    case $word in
      *:) ;;
      *) printf '%s\n' "$word" ;;
    esac
  done > "$2"
  if [ "${rel#core/types/}" != "$rel" ]; then
    for word in $deps; do
      case $word in
        /*) ;;
        *) word=$dir/$word ;;
      esac
      word=$(realpath -m -- "$word")
      case $word in
        "$top"/core/fz/*) printf 'TYPES\t%s\t%s\n' "$rel" "${word#"$top"/}"; break ;;
      esac
    done
  fi
  hit=
  for word in $deps; do
    case $word in
      mupdf/*) hit=$word ;;
      "$mudir"*) [ -n "$mudir" ] && hit=$word ;;
    esac
    [ -n "$hit" ] && break
  done
  [ -z "$hit" ] && return
  chain=$(run_compiler tree "$top/$rel" "$dir" "$lang" "$src" "$cmd" | awk -v mu="${mudir:-/mupdf/}" -v top="$top/" '
    /^\.+ / {
      depth = index($0, " ") - 1
      path = substr($0, depth + 2)
      if (index(path, top) == 1)
        path = substr(path, length(top) + 1)
      stack[depth] = path
      if (index(path, mu) == 1 || path ~ /(^|\/)mupdf\//) {
        out = ""
        for (i = 1; i <= depth; ++i) out = out (i > 1 ? " -> " : "") stack[i]
        print out
        exit
      }
    }')
  printf 'LEAK\t%s\t%s\n' "$rel" "${chain:-$hit}"
}

# examine_job, or what it gave last time while that still holds.
check_job() {
  local rel dir key kept cached files newer result list
  IFS=$sep read -r rel dir _ <<< "$1"
  if [ -z "$cache" ]; then
    examine_job "$1" /dev/null
    return
  fi
  key=$cache/${rel//\//%}
  if [ -f "$key.result" ] && [ -s "$key.deps" ]; then
    { IFS= read -r kept; mapfile -t cached; } < "$key.result"
    if [ "$kept" = "$1" ]; then
      mapfile -t files < "$key.deps"
      if newer=$(cd "$dir" && find -H "${files[@]}" -prune -newer "$key.result" -print 2>/dev/null) &&
         [ -z "$newer" ]; then
        [ ${#cached[@]} -gt 0 ] && printf '%s\n' "${cached[@]}"
        return
      fi
    fi
  fi
  list=$key.deps.$BASHPID
  touch "$key.start"
  result=$(examine_job "$1" "$list")
  [ -n "$result" ] && printf '%s\n' "$result"
  case $result in
    FAIL*|*$'\n'FAIL*) rm -f "$key.result" "$list" "$key.start" ;;
    *)
      mv "$list" "$key.deps"
      { printf '%s\n' "$1"; [ -n "$result" ] && printf '%s\n' "$result"; } > "$key.result.$BASHPID"
      # Anything changed while the compiler read it is newer than the result.
      touch -r "$key.start" "$key.result.$BASHPID"
      mv "$key.result.$BASHPID" "$key.result"
      rm -f "$key.start"
      ;;
  esac
}
export -f check_job examine_job run_compiler
export work top mudir sep cache

jobs=${TAVRIN_JOBS:-$(nproc 2>/dev/null || echo 2)}
tr '\n' '\0' < "$work/jobs" | xargs -0 -r -n 1 -P "$jobs" bash -c 'check_job "$1"' bash > "$work/results"

checked=$(wc -l < "$work/jobs")
if [ -s "$work/results" ]; then
  if grep -q '^LEAK' "$work/results"; then
    echo "MuPDF headers reached outside core/fz (file: include chain):"
    grep '^LEAK' "$work/results" | sort | while IFS=$'\t' read -r _ rel chain; do
      echo "  $rel: $chain"
    done
  fi
  if grep -q '^TYPES' "$work/results"; then
    echo "Value types that pull in the binding (file: first core/fz header):"
    grep '^TYPES' "$work/results" | sort | while IFS=$'\t' read -r _ rel header; do
      echo "  $rel: $header"
    done
  fi
  if grep -q '^FAIL' "$work/results"; then
    echo "Files the compiler could not preprocess (not checked):"
    grep '^FAIL' "$work/results" | sort | while IFS=$'\t' read -r _ rel err; do
      echo "  $rel: $err"
    done
  fi
  exit 1
fi
echo "check-mupdf-includes: none of $checked files outside core/fz reaches a MuPDF header"
exit 0
