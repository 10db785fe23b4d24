#!/usr/bin/env python3
"""The Link annotations of a PDF as qpdf and poppler read them.

Usage: link-targets.py FILE.pdf
Prints one line per Link annotation, in the order of each page's Annots:
  PAGE NUMBER X0 Y0 X1 Y1 TARGET
PAGE is 0-based; NUMBER is the annotation's object number (0 for a direct one); the rectangle is in device space (origin at the top left of the crop box,
y down; unrotated pages only); TARGET is "goto N" (0-based page of the destination, named
destinations resolved through pdfinfo -dests), "uri TEXT", "action S" for another action, or
"none".
"""
import json
import re
import subprocess
import sys


def run(argv):
    return subprocess.run(argv, capture_output=True, text=True, check=False).stdout


def text_of(value):
    # qpdf's JSON 2 strings: "u:" text, "b:" hex bytes; names start with "/".
    if isinstance(value, str):
        if value.startswith("u:"):
            return value[2:]
        if value.startswith("b:"):
            return bytes.fromhex(value[2:]).decode("latin-1")
        if value.startswith("/"):
            return value[1:]
    return None


def main(path):
    data = json.loads(run(["qpdf", "--json=2", "--json-key=pages", "--json-key=qpdf", path]))
    objects = data["qpdf"][1]
    pages = [int(p["object"].split()[0]) for p in data["pages"]]
    index_of = {number: i for i, number in enumerate(pages)}
    named = {}
    for line in run(["pdfinfo", "-dests", path]).splitlines():
        m = re.match(r'\s*(\d+)\s+\[.*\]\s+"(.*)"$', line)
        if m:
            named[m.group(2)] = int(m.group(1)) - 1

    def resolve(value):
        if isinstance(value, str) and value.endswith(" R"):
            value = objects["obj:" + value]["value"]
        return value

    def target(dest):
        dest = resolve(dest)
        if isinstance(dest, list) and dest and isinstance(dest[0], str):
            return "goto %d" % index_of.get(int(dest[0].split()[0]), -1)
        name = text_of(dest)
        if name is not None and name in named:
            return "goto %d" % named[name]
        return "goto -1"

    for i, number in enumerate(pages):
        page = objects["obj:%d 0 R" % number]["value"]
        node = page
        while "/MediaBox" not in node and "/Parent" in node:
            node = resolve(node["/Parent"])
        box = resolve(page.get("/CropBox", node.get("/MediaBox")))
        if page.get("/Rotate", 0) % 360 != 0:
            sys.exit("rotated page %d" % i)
        x0, y0, x1, y1 = (float(resolve(v)) for v in box)
        annots = resolve(page.get("/Annots", []))
        for ref in annots:
            number = int(ref.split()[0]) if isinstance(ref, str) and ref.endswith(" R") else 0
            annot = resolve(ref)
            if not isinstance(annot, dict) or annot.get("/Subtype") != "/Link":
                continue
            r = [float(resolve(v)) for v in resolve(annot["/Rect"])]
            left, right = sorted((r[0], r[2]))
            bottom, top = sorted((r[1], r[3]))
            h = abs(y1 - y0)
            rect = (left - x0, h - (top - y0), right - x0, h - (bottom - y0))
            action = resolve(annot.get("/A"))
            if "/Dest" in annot:
                what = target(annot["/Dest"])
            elif isinstance(action, dict):
                kind = action.get("/S")
                if kind == "/GoTo":
                    what = target(action.get("/D"))
                elif kind == "/URI":
                    what = "uri " + (text_of(resolve(action.get("/URI"))) or "")
                else:
                    what = "action " + str(kind)[1:]
            else:
                what = "none"
            print("%d %d %.3f %.3f %.3f %.3f %s" % ((i, number) + rect + (what,)))


if __name__ == "__main__":
    main(sys.argv[1])
