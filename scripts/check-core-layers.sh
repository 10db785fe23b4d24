#!/usr/bin/env bash
# Fails when a file of core/ includes a folder of core/ that is not below its own, or names a
# class of such a folder by a forward declaration ("class PdfPage;", also "friend class"): a
# declaration hides the dependency from the includes but ties the lower folder to the upper
# class all the same. The folders are layers, bottom to top (os and fz share one layer and
# include neither the other):
#   types, os fz, resources, undo, model, content, decoration, element, navigation, text,
#   annot, page, document, render, api
# An upward include may stay only while it is listed in core-layers.allow beside this script
# ("including/file.h included/file.h" a line, paths under core/; for a declaration the header
# that defines the class); an entry that no longer matches an include or a declaration fails
# too, so the list only shrinks. A class is a folder's when one of its headers defines it at
# the top level of the file (a "class Name" or "struct Name" line that opens its body). A folder of core/ the list above does
# not name fails as well: a new folder takes its place in the order first.
#
#   check-core-layers.sh [source-dir [allow-file]]
set -uo pipefail

top=$(cd "${1:-$(dirname "$0")/..}" && pwd) || exit 2
allow=${2:-$(dirname "$0")/core-layers.allow}
if [ ! -d "$top/core" ]; then
  echo "check-core-layers: no core/ folder under $top" >&2
  exit 2
fi
if [ ! -f "$allow" ]; then
  echo "check-core-layers: no allow list $allow" >&2
  exit 2
fi

layers=(types "os fz" resources undo model content decoration element navigation text annot page document render api)

work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
{
  rank=0
  for layer in "${layers[@]}"; do
    for folder in $layer; do printf '%s %d\n' "$folder" "$rank"; done
    rank=$((rank + 1))
  done
} > "$work/ranks"

status=0
# Folders the order does not know.
for dir in "$top"/core/*/; do
  folder=$(basename "$dir")
  if ! grep -q "^$folder " "$work/ranks"; then
    echo "check-core-layers: core/$folder/ has no place in the layer order (add it to this script)"
    status=1
  fi
done

# Every quoted include of a core folder: "file included", both relative to core/.
(cd "$top/core" && find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.inl' \) -print | sed 's|^\./||' | sort) > "$work/files"
while IFS= read -r file; do
  sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*|\1|p' "$top/core/$file" |
    while IFS= read -r inc; do
      case $inc in */*) printf '%s %s\n' "$file" "$inc" ;; esac
    done
done < "$work/files" > "$work/includes"

# Classes the headers define at the top level: "Name file".
(cd "$top/core" && grep -E '\.(h|hpp|inl)$' "$work/files" | tr '\n' '\0' | xargs -0 -r awk '
  match($0, /^(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*([ \t]+final)?[ \t]*[:{]/) {
    split($0, w, /[ \t:{]+/); print w[2] " " FILENAME
  }') > "$work/defined"
# Forward declarations of a class: at the top level of a file, or as a friend: "file Name".
(cd "$top/core" && tr '\n' '\0' < "$work/files" | xargs -0 -r awk '
  /^(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*;/ {
    split($0, w, /[ \t;]+/); print FILENAME " " w[2]
  }
  /^[ \t]*friend[ \t]+(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*;/ {
    sub(/^[ \t]+/, ""); split($0, w, /[ \t;]+/); print FILENAME " " w[3]
  }') > "$work/declared"
# A declaration points up when no folder at or below the file's defines the class: it becomes
# the pair "file header-that-defines-it", checked like an include.
awk -v ranks="$work/ranks" -v defined="$work/defined" '
  BEGIN {
    while ((getline line < ranks) > 0) { split(line, p, " "); rank[p[1]] = p[2] }
    while ((getline line < defined) > 0) { split(line, p, " "); where[p[1]] = where[p[1]] " " p[2] }
  }
  {
    split($1, a, "/")
    if (!(a[1] in rank) || !($2 in where)) next
    n = split(where[$2], files, " "); up = ""
    for (i = 1; i <= n; i++) {
      split(files[i], b, "/")
      if (!(b[1] in rank)) continue
      if (b[1] == a[1] || rank[b[1]] < rank[a[1]]) { up = ""; break }
      if (up == "") up = files[i]
    }
    if (up != "") print $1 " " up " " $2
  }
' "$work/declared" | sort -u > "$work/declared-upward"

awk -v ranks="$work/ranks" '
  BEGIN { while ((getline line < ranks) > 0) { split(line, p, " "); rank[p[1]] = p[2] } }
  {
    split($1, a, "/"); split($2, b, "/")
    if (!(a[1] in rank) || !(b[1] in rank) || a[1] == b[1]) next
    if (rank[b[1]] >= rank[a[1]]) print $1 " " $2
  }
' "$work/includes" | sort -u > "$work/upward-includes"
{ cat "$work/upward-includes"; awk '{ print $1 " " $2 }' "$work/declared-upward"; } | sort -u > "$work/upward"

grep -v '^[[:space:]]*\(#\|$\)' "$allow" | awk '{ print $1 " " $2 }' | sort -u > "$work/allowed"

comm -23 "$work/upward" "$work/allowed" > "$work/new"
comm -13 "$work/upward" "$work/allowed" > "$work/stale"
if [ -s "$work/new" ]; then
  if grep -qxFf "$work/new" "$work/upward-includes"; then
    echo "Includes that point up the layers of core/ (file: included):"
    grep -xFf "$work/new" "$work/upward-includes" | sed 's|^\([^ ]*\) |  core/\1: |'
  fi
  awk 'NR == FNR { wanted[$0] = 1; next } ($1 " " $2) in wanted' "$work/new" "$work/declared-upward" > "$work/new-declared"
  if [ -s "$work/new-declared" ]; then
    echo "Declarations that name a class of a higher folder of core/ (file: class, defined in):"
    awk '{ print "  core/" $1 ": " $3 " (" $2 ")" }' "$work/new-declared"
  fi
  status=1
fi
if [ -s "$work/stale" ]; then
  echo "Entries of $(basename "$allow") that no include needs any more (remove them):"
  sed 's|^|  |' "$work/stale"
  status=1
fi
if [ $status = 0 ]; then
  echo "check-core-layers: $(wc -l < "$work/files") files of core/ include only layers below them" \
       "($(wc -l < "$work/allowed") allowed exceptions)"
fi
exit $status
