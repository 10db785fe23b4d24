#!/bin/sh
# Fails when the library defines a dynamic symbol outside the FOLVANE_ interface.
lib="$1"
[ -f "$lib" ] || { echo "missing library: $lib"; exit 1; }
syms=$(nm -D --defined-only "$lib" | awk '{print $NF}')
echo "$syms" | grep -q '^FOLVANE_' || { echo "no FOLVANE_ symbol exported"; exit 1; }
bad=$(echo "$syms" | grep -v '^FOLVANE_' | grep -v '^$')
if [ -n "$bad" ]; then
  echo "symbols outside the interface:"; echo "$bad" | head -20
  exit 1
fi
exit 0
