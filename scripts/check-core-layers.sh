#!/usr/bin/env bash
# Fails when a file of core/ includes a folder of core/ that is not below its own. The folders
# are layers, bottom to top (os and fz share one layer and include neither the other):
#   types, os fz, resources, undo, model, content, decoration, element, navigation, text,
#   annot, page, document, render, api
# An upward include may stay only while it is listed in core-layers.allow beside this script
# ("including/file.h included/file.h" a line, paths under core/); an entry that no longer
# matches an include fails too, so the list only shrinks. A folder of core/ the list above does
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

awk -v ranks="$work/ranks" '
  BEGIN { while ((getline line < ranks) > 0) { split(line, p, " "); rank[p[1]] = p[2] } }
  {
    split($1, a, "/"); split($2, b, "/")
    if (!(a[1] in rank) || !(b[1] in rank) || a[1] == b[1]) next
    if (rank[b[1]] >= rank[a[1]]) print $1 " " $2
  }
' "$work/includes" | sort -u > "$work/upward"

grep -v '^[[:space:]]*\(#\|$\)' "$allow" | awk '{ print $1 " " $2 }' | sort -u > "$work/allowed"

comm -23 "$work/upward" "$work/allowed" > "$work/new"
comm -13 "$work/upward" "$work/allowed" > "$work/stale"
if [ -s "$work/new" ]; then
  echo "Includes that point up the layers of core/ (file: included):"
  sed 's|^\([^ ]*\) |  core/\1: |' "$work/new"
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
