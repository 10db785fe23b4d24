#!/usr/bin/python3
"""Writes the small TrueType fonts the vertical-form tests load (needs python3-fonttools).

Every font has 40 empty glyphs; the GSUB tables are packed by hand so that each coverage and
substitution format is the one a test asks for."""
import struct
import sys
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables.DefaultTable import DefaultTable

GLYPHS = 40


def u16(*values):
    return b"".join(struct.pack(">H", v & 0xFFFF) for v in values)


def with_children(head, children):
    """head: bytes with 16-bit offset placeholders at given positions relative to the table
    start; children are appended in order and their offsets patched in."""
    data, slots = head
    data = bytearray(data)
    for slot, child in zip(slots, children):
        struct.pack_into(">H", data, slot, len(data))
        data += child
    return bytes(data)


def coverage1(glyphs):
    return u16(1, len(glyphs), *glyphs)


def coverage2(ranges):
    out = u16(2, len(ranges))
    index = 0
    for start, end in ranges:
        out += u16(start, end, index)
        index += end - start + 1
    return out


def single1(coverage, delta):
    return with_children((u16(1, 0, delta), [2]), [coverage])


def single2(coverage, substitutes):
    return with_children((u16(2, 0, len(substitutes), *substitutes), [2]), [coverage])


def lookup(subtables):
    head = u16(1, 0, len(subtables)) + u16(*([0] * len(subtables)))
    return with_children((head, [6 + 2 * i for i in range(len(subtables))]), subtables)


def alternate1(coverage, alternates):
    """Alternate substitution (lookup type 3), format 1: one alternate set per covered glyph."""
    head = u16(1, 0, len(alternates)) + u16(*([0] * len(alternates)))
    sets = [u16(len(a), *a) for a in alternates]
    return with_children((head, [2] + [6 + 2 * i for i in range(len(alternates))]), [coverage] + sets)


def extension(lookup_type, subtable):
    """Extension substitution (lookup type 7), format 1, with a 32-bit offset."""
    return u16(1, lookup_type) + struct.pack(">I", 8) + subtable


def typed_lookup(lookup_type, subtables):
    head = u16(lookup_type, 0, len(subtables)) + u16(*([0] * len(subtables)))
    return with_children((head, [6 + 2 * i for i in range(len(subtables))]), subtables)


def lang_sys(features):
    return u16(0, 0xFFFF, len(features), *features)


def script(default, langs):
    """default: LangSys bytes or None; langs: list of (tag, LangSys bytes)."""
    head = u16(0, len(langs))
    slots, children = [], []
    if default is not None:
        slots.append(0)
        children.append(default)
    for i, (tag, ls) in enumerate(langs):
        head += tag.encode() + u16(0)
        slots.append(4 + 6 * i + 4)
        children.append(ls)
    return with_children((head, slots), children)


def tagged_list(records):
    head = u16(len(records))
    for tag, _ in records:
        head += tag.encode() + u16(0)
    return with_children((head, [2 + 6 * i + 4 for i in range(len(records))]), [r for _, r in records])


def feature(lookups):
    return u16(0, len(lookups), *lookups)


def gsub(scripts, features, lookups):
    script_list = tagged_list(scripts)
    feature_list = tagged_list([(t, feature(l)) for t, l in features])
    lookup_head = u16(len(lookups)) + u16(*([0] * len(lookups)))
    lookup_list = with_children((lookup_head, [2 + 2 * i for i in range(len(lookups))]), lookups)
    head = struct.pack(">I", 0x00010000) + u16(0, 0, 0)
    return with_children((head, [4, 6, 8]), [script_list, feature_list, lookup_list])


def build(path, family, gsub_data):
    names = [".notdef"] + ["g%d" % i for i in range(1, GLYPHS)]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x41 + i - 1: names[i] for i in range(1, 27)})
    glyph = TTGlyphPen(None).glyph()
    fb.setupGlyf({n: glyph for n in names})
    fb.setupHorizontalMetrics({n: (500, 0) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    if gsub_data is not None:
        table = DefaultTable("GSUB")
        table.data = gsub_data
        fb.font["GSUB"] = table
    fb.save(str(path))


def main(out_dir):
    out = Path(out_dir)
    # 'vert' (lookup 0) and 'vrt2' (lookups 1, 2 with two subtables each) in the kana default
    # language system.
    lookups = [
        lookup([single1(coverage1([3]), 10)]),
        lookup([single2(coverage2([(10, 12), (20, 21)]), [30, 31, 32, 33, 34]),
                single1(coverage1([5]), 0xFFFF)]),
        lookup([single2(coverage1([7]), [0]),
                single1(coverage1([3, 7, 8]), 2)]),
    ]
    build(out / "gsub_vrt2.ttf", "GsubVrt2",
          gsub([("kana", script(lang_sys([0, 1]), []))], [("vert", [0]), ("vrt2", [1, 2])], lookups))
    # Only 'vert', reached through the 'JAN ' language system of a kana script without default.
    build(out / "gsub_vert_jan.ttf", "GsubVertJan",
          gsub([("kana", script(None, [("JAN ", lang_sys([0]))]))], [("vert", [0])],
               [lookup([single1(coverage1([3]), 1)])]))
    # Vertical forms under 'hani' only: not used.
    build(out / "gsub_hani.ttf", "GsubHani",
          gsub([("hani", script(lang_sys([0]), []))], [("vert", [0])],
               [lookup([single1(coverage1([3]), 1)])]))
    # An alternate-substitution lookup (not a single substitution) and a single substitution
    # behind an extension lookup.
    build(out / "gsub_ext.ttf", "GsubExt",
          gsub([("kana", script(lang_sys([0]), []))], [("vert", [0, 1])],
               [typed_lookup(3, [alternate1(coverage1([3]), [[9]])]),
                typed_lookup(7, [extension(1, single1(coverage1([3, 6]), 4))])]))
    build(out / "gsub_none.ttf", "GsubNone", None)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
