#!/usr/bin/env python3
"""Word centres of PDF pages as poppler finds them, in rotated page space.

Usage: word-centres.py FILE.pdf[:PAGES] ...   (PAGES: 1,2,14 or empty for all)
Prints "file page x y word" per word: x, y of the centre of the word's box, origin at the
lower left of the displayed (rotated) crop box, y up. pdftotext -bbox-layout gives the boxes in
the displayed page, origin top left, y down.
"""
import html
import os
import re
import subprocess
import sys

WORD = re.compile(r'<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">(.*)</word>')


def displayed_heights(path):
    out = subprocess.run(["pdfinfo", "-box", "-f", "1", "-l", "100000", path],
                         capture_output=True, text=True, check=True).stdout
    rot, crop = {}, {}
    for line in out.splitlines():
        m = re.match(r"Page\s+(\d+) rot:\s+(\d+)", line)
        if m:
            rot[int(m.group(1))] = int(m.group(2)) % 360
        m = re.match(r"Page\s+(\d+) CropBox:\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)", line)
        if m:
            crop[int(m.group(1))] = [float(v) for v in m.groups()[1:]]
    heights = {}
    for page, (x0, y0, x1, y1) in crop.items():
        heights[page] = abs(x1 - x0) if rot.get(page, 0) in (90, 270) else abs(y1 - y0)
    return heights


def main():
    print("# file page x y word: word centres from pdftotext -bbox-layout, rotated page space (y up)")
    for arg in sys.argv[1:]:
        path, _, pages = arg.partition(":")
        wanted = {int(p) for p in pages.split(",")} if pages else None
        heights = displayed_heights(path)
        out = subprocess.run(["pdftotext", "-bbox-layout", path, "-"],
                             capture_output=True, text=True, check=True).stdout
        page = 0
        for line in out.splitlines():
            if "<page " in line:
                page += 1
                continue
            m = WORD.search(line)
            if not m or (wanted and page not in wanted):
                continue
            x0, y0, x1, y1 = (float(v) for v in m.groups()[:4])
            word = html.unescape(m.group(5)).replace(" ", "_")
            cx = (x0 + x1) / 2
            cy = heights[page] - (y0 + y1) / 2
            print(f"{os.path.basename(path)} {page} {cx:.2f} {cy:.2f} {word}")


if __name__ == "__main__":
    main()
