#!/usr/bin/env bash
# The layer check on a small tree of its own: a tree whose includes all point down passes; an
# include of a higher folder fails and is named; an allowed one passes; an allow entry no include
# needs fails; a folder with no place in the order fails; includes outside quotes and of the own
# folder or of no folder are not judged. Forward declarations: a lower file that declares a class
# a higher folder defines fails and is named (a friend too) unless allowed; declarations of its
# own or lower classes, of classes no header defines and of nested classes pass.
#   check-core-layers-test.sh <check-core-layers.sh>
set -u
check=$1
tree=$(mktemp -d) || exit 1
trap 'rm -rf "$tree"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# Runs the check on the tree with the given allow list; the output goes to $tree/out.
run() {
  printf '%s' "$1" > "$tree/allow"
  "$check" "$tree" "$tree/allow" > "$tree/out" 2>&1
}

mkdir -p "$tree/core/types" "$tree/core/fz" "$tree/core/element" "$tree/core/page" "$tree/core/document"
echo '// a value' > "$tree/core/types/Value.h"
echo '#include "types/Value.h"' > "$tree/core/fz/FzThing.h"
printf '#include "types/Value.h"\n#include "fz/FzThing.h"\n#include "element/Own.h"\n#include <vector>\n#include "Bare.h"\n' \
  > "$tree/core/element/Element.h"
echo '// own' > "$tree/core/element/Own.h"
printf '#include "element/Element.h"\n  #  include "types/Value.h"\n' > "$tree/core/page/Page.cpp"
echo '#include "page/Page.h"' > "$tree/core/document/Document.cpp"
echo '// page' > "$tree/core/page/Page.h"

run "" || { fail "a tree whose includes point down fails"; cat "$tree/out"; }

# Upward: an element file that includes the page, through a spaced directive too.
printf '#include "types/Value.h"\n # include "page/Page.h" // why not\n' > "$tree/core/element/Element.cpp"
if run ""; then
  fail "an include of a higher folder passes"
fi
grep -q 'core/element/Element.cpp: page/Page.h' "$tree/out" || { fail "the upward include is not named"; cat "$tree/out"; }
run "element/Element.cpp page/Page.h"$'\n' || { fail "an allowed upward include fails"; cat "$tree/out"; }
# Comments and blank lines in the list are fine.
run "# why"$'\n\n'"element/Element.cpp page/Page.h"$'\n' || fail "comments in the allow list fail"

# Peers: os and fz share a layer and include neither the other.
mkdir -p "$tree/core/os"
echo '#include "fz/FzThing.h"' > "$tree/core/os/File.cpp"
if run "element/Element.cpp page/Page.h"$'\n'; then
  fail "os including fz passes"
fi
rm "$tree/core/os/File.cpp"

# Stale: the include went away, the entry stayed.
rm "$tree/core/element/Element.cpp"
if run "element/Element.cpp page/Page.h"$'\n'; then
  fail "an allow entry no include needs passes"
fi
grep -q 'element/Element.cpp page/Page.h' "$tree/out" || { fail "the stale entry is not named"; cat "$tree/out"; }

# A folder the order does not know.
mkdir -p "$tree/core/misc"
echo '// x' > "$tree/core/misc/X.h"
if run ""; then
  fail "an unknown folder passes"
fi
grep -q 'core/misc/' "$tree/out" || { fail "the unknown folder is not named"; cat "$tree/out"; }
rm -r "$tree/core/misc"
run "" || { fail "the clean tree fails at the end"; cat "$tree/out"; }

# Upward from the bottom: a value type that includes the document.
echo '#include "document/Document.h"' > "$tree/core/types/Bad.h"
echo '// doc' > "$tree/core/document/Document.h"
if run ""; then
  fail "a value type including the document passes"
fi

rm "$tree/core/types/Bad.h"
run "" || { fail "the clean tree fails before the declarations"; cat "$tree/out"; }

# Declarations: the page class is defined in page/, a value in types/, a nested class inside.
printf 'namespace x {\n\nclass Page final : public Base {\n    struct Row {};\n};\n\n}\n' > "$tree/core/page/Page.h"
printf '#pragma once\nnamespace x {\nstruct Value {\n};\n}\n' > "$tree/core/types/Value.h"
printf 'namespace x {\nclass Value;\nclass Unknown;\nclass Element {\n    class Row;\n};\n}\n' > "$tree/core/element/Decl.h"
run "" || { fail "declarations of lower, unknown or nested classes fail"; cat "$tree/out"; }
printf 'namespace x {\nclass Page;\n}\n' > "$tree/core/element/Upward.h"
if run ""; then
  fail "a lower file that declares a higher class passes"
fi
grep -q 'core/element/Upward.h: Page (page/Page.h)' "$tree/out" || { fail "the upward declaration is not named"; cat "$tree/out"; }
run "element/Upward.h page/Page.h"$'\n' || { fail "an allowed upward declaration fails"; cat "$tree/out"; }
# The page's own folder and the folders above it may declare it.
printf 'class Page;\n' > "$tree/core/document/Fwd.h"
mv "$tree/core/element/Upward.h" "$tree/core/page/Fwd.h"
run "" || { fail "a declaration at or above the defining folder fails"; cat "$tree/out"; }
if run "element/Upward.h page/Page.h"$'\n'; then
  fail "an allow entry for a declaration that went away passes"
fi
# A friend names the class as much as a declaration does.
printf 'namespace x {\nclass Element {\n    friend class Page;\n};\n}\n' > "$tree/core/element/Friend.h"
if run ""; then
  fail "a lower friend of a higher class passes"
fi
grep -q 'core/element/Friend.h: Page (page/Page.h)' "$tree/out" || { fail "the upward friend is not named"; cat "$tree/out"; }
rm "$tree/core/element/Friend.h"
run "" || { fail "the clean tree fails after the declarations"; cat "$tree/out"; }

if [ $failures -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "check-core-layers-test: all cases behave"
