#!/bin/sh
# Rebuilds optional-content.pdf from the hand-written source: qpdf fixes stream lengths and the
# cross-reference table and keeps the objects readable.
set -e
cd "$(dirname "$0")"
qpdf --object-streams=disable --qdf --no-original-object-ids optional-content.src optional-content.pdf 2>/dev/null || [ $? -eq 3 ]
qpdf --check optional-content.pdf >/dev/null
