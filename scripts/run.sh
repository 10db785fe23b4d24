#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it with the given arguments
# (a PDF to open, for example).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BUILD_TESTS=OFF
# JOBS bounds the build on a shared machine; all processors otherwise.
cmake --build build -j "${JOBS:-$(nproc)}"

# The conversion plugin built with the program, installed for this user when there is none:
# unpacked into a private staging folder beside the plugin folder (no modes restored), java
# made executable, then renamed into place.
archive=build/plugin/pdf-linux-x64_v1.0.0.zip
tools_dir="${XDG_DATA_HOME:-$HOME/.local/share}/TavrinPDF/tools"
if [ -f "$archive" ] && [ ! -e "$tools_dir/pdf_tool" ]; then
  mkdir -p "$tools_dir"
  staging=$(mktemp -d "$tools_dir/.pdf_tool-staging-XXXXXX")
  python3 - "$archive" "$staging/pdf_tool" <<'PY'
import os, sys, zipfile
archive, target = sys.argv[1:]
with zipfile.ZipFile(archive) as z:
    for info in z.infolist():
        path = os.path.realpath(os.path.join(target, info.filename))
        if not path.startswith(os.path.realpath(target) + os.sep):
            sys.exit("unsafe entry in plugin archive: " + info.filename)
    z.extractall(target)
PY
  chmod 0755 "$staging/pdf_tool/jdk-17_x64/bin/java"
  chmod 0700 "$staging/pdf_tool"
  if mv -T "$staging/pdf_tool" "$tools_dir/pdf_tool" 2>/dev/null; then
    echo "Installed the conversion plugin into $tools_dir/pdf_tool"
  fi
  rm -rf "$staging"
fi

# The program runs from a folder named after the product's bundle id, which the program takes
# from its folder's name: it names the desktop entry and the default-viewer association
# ("bin" would name an entry nobody installs). The program file is linked, the rest of bin/
# is reached through links.
app_dir=build/TavrinPDF
mkdir -p "$app_dir"
ln -f build/bin/TavrinPDF "$app_dir/TavrinPDF" 2>/dev/null || cp -f build/bin/TavrinPDF "$app_dir/TavrinPDF"
for entry in build/bin/*; do
  name=$(basename "$entry")
  [ "$name" = TavrinPDF ] || ln -sfn "../bin/$name" "$app_dir/$name"
done

exec "$app_dir/TavrinPDF" "$@"
