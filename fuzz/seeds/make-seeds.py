#!/usr/bin/env python3
"""Writes the small hand-made seeds of the fuzz targets into fuzz/seeds/<family>/: a page of
text, paths and images; a page of every kind of annotation the interface reads (notes with
popups and replies, free text with rich text, shapes, ink, a link, a text field, a signature
field), with an outline and an attachment. Small on purpose: a target runs hundreds of inputs a
second only on small files.

    fuzz/seeds/make-seeds.py
"""

import os
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def pdf(objects):
    out = b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R /ID [<0123456789abcdef0123456789abcdef> <0123456789abcdef0123456789abcdef>] >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def stream(data, extra=b"", compress=False):
    if compress:
        data = zlib.compress(data)
        extra += b" /Filter /FlateDecode"
    return b"<< /Length %d%s >>\nstream\n" % (len(data), extra) + data + b"\nendstream"


CONTENT = b"""q 0.2 0.4 0.8 rg 40 600 200 80 re f Q
q 1 0 0 RG 3 w 40 560 m 240 560 l 140 520 60 500 260 480 c S Q
q 0 0 1 rg 300 500 m 400 560 l 450 480 l h B Q
BT /F1 14 Tf 40 720 Td (A first line of text on the page.) Tj 0 -18 Td (And a second line, longer than the first one.) Tj ET
BT /F2 10 Tf 40 420 Td [(Kerned) -120 (text) 80 (here)] TJ T* (Next line) ' ET
q 60 0 0 40 300 640 cm /Im1 Do Q
q 0.5 0 0 0.5 300 300 cm /Fm1 Do Q
q 20 0 0 20 40 300 cm BI /W 2 /H 2 /BPC 8 /CS /G ID \x00\xff\xff\x00 EI Q
"""

FORM = b"BT /F1 12 Tf 0 0 Td (Inside a form) Tj ET 0 0 100 50 re S"


def page_objects():
    """Objects 1-9: catalog, pages, page, content, fonts, image, form; the page's Annots from 10."""
    return [
        None,  # catalog, filled by the caller
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        None,  # page, filled by the caller
        stream(CONTENT, compress=True),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold >>",
        stream(bytes([0, 128, 255, 64, 32, 200, 16, 240, 99, 1, 2, 3]), b" /Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB"),
        stream(FORM, b" /Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << /Font << /F1 5 0 R >> >>"),
        b"<< /Font << /F1 5 0 R /F2 6 0 R >> /XObject << /Im1 7 0 R /Fm1 8 0 R >> >>",
    ]


def write(family, name, data):
    folder = os.path.join(HERE, family)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def text_page():
    objects = page_objects()
    objects[0] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[2] = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources 9 0 R >>"
    return pdf(objects)


RC = (b"<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\" style=\"font-size:10pt;font-family:Helvetica\">"
      b"<p>Plain <span style=\"font-weight:bold\">bold</span> <span style=\"font-style:italic;color:#ff0000\">red</span></p>"
      b"<p style=\"text-align:center\">second paragraph</p></body>")


def annotated_page():
    objects = page_objects()
    annots = [
        # 10 note, 11 its popup, 12 a reply, 13 a state reply
        b"<< /Type /Annot /Subtype /Text /Rect [40 780 60 800] /Contents (A note) /T (Author) /NM (note-1) /M (D:20260101120000Z) /C [1 1 0] /Popup 11 0 R /P 3 0 R >>",
        b"<< /Type /Annot /Subtype /Popup /Rect [60 700 200 780] /Parent 10 0 R /Open false /P 3 0 R >>",
        b"<< /Type /Annot /Subtype /Text /Rect [40 780 60 800] /Contents (A reply) /T (Other) /IRT 10 0 R /P 3 0 R >>",
        b"<< /Type /Annot /Subtype /Text /Rect [40 780 60 800] /Contents (Accepted) /T (Other) /IRT 10 0 R /State (Accepted) /StateModel (Review) /P 3 0 R >>",
        # 14 free text with rich text, 15 square, 16 ink, 17 highlight, 18 line
        b"<< /Type /Annot /Subtype /FreeText /Rect [300 700 500 780] /DA (/Helv 10 Tf 0 0 1 rg) /DS (font: 10pt Helvetica) /Contents (Plain bold red second paragraph) /RC (" + RC + b") /P 3 0 R >>",
        b"<< /Type /Annot /Subtype /Square /Rect [300 600 380 660] /C [0 0 1] /IC [1 0 0] /BS << /W 2 /S /D /D [3 2] >> /CA 0.5 /P 3 0 R >>",
        b"<< /Type /Annot /Subtype /Ink /Rect [400 600 500 660] /InkList [[410 610 430 640 450 620] [460 650 490 605]] /C [0 1 0] /P 3 0 R >>",
        b"<< /Type /Annot /Subtype /Highlight /Rect [40 715 260 735] /QuadPoints [40 735 260 735 40 715 260 715] /C [1 1 0] /P 3 0 R >>",
        b"<< /Type /Annot /Subtype /Line /Rect [40 480 300 520] /L [50 490 290 510] /LE [/OpenArrow /None] /C [1 0 0] /P 3 0 R >>",
        # 19 link, 20 text field, 21 signature field with a value, 22 the value
        b"<< /Type /Annot /Subtype /Link /Rect [40 440 200 460] /Border [0 0 1] /A << /S /URI /URI (https://example.org/) /Next << /S /Named /N /NextPage >> >> >>",
        b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (value) /DA (/Helv 0 Tf 0 g) /Rect [300 440 500 460] /MK << /BG [0.9 0.9 0.9] >> /AA << /K << /S /JavaScript /JS (1;) >> >> /P 3 0 R >>",
        b"<< /Type /Annot /Subtype /Widget /FT /Sig /T (signature) /V 22 0 R /F 4 /Rect [300 380 500 420] /P 3 0 R >>",
        b"<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange [0 10 20 10] /Contents <3082> /Name (Signer) /M (D:20260101120000Z) /Reason (fuzz) >>",
        # 23 outline root, 24 25 items, 26 attachment spec, 27 its file
        b"<< /Type /Outlines /First 24 0 R /Last 25 0 R /Count 2 >>",
        b"<< /Title (Chapter) /Parent 23 0 R /Next 25 0 R /Dest [3 0 R /XYZ 0 800 0] >>",
        b"<< /Title (Link out) /Parent 23 0 R /Prev 24 0 R /A << /S /URI /URI (https://example.org/) >> /C [1 0 0] /F 2 >>",
        b"<< /Type /Filespec /F (notes.txt) /UF (notes.txt) /Desc (an attachment) /EF << /F 27 0 R >> >>",
        stream(b"attached bytes\n", b" /Type /EmbeddedFile /Params << /Size 15 >>"),
    ]
    objects += annots
    refs = b" ".join(b"%d 0 R" % n for n in range(10, 22))
    objects[0] = (b"<< /Type /Catalog /Pages 2 0 R /Outlines 23 0 R /PageMode /UseOutlines "
                  b"/AcroForm << /Fields [20 0 R 21 0 R] /SigFlags 3 /DA (/Helv 0 Tf 0 g) >> "
                  b"/Names << /EmbeddedFiles << /Names [(notes.txt) 26 0 R] >> >> "
                  b"/OpenAction [3 0 R /Fit] /PageLabels << /Nums [0 << /S /r /P (p-) >>] >> >>")
    objects[2] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Rotate 0 /Contents 4 0 R /Resources 9 0 R "
                  b"/Annots [" + refs + b"] /AA << /O << /S /Named /N /FirstPage >> >> >>")
    return pdf(objects)


def main():
    text = text_page()
    annotated = annotated_page()
    for family in ("open", "textedit", "pages"):
        write(family, "text-paths-images.pdf", text)
    for family in ("open", "comments", "textedit", "pages", "save", "decorations"):
        write(family, "annotated.pdf", annotated)


if __name__ == "__main__":
    main()
