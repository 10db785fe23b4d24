#!/usr/bin/env python3
"""Draws the skins' pictures as SVG and renders them to PNG with rsvg-convert.

Every picture is a small SVG drawing made here from a few shapes on a 24-unit
grid, in the two skins' colours. Small icons also get an @2x file, which Qt picks
on high-density screens. Run from res/: python3 tools/make-icons.py
(needs rsvg-convert from librsvg2-bin).
"""
import os
import struct
import subprocess
import tempfile

SKINS = {
    "light": {"c": "#3D3F45", "m": "#8A8D96", "a": "#3E6BF4", "bg": "#FFFFFF", "soft": "#E8EDFD",
              "line": "#DEDFE0", "ok": "#20A464", "bad": "#E5484D", "dis": "#C4C6CC"},
    "dark": {"c": "#D8DADF", "m": "#8F929B", "a": "#6E8FFF", "bg": "#28292E", "soft": "#2F3546",
             "line": "#3A3B41", "ok": "#3CC480", "bad": "#F0666A", "dis": "#55575E"},
}

# --- line glyphs on a 24 grid; {c} main colour, {a} accent, {m} muted ---------
G = {
    "doc": '<path d="M6 3h8l4 4v14H6z"/><path d="M14 3v4h4"/>',
    "doc_lines": '<path d="M6 3h8l4 4v14H6z"/><path d="M14 3v4h4"/><path d="M9 12h6M9 15h6M9 18h4"/>',
    "folder": '<path d="M3 6h6l2 2h10v11H3z"/>',
    "folder_open": '<path d="M3 6h6l2 2h8v3"/><path d="M3 19l3-8h16l-3 8z"/><path d="M3 6v13"/>',
    "gear": '<circle cx="12" cy="12" r="3"/><path d="M12 3v3M12 18v3M3 12h3M18 12h3M5.6 5.6l2.1 2.1M16.3 16.3l2.1 2.1M5.6 18.4l2.1-2.1M16.3 7.7l2.1-2.1"/>',
    "skin": '<circle cx="12" cy="12" r="8"/><path d="M12 4a8 8 0 0 1 0 16z" fill="{c}"/>',
    "link": '<path d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1"/><path d="M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1"/>',
    "star": '<path d="M12 3l2.7 5.6 6.1.9-4.4 4.3 1 6.1L12 17l-5.4 2.9 1-6.1-4.4-4.3 6.1-.9z"/>',
    "book": '<path d="M4 5h6a2 2 0 0 1 2 2v13a2 2 0 0 0-2-2H4z"/><path d="M20 5h-6a2 2 0 0 0-2 2v13a2 2 0 0 1 2-2h6z"/>',
    "question": '<circle cx="12" cy="12" r="9"/><path d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.7"/><path d="M12 17h.01"/>',
    "chat": '<path d="M4 5h16v11H9l-5 4z"/><path d="M8 10h8M8 13h5"/>',
    "headset": '<path d="M5 14v-2a7 7 0 0 1 14 0v2"/><path d="M5 14h3v5H5zM16 14h3v5h-3z"/>',
    "refresh": '<path d="M19 12a7 7 0 1 1-2-5"/><path d="M19 4v4h-4"/>',
    "info": '<circle cx="12" cy="12" r="9"/><path d="M12 11v6M12 7.5h.01"/>',
    "clock": '<circle cx="12" cy="12" r="9"/><path d="M12 7v5l3 2"/>',
    "plus_doc": '<path d="M6 3h8l4 4v14H6z"/><path d="M14 3v4h4"/><path d="M12 11v6M9 14h6"/>',
    "save": '<path d="M5 4h11l3 3v13H5z"/><path d="M8 4v5h7V4"/><path d="M8 20v-6h8v6"/>',
    "save_as": '<path d="M5 4h11l3 3v6"/><path d="M5 4v16h7"/><path d="M8 4v5h7V4"/><path d="M15 20l1-3 4-4 2 2-4 4z"/>',
    "export": '<path d="M6 3h8l4 4v5"/><path d="M6 3v18h7"/><path d="M15 18h7M19 15l3 3-3 3"/>',
    "image": '<rect x="3" y="5" width="18" height="14" rx="2"/><circle cx="9" cy="10" r="1.5"/><path d="M4 18l5-5 4 4 3-3 4 4"/>',
    "location": '<path d="M12 21s-6-5.5-6-10a6 6 0 0 1 12 0c0 4.5-6 10-6 10z"/><circle cx="12" cy="11" r="2"/>',
    "print": '<path d="M7 8V3h10v5"/><rect x="3" y="8" width="18" height="8" rx="1"/><path d="M7 13h10v8H7z"/>',
    "pin": '<path d="M9 3h6l-1 6 3 3H7l3-3z"/><path d="M12 12v9"/>',
    "unpin": '<path d="M9 3h6l-1 6 3 3H7l3-3z"/><path d="M12 12v9"/><path d="M4 4l16 16"/>',
    "rename": '<path d="M4 20h4l10-10-4-4L4 16z"/><path d="M13 7l4 4"/>',
    "trash": '<path d="M4 7h16"/><path d="M9 7V4h6v3"/><path d="M6 7l1 13h10l1-13"/><path d="M10 11v6M14 11v6"/>',
    "list": '<path d="M8 6h12M8 12h12M8 18h12"/><path d="M4 6h.01M4 12h.01M4 18h.01"/>',
    "grid": '<rect x="4" y="4" width="7" height="7" rx="1"/><rect x="13" y="4" width="7" height="7" rx="1"/><rect x="4" y="13" width="7" height="7" rx="1"/><rect x="13" y="13" width="7" height="7" rx="1"/>',
    "broom": '<path d="M4 20l7-7"/><path d="M11 13l3-3 4 4-3 3z"/><path d="M14 10l5-5"/>',
    "eye_off": '<path d="M3 12s3.5-6 9-6 9 6 9 6-3.5 6-9 6-9-6-9-6z"/><circle cx="12" cy="12" r="2.5"/><path d="M4 4l16 16"/>',
    "more": '<path d="M6 12h.01M12 12h.01M18 12h.01"/>',
    "triangle": '<path d="M8 10l4 4 4-4"/>',
    "lock": '<rect x="5" y="11" width="14" height="9" rx="2"/><path d="M8 11V8a4 4 0 0 1 8 0v3"/>',
    "unlock": '<rect x="5" y="11" width="14" height="9" rx="2"/><path d="M8 11V8a4 4 0 0 1 7.7-1.5"/>',
    "portrait": '<rect x="7" y="4" width="10" height="16" rx="1.5"/>',
    "landscape": '<rect x="4" y="7" width="16" height="10" rx="1.5"/>',
    "min": '<path d="M6 12h12"/>',
    "max": '<rect x="6" y="6" width="12" height="12" rx="1"/>',
    "restore": '<rect x="5" y="9" width="10" height="10" rx="1"/><path d="M9 9V5h10v10h-4"/>',
    "close": '<path d="M6 6l12 12M18 6L6 18"/>',
    "menu": '<path d="M5 7h14M5 12h14M5 17h14"/>',
    "message": '<path d="M6 16V11a6 6 0 0 1 12 0v5l2 2H4z"/><path d="M10 20h4"/>',
    "check": '<path d="M6 12l4 4 8-8"/>',
    "arrow_down": '<path d="M7 10l5 5 5-5"/>',
    "arrow_up": '<path d="M7 14l5-5 5 5"/>',
    "arrow_left": '<path d="M14 7l-5 5 5 5"/>',
    "arrow_right": '<path d="M10 7l5 5-5 5"/>',
    "x_small": '<path d="M8 8l8 8M16 8l-8 8"/>',
    "dots3": '<path d="M8 12h.01M12 12h.01M16 12h.01"/>',
    "merge": '<path d="M4 5h6v14H4zM14 5h6v14h-6z"/><path d="M10 12h4"/>',
    "split": '<path d="M6 3h12v7H6zM6 14h12v7H6z"/>',
    "compress": '<path d="M6 3h8l4 4v14H6z"/><path d="M12 8v4M10 10l2 2 2-2M12 18v-4M10 16l2-2 2 2"/>',
    "organize": '<rect x="4" y="4" width="7" height="9" rx="1"/><rect x="13" y="4" width="7" height="9" rx="1"/><path d="M4 17h16M4 20h10"/>',
    "batch": '<path d="M8 3h8l3 3v11H8z"/><path d="M5 6v15h11"/>',
    "edit_doc": '<path d="M6 3h8l4 4v5"/><path d="M6 3v18h6"/><path d="M14 21l1-3 5-5 2 2-5 5z"/>',
    "view": '<path d="M3 12s3.5-6 9-6 9 6 9 6-3.5 6-9 6-9-6-9-6z"/><circle cx="12" cy="12" r="2.5"/>',
    "home": '<path d="M4 11l8-7 8 7"/><path d="M6 10v10h12V10"/>',
    "word": '<path d="M6 3h8l4 4v14H6z"/><path d="M14 3v4h4"/><path d="M8.5 11l1.5 6 2-5 2 5 1.5-6"/>',
    "excel": '<path d="M6 3h8l4 4v14H6z"/><path d="M14 3v4h4"/><path d="M9 11l6 6M15 11l-6 6"/>',
    "ppt": '<path d="M6 3h8l4 4v14H6z"/><path d="M14 3v4h4"/><path d="M10 17v-6h2.5a2 2 0 0 1 0 4H10"/>',
    "pdf": '<path d="M6 3h8l4 4v14H6z"/><path d="M14 3v4h4"/><path d="M9 17v-5h1.5a1.5 1.5 0 0 1 0 3H9"/><path d="M14 12v5"/>',
    "office": '<rect x="4" y="4" width="9" height="16" rx="1"/><path d="M13 8h7v12h-7"/><path d="M7 9h3M7 12h3M7 15h3"/>',
    "success": '<circle cx="12" cy="12" r="9"/><path d="M8 12l3 3 5-6"/>',
    "failed": '<circle cx="12" cy="12" r="9"/><path d="M9 9l6 6M15 9l-6 6"/>',
    "browse": '<path d="M3 6h6l2 2h10v11H3z"/><path d="M8 14h.01M12 14h.01M16 14h.01"/>',
    "search": '<circle cx="11" cy="11" r="6"/><path d="M20 20l-4.5-4.5"/>',
}

# Accent-coloured glyphs (documents of a kind keep a colour of their own).
KIND = {"word": "#2B6DE8", "excel": "#1E9E5A", "ppt": "#E0632B", "pdf": "#E5484D", "image": "#9B5DE5"}


def line_icon(glyph, colour, size=24, accent=None):
    body = G[glyph].replace("{c}", colour)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 24 24" fill="none" '
            'stroke="%s" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">%s</svg>'
            % (size, size, accent or colour, body))


def tile_icon(glyph, fill, size):
    """A rounded tile in a colour with a white glyph: the start page's tool cards."""
    body = G[glyph].replace("{c}", "#FFFFFF")
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 24 24">'
            '<rect x="0" y="0" width="24" height="24" rx="6" fill="%s"/>'
            '<g transform="translate(4.8 4.8) scale(0.6)" fill="none" stroke="#FFFFFF" stroke-width="2" '
            'stroke-linecap="round" stroke-linejoin="round">%s</g></svg>' % (size, size, fill, body))


def locked_page(size, s):
    """The picture a protected document shows in place of its thumbnail: a page with a lock."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 24 24">'
            '<rect x="0" y="0" width="24" height="24" fill="%s"/>'
            '<path d="M6 3h8l4 4v14H6z" fill="%s" stroke="%s" stroke-width="0.6" stroke-linejoin="round"/>'
            '<path d="M14 3v4h4" fill="none" stroke="%s" stroke-width="0.6" stroke-linejoin="round"/>'
            '<rect x="9" y="12.5" width="6" height="4.5" rx="0.8" fill="%s"/>'
            '<path d="M10.3 12.5v-1.3a1.7 1.7 0 0 1 3.4 0v1.3" fill="none" stroke="%s" stroke-width="0.8"/>'
            '</svg>' % (size, size, s["soft"], s["bg"], s["line"], s["line"], s["m"], s["m"]))


def corner_marker(size, colour):
    """The pinned marker of a grid card: a wedge in its top-left corner."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 12 12">'
            '<path d="M0 0h12L0 12z" fill="%s"/></svg>' % (size, size, colour))


def logo(size, a):
    # A page with a folded corner carrying a bold T.
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 24 24">'
            '<rect width="24" height="24" rx="5.5" fill="%s"/>'
            '<path d="M7 4.5h7.5l3.5 3.5v11.5H7z" fill="#FFFFFF"/>'
            '<path d="M14.5 4.5V8H18" fill="none" stroke="%s" stroke-width="1.1" stroke-linejoin="round"/>'
            '<path d="M9.2 10.5h6.6M12.5 10.5v6.5" stroke="%s" stroke-width="2" stroke-linecap="round"/>'
            '</svg>' % (size, size, a, a, a))


def badge_new():
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="47" height="20" viewBox="0 0 47 20">'
            '<path d="M10 0h37v10a10 10 0 0 1-10 10H0V10A10 10 0 0 1 10 0z" fill="#E5484D"/>'
            '<text x="23.5" y="14.3" font-family="DejaVu Sans" font-weight="bold" font-size="11" '
            'fill="#FFFFFF" text-anchor="middle">NEW</text></svg>')


def spinner_frame(index, colour):
    dots = []
    for i in range(12):
        opacity = 0.15 + 0.85 * (((i - index) % 12) / 11.0) ** 2
        dots.append('<rect x="15" y="3" width="2" height="7" rx="1" fill="%s" opacity="%.2f" '
                    'transform="rotate(%d 16 16)"/>' % (colour, opacity, 30 * i))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">%s</svg>'
            % "".join(dots))


def illustration(kind, s):
    """Larger pictures: empty list, incognito, plugin and the default-viewer steps."""
    w, h = 200, 140
    parts = []
    if kind == "list_empty":
        parts.append('<ellipse cx="100" cy="124" rx="70" ry="8" fill="%s"/>' % s["soft"])
        parts.append('<path d="M62 20h56l22 22v78H62z" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % (s["bg"], s["m"]))
        parts.append('<path d="M118 20v22h22" fill="none" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % s["m"])
        parts.append('<path d="M78 66h46M78 80h46M78 94h30" stroke="%s" stroke-width="4" stroke-linecap="round"/>' % s["line"])
    elif kind == "list_private":
        parts.append('<ellipse cx="100" cy="124" rx="70" ry="8" fill="%s"/>' % s["soft"])
        parts.append('<path d="M50 64c10-26 90-26 100 0" fill="%s"/>' % s["a"])
        parts.append('<path d="M40 66h120" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % s["a"])
        parts.append('<circle cx="76" cy="94" r="15" fill="none" stroke="%s" stroke-width="5"/>' % s["c"])
        parts.append('<circle cx="124" cy="94" r="15" fill="none" stroke="%s" stroke-width="5"/>' % s["c"])
        parts.append('<path d="M91 92q9-6 18 0" fill="none" stroke="%s" stroke-width="5"/>' % s["c"])
    elif kind in ("img_step1", "img_step2"):
        # The desktop's default-application pop-up, as tall as the guide's picture cells.
        w, h = 204, 257
        parts.append('<rect x="10" y="10" width="184" height="237" rx="10" fill="%s" stroke="%s" stroke-width="2"/>' % (s["bg"], s["line"]))
        parts.append('<path d="M10 38h184" stroke="%s" stroke-width="2"/>' % s["line"])
        parts.append('<circle cx="26" cy="24" r="4" fill="%s"/><circle cx="40" cy="24" r="4" fill="%s"/>' % (s["line"], s["line"]))
        if kind == "img_step1":
            parts.append('<path d="M84 62h26l12 12v40H84z" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>' % (s["soft"], KIND["pdf"]))
            parts.append('<path d="M110 62v12h12" fill="none" stroke="%s" stroke-width="2" stroke-linejoin="round"/>' % KIND["pdf"])
            parts.append('<path d="M56 138h92M70 154h64" stroke="%s" stroke-width="5" stroke-linecap="round"/>' % s["line"])
            parts.append('<rect x="62" y="188" width="80" height="28" rx="6" fill="%s"/>' % s["a"])
            parts.append('<path d="M84 202h36" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round"/>')
        else:
            for i in range(4):
                y = 56 + 34 * i
                if i == 1:
                    parts.append('<rect x="18" y="%d" width="168" height="32" rx="6" fill="%s"/>' % (y - 6, s["soft"]))
                parts.append('<rect x="28" y="%d" width="20" height="20" rx="5" fill="%s"/>' % (y, s["a"] if i == 1 else s["line"]))
                parts.append('<path d="M58 %dh%d" stroke="%s" stroke-width="5" stroke-linecap="round"/>' % (y + 10, 90 if i == 1 else 70, s["m"] if i == 1 else s["line"]))
            parts.append('<circle cx="170" cy="100" r="8" fill="%s"/>' % s["a"])
            parts.append('<path d="M166 100l3 3 5-6" fill="none" stroke="#FFFFFF" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>')
            parts.append('<rect x="110" y="210" width="70" height="26" rx="6" fill="%s"/>' % s["a"])
            parts.append('<path d="M134 223h22" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round"/>')
    elif kind == "img_to":
        w, h = 40, 32
        parts.append('<path d="M8 16h22M22 8l8 8-8 8" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>' % s["a"])
    elif kind == "plugin":
        w, h = 200, 200
        parts.append('<circle cx="100" cy="100" r="84" fill="%s"/>' % s["soft"])
        parts.append('<rect x="58" y="60" width="84" height="84" rx="16" fill="%s"/>' % s["a"])
        parts.append('<path d="M82 44v22M118 44v22" stroke="%s" stroke-width="8" stroke-linecap="round"/>' % s["a"])
        parts.append('<path d="M100 84v34M86 104l14 14 14-14" fill="none" stroke="#FFFFFF" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/>')
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>'
            % (w, h, w, h, "".join(parts)))


def skin_preview(kind, s):
    """The appearance choices of the preferences: a small window in the light or dark skin, or
    both halves for following the system. The lower part stays clear for the button's text."""
    faces = {"light": ("#FFFFFF", "#F0F1F4", "#DEDFE0"), "dark": ("#1E1F24", "#2C2D33", "#3A3B41")}

    def window(face, clip=""):
        bg, bar, line = faces[face]
        return ('<g%s><rect x="9" y="9" width="112" height="74" rx="6" fill="%s"/>'
                '<path d="M15 9h100a6 6 0 0 1 6 6v5H9v-5a6 6 0 0 1 6-6z" fill="%s"/>'
                '<rect x="17" y="28" width="30" height="47" rx="3" fill="%s"/>'
                '<path d="M55 32h56M55 42h56M55 52h40" stroke="%s" stroke-width="4" stroke-linecap="round"/>'
                '<circle cx="18" cy="14.5" r="2" fill="%s"/></g>' % (clip, bg, bar, bar, line, s["a"]))

    if kind == "auto":
        body = ('<clipPath id="l"><path d="M0 0h65v126H0z"/></clipPath>'
                '<clipPath id="r"><path d="M65 0h65v126H65z"/></clipPath>'
                + window("light", ' clip-path="url(#l)"') + window("dark", ' clip-path="url(#r)"'))
    else:
        body = window(kind)
    body += '<rect x="9" y="9" width="112" height="74" rx="6" fill="none" stroke="%s"/>' % s["line"]
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="130" height="126" viewBox="0 0 130 126">%s</svg>'
            % body)


def skin_pictures(s):
    """(relative path, svg, render @2x) for one skin."""
    c, m, a, dis = s["c"], s["m"], s["a"], s["dis"]
    out = []

    def add(path, svg, hi=True):
        out.append((path, svg, hi))

    for name, glyph in [("min", "min"), ("max", "max"), ("restore", "restore"), ("close", "close"),
                        ("menu", "menu"), ("message", "message"), ("feedback", "chat")]:
        add("title/%s.png" % name, line_icon(glyph, c, 16))
        add("title/%s_hover.png" % name, line_icon(glyph, "#FFFFFF" if name == "close" else a, 16))
    for name, glyph in [("menu_icon_setting", "gear"), ("menu_icon_skin", "skin"), ("menu_icon_link", "link"),
                        ("menu_icon_default", "star"), ("menu_icon_guide", "book"), ("menu_icon_faqs", "question"),
                        ("menu_icon_feedack", "chat"), ("menu_icon_contact", "headset"),
                        ("menu_icon_update", "refresh"), ("menu_icon_about", "info")]:
        add("menu/main/%s.png" % name, line_icon(glyph, c, 16))
    for name, glyph, accent in [("menu_icon_open", "folder_open", None), ("menu_icon_recent", "clock", None),
                                ("menu_icon_create", "plus_doc", None), ("menu_icon_save", "save", None),
                                ("menu_icon_save_as", "save_as", None), ("icon_convert_to", "export", None),
                                ("icon_word", "word", KIND["word"]), ("icon_excel", "excel", KIND["excel"]),
                                ("icon_ppt", "ppt", KIND["ppt"]), ("icon_image", "image", KIND["image"]),
                                ("menu_icon_location", "location", None), ("menu_icon_doc", "doc_lines", None),
                                ("menu_icon_print", "print", None), ("menu_icon_setting", "gear", None)]:
        add("menu/file/%s.png" % name, line_icon(glyph, c, 16, accent))
    for name, glyph in [("icon_open", "folder_open"), ("icon_pin", "pin"), ("icon_unpin", "unpin"),
                        ("icon_rename", "rename"), ("icon_finder", "location"), ("icon_delete", "trash")]:
        add("mainbox/menu/%s.png" % name, line_icon(glyph, c, 16))

    # Start page.
    for name, glyph, colour in [("tool_edit", "edit_doc", "#3E6BF4"), ("tool_batch", "batch", "#8B5CF6"),
                                ("tool_compress", "compress", "#F59E0B"), ("tool_create", "plus_doc", "#10B981"),
                                ("tool_print", "print", "#0EA5E9"), ("tool_organize", "organize", "#EC4899"),
                                ("tool_encrypt", "lock", "#EF4444")]:
        add("main/home/%s.png" % name, tile_icon(glyph, colour, 40))
    for name, glyph, colour in [("button_list", "list", c), ("button_list_dis", "list", dis),
                                ("button_icon", "grid", c), ("button_icon_dis", "grid", dis),
                                ("clear_normal", "broom", c), ("clear_disable", "broom", dis),
                                ("button_private", "eye_off", c), ("button_pin", "pin", a),
                                ("button_unpin", "pin", m), ("button_more", "more", m),
                                ("button_open", "folder_open", "#FFFFFF"),
                                ("button_create", "plus_doc", a)]:
        add("main/home/%s.png" % name, line_icon(glyph, colour, 16 if name != "icon_psw" else 20))
    add("main/home/button_triangle.png", corner_marker(12, a))
    add("main/home/icon_psw.png", locked_page(192, s), False)
    add("main/home/list_psw.png", locked_page(80, s), False)
    add("main/home/label_new.png", badge_new())
    add("main/home/list_empty.png", illustration("list_empty", s), False)
    add("main/home/list_private.png", illustration("list_private", s), False)
    for name in ("img_step1", "img_step2", "img_to"):
        add("main/assoc/%s.png" % name, illustration(name, s), False)
    add("main/logo_kl.png", logo(20, a))

    # Preferences: appearance previews, the proportion lock, the orientations.
    for kind in ("auto", "light", "dark"):
        add("main/setting/skin_%s.png" % kind, skin_preview(kind, s))
    for name, glyph, colour in [("button_lock", "lock", a), ("button_unlock", "unlock", c),
                                ("button_unlock_dis", "unlock", dis), ("button_lock_dis", "lock", dis),
                                ("icon_portrait", "portrait", c), ("icon_landscape", "landscape", c)]:
        add("main/setting/%s.png" % name, line_icon(glyph, colour, 16))

    # Document tabs.
    add("main/tab/tab_add.png", line_icon("plus_doc", c, 16))
    add("main/tab/tab_close.png", line_icon("x_small", m, 16))
    add("main/tab/tab_close_hover.png", line_icon("x_small", c, 16))
    add("main/tab/tab_checked.png", line_icon("check", a, 16))

    # Tools window.
    for name, glyph, colour in [("btn_delete", "trash", "#FFFFFF"), ("btn_view", "view", "#FFFFFF"),
                                ("icon_folder", "folder", m), ("icon_file", "doc", m),
                                ("icon_pdf", "pdf", KIND["pdf"]), ("icon_img", "image", KIND["image"]),
                                ("icon_success", "success", s["ok"]), ("icon_failed", "failed", s["bad"]),
                                ("button_add", "plus_doc", a), ("button_clear", "trash", c),
                                ("button_folder", "folder", c)]:
        size = 40 if name in ("icon_pdf", "icon_img") else 16
        add("toolbox/%s.png" % name, line_icon(glyph, colour, size))
    add("toolbox/label_plugin.png", illustration("plugin", s), False)
    add("toolbox/logo_kl.png", logo(20, a))

    # Widget library: busy indicator, check boxes, radios, arrows, edits.
    for i in range(1, 13):
        add("common/loading/loading_%02d.png" % i, spinner_frame(i - 1, a))
        add("common/loading_white/loading_%02d.png" % i, spinner_frame(i - 1, "#FFFFFF"))
    box = '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">%s</svg>'
    add("common/check_normal.png", box % ('<rect x="1.5" y="1.5" width="13" height="13" rx="3" fill="%s" stroke="%s"/>' % (s["bg"], m)))
    add("common/check_hover.png", box % ('<rect x="1.5" y="1.5" width="13" height="13" rx="3" fill="%s" stroke="%s"/>' % (s["bg"], a)))
    add("common/check_checked.png", box % ('<rect x="1" y="1" width="14" height="14" rx="3" fill="%s"/><path d="M4.5 8l2.5 2.5 4.5-5" fill="none" stroke="#FFFFFF" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>' % a))
    add("common/check_disabled.png", box % ('<rect x="1.5" y="1.5" width="13" height="13" rx="3" fill="%s" stroke="%s"/>' % (s["line"], dis)))
    add("common/radio_normal.png", box % ('<circle cx="8" cy="8" r="6.5" fill="%s" stroke="%s"/>' % (s["bg"], m)))
    add("common/radio_checked.png", box % ('<circle cx="8" cy="8" r="6.5" fill="%s" stroke="%s"/><circle cx="8" cy="8" r="3" fill="%s"/>' % (s["bg"], a, a)))
    for name, glyph in [("arrow_down", "arrow_down"), ("arrow_up", "arrow_up"), ("arrow_left", "arrow_left"),
                        ("arrow_right", "arrow_right")]:
        add("common/%s.png" % name, line_icon(glyph, c, 16))
        add("common/%s_dis.png" % name, line_icon(glyph, dis, 16))
    add("common/edit_clear.png", line_icon("x_small", m, 16))
    add("common/edit_browse.png", line_icon("browse", c, 16))
    add("common/menu_check.png", line_icon("check", a, 16))
    add("common/point.png", '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect x="0.5" y="0.5" width="7" height="7" fill="#FFFFFF" stroke="%s"/></svg>' % a)
    add("common/red_dot.png", '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><circle cx="4" cy="4" r="4" fill="#E5484D"/></svg>')
    return out


def render(svg, target, width=None, height=None):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg)
        name = f.name
    try:
        cmd = ["rsvg-convert", "-f", "png", "-o", target]
        if width:
            cmd += ["-w", str(width), "-h", str(height)]
        subprocess.run(cmd + [name], check=True)
    finally:
        os.unlink(name)


def svg_size(svg):
    import re
    w = re.search(r'width="(\d+)"', svg).group(1)
    h = re.search(r'height="(\d+)"', svg).group(1)
    return int(w), int(h)


def write_ico(target, pngs):
    """An ICO whose images are PNG streams (sizes from 16 to 256)."""
    header = struct.pack("<HHH", 0, 1, len(pngs))
    entries, data = b"", b""
    offset = 6 + 16 * len(pngs)
    for size, blob in pngs:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    with open(target, "wb") as f:
        f.write(header + entries + data)


def main():
    for skin, colours in SKINS.items():
        root = "skin/%s/resoures" % skin
        for rel, svg, hi in skin_pictures(colours):
            target = os.path.join(root, rel)
            render(svg, target)
            w, h = svg_size(svg)
            if hi:
                render(svg, target[:-4] + "@2x.png", 2 * w, 2 * h)
    # Tab icons of the tools window, one set for both skins.
    for name, glyph, colour in [("tool_home", "home", "#3E6BF4"), ("tool_2word", "word", KIND["word"]),
                                ("tool_2excel", "excel", KIND["excel"]), ("tool_2ppt", "ppt", KIND["ppt"]),
                                ("tool_2image", "image", KIND["image"]), ("tool_office2", "office", "#E0632B"),
                                ("tool_image2", "image", "#10B981"), ("tool_compress", "compress", "#F59E0B"),
                                ("tool_merge", "merge", "#3E6BF4"), ("tool_split", "split", "#EC4899")]:
        svg = line_icon(glyph, colour, 20)
        render(svg, "toolbox/home/%s.png" % name)
        render(svg, "toolbox/home/%s@2x.png" % name, 40, 40)
        # The tool pages' large picture.
        render(svg, "toolbox/home/%s_big.png" % name, 40, 40)
        render(svg, "toolbox/home/%s_big@2x.png" % name, 80, 80)
    # The image grid's tile pictures, one set for both skins: the buttons sit on a dark veil.
    light = SKINS["light"]
    for name, glyph, colour in [("btn_delete", "trash", "#FFFFFF"), ("btn_view", "view", "#FFFFFF"),
                                ("icon_folder", "folder", "#FFFFFF"), ("icon_file", "doc", "#FFFFFF"),
                                ("icon_pdf", "pdf", KIND["pdf"]), ("icon_img", "image", KIND["image"]),
                                ("icon_success", "success", light["ok"]), ("icon_failed", "failed", light["bad"])]:
        size = 40 if name in ("icon_pdf", "icon_img") else 16
        svg = line_icon(glyph, colour, size)
        render(svg, "toolbox/tool/%s.png" % name)
        render(svg, "toolbox/tool/%s@2x.png" % name, 2 * size, 2 * size)
    # Window icon of the edition.
    os.makedirs("info/kl_overseas", exist_ok=True)
    pngs = []
    for size in (16, 32, 48, 256):
        tmp = "info/kl_overseas/.logo_%d.png" % size
        render(logo(size, SKINS["light"]["a"]), tmp, size, size)
        with open(tmp, "rb") as f:
            pngs.append((size, f.read()))
        os.unlink(tmp)
    write_ico("info/kl_overseas/app_logo.ico", pngs)
    render(logo(256, SKINS["light"]["a"]), "info/kl_overseas/app_logo.png", 256, 256)


if __name__ == "__main__":
    main()
