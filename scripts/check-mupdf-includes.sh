#!/bin/sh
# Fails when a source file outside the binding folder (core/fz, and its tests) includes a MuPDF
# header: the rest of the engine reaches MuPDF only through the Fz* classes.
top="${1:-$(dirname "$0")/..}"
cd "$top" || exit 1
leaks=$(find core base controls tools app platform tests fuzz \
          \( -path core/fz -o -path tests/core/fz \) -prune -o \
          -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' \) -print 2>/dev/null \
        | xargs -r grep -lE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]mupdf/' 2>/dev/null)
if [ -n "$leaks" ]; then
  echo "MuPDF headers included outside core/fz:"
  echo "$leaks"
  exit 1
fi
exit 0
