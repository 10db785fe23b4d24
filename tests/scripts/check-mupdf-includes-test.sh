#!/usr/bin/env bash
# The layering check on a small tree of its own: a header that reaches MuPDF through a binding
# header is found, with the sources that include it; a value type that includes the binding is
# found; a file the compiler cannot read fails the check; the clean tree passes; a kept result
# is not reused once a file it pulled in has changed.
#   check-mupdf-includes-test.sh <check-mupdf-includes.py> <c++ compiler>
set -u
check=$1
cxx=${2:-c++}
tree=$(mktemp -d) || exit 1
trap 'rm -rf "$tree"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

mkdir -p "$tree/core/fz" "$tree/core/types" "$tree/core/page" "$tree/tests/core/fz"
cat > "$tree/core/fz/FzWithLibrary.h" <<'X'
#include <mupdf/fitz.h>
X
echo '// declares, includes nothing' > "$tree/core/fz/FzDeclared.h"
echo '#include "fz/FzWithLibrary.h"' > "$tree/core/page/Leaky.h"
echo '#include "fz/FzDeclared.h"' > "$tree/core/page/Clean.h"
echo '#include "page/Leaky.h"' > "$tree/core/page/Leaky.cpp"
echo '#include "page/Clean.h"' > "$tree/core/page/Clean.cpp"
echo '#include "fz/FzDeclared.h"' > "$tree/core/types/Value.h"
echo '#include "fz/FzWithLibrary.h"' > "$tree/tests/core/fz/BindingTest.cpp"
# As CMake writes them: a define with quotes, an argument with a space.
entry() {
  cat <<X
{
  "directory": "$tree",
  "command": "$cxx -I$tree/core -DQUOTED=\\\\\"a\\\\\" \"-DSPACED=a b\" -o x.o -c $tree/$1",
  "file": "$tree/$1"
}
X
}
{
  echo '['
  entry core/page/Leaky.cpp
  echo ','
  entry core/page/Clean.cpp
  echo ','
  entry tests/core/fz/BindingTest.cpp
  echo ']'
} > "$tree/compile_commands.json"

out=$("$check" "$tree" "$tree/compile_commands.json" 2>&1)
status=$?
[ $status -eq 1 ] || fail "a leaking tree gives status $status, not 1"
for expected in "core/page/Leaky.h: core/fz/FzWithLibrary.h -> " \
                "core/page/Leaky.cpp: core/page/Leaky.h -> core/fz/FzWithLibrary.h -> " \
                "core/types/Value.h: core/fz/FzDeclared.h"; do
  case $out in
    *"$expected"*) ;;
    *) fail "the report lacks '$expected': $out" ;;
  esac
done
for clean in core/page/Clean core/fz/ tests/core/fz/; do
  case $out in
    *"  $clean"*) fail "the report names $clean" ;;
  esac
done
cache=$tree/cache
[ "$("$check" "$tree" "$tree/compile_commands.json" "$cache" 2>&1)" = "$out" ] ||
  fail "the first run with a cache reports otherwise"

# A file the compiler cannot read is no pass.
rm "$tree/core/types/Value.h"
echo '#include "page/Clean.h"' > "$tree/core/page/Leaky.h"
echo '#error unreadable' > "$tree/core/page/Broken.h"
out=$("$check" "$tree" "$tree/compile_commands.json" 2>&1)
status=$?
[ $status -eq 1 ] || fail "an unreadable file gives status $status, not 1"
case $out in
  *"core/page/Broken.h"*) ;;
  *) fail "the report does not name the unreadable file: $out" ;;
esac

rm "$tree/core/page/Broken.h"
out=$("$check" "$tree" "$tree/compile_commands.json" 2>&1)
status=$?
[ $status -eq 0 ] || fail "the clean tree gives status $status: $out"
out=$("$check" "$tree" "$tree/compile_commands.json" "$cache" 2>&1)
status=$?
[ $status -eq 0 ] || fail "the clean tree gives status $status with the cache: $out"
echo '#include "fz/FzWithLibrary.h"' > "$tree/core/page/Clean.h"
out=$("$check" "$tree" "$tree/compile_commands.json" "$cache" 2>&1)
case $out in
  *"core/page/Clean.cpp: core/page/Clean.h -> "*) ;;
  *) fail "a kept result hides the new leak: $out" ;;
esac

"$check" "$tree" "$tree/missing.json" > /dev/null 2>&1
status=$?
[ $status -eq 2 ] || fail "a missing database gives status $status, not 2"

[ $failures -eq 0 ] && echo "passed"
exit $((failures != 0))
