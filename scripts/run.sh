#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BUILD_TESTS=OFF
cmake --build build -j "$(nproc)"

if [ ! -x build/bin/TavrinPDF ]; then
  echo "The program TavrinPDF is not built yet: only its libraries exist so far (build/bin/lib)."
  exit 0
fi
exec build/bin/TavrinPDF "$@"
