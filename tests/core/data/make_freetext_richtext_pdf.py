#!/usr/bin/python3
"""Writes freetext_richtext.pdf: one page of free-text comments whose RC has the shapes that
different writers give it (XFA rich text with text after a span, several paragraphs, bare text
with <br/> and entities, nested spans, text straight in <body>), each with an appearance that
shows its text. Contents is UTF-16 in one comment and a hex string in another, so that a
rewrite is told from the bytes of the file."""
import sys
from pathlib import Path

XFA_HEAD = (
    '<?xml version="1.0"?><body xmlns="http://www.w3.org/1999/xhtml" '
    'xmlns:xfa="http://www.xfa.org/schema/xfa-data/1.0/" xfa:APIVersion="Acrobat:21.1.0" '
    'xfa:spec="2.0.2" style="font-size:12.0pt;text-align:left;color:#000000;font-weight:normal;'
    'font-style:normal;font-family:Helvetica,sans-serif;font-stretch:normal">'
)
DS = "font: Helvetica,sans-serif 12.0pt; text-align:left; color:#000000 "

# (RC, Contents as a PDF string token, the text the appearance shows)
COMMENTS = [
    (XFA_HEAD + '<p dir="ltr"><span style="font-weight:bold">Bold</span> plain tail</p></body>',
     "(Bold plain tail)", "Bold plain tail"),
    (XFA_HEAD + '<p dir="ltr"><span style="font-size:12.0pt">First line</span></p>'
     '<p dir="ltr"><span style="font-style:italic">Second line</span></p></body>',
     "<" + ("\ufeffFirst line\rSecond line".encode("utf-16-be").hex().upper()) + ">",
     "First line Second line"),
    ('<body xmlns="http://www.w3.org/1999/xhtml"><p>Alpha<br/>Beta &amp; Gamma &#8364;</p></body>',
     "<416C7068610D4265746120262047616D6D6120A0>", "Alpha Beta & Gamma"),
    ('<body style="font-size:10pt"><p><span style="color:#FF0000">red <span style="font-weight:bold">'
     "red bold</span> red again</span> <b>b</b> <i>i</i></p>\n</body>",
     "(red red bold red again b i)", "red red bold red again b i"),
    ("<body>Loose text<p>in p</p></body>", "(Loose text\\rin p)", "Loose text in p"),
]


def pdf_string(text):
    out = "("
    for c in text:
        if c in "()\\":
            out += "\\"
        out += c
    return out + ")"


def main(path):
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        None,  # the page, once the annotation numbers are known
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    annots = []
    for i, (rc, contents, shown) in enumerate(COMMENTS):
        y = 700 - i * 120
        rect = f"[50 {y} 450 {y + 100}]"
        stream = f"BT /Helv 12 Tf 4 84 Td {pdf_string(shown)} Tj ET\n"
        objects.append(f"<< /Type /XObject /Subtype /Form /BBox [50 {y} 450 {y + 100}] "
                       f"/Matrix [1 0 0 1 -50 {-y}] /Resources << /Font << /Helv 4 0 R >> >> "
                       f"/Length {len(stream)} >>\nstream\n{stream}endstream")
        ap = len(objects)
        objects.append(f"<< /Type /Annot /Subtype /FreeText /Rect {rect} /F 4 /DA (/Helv 12 Tf 0 g) "
                       f"/DS {pdf_string(DS)} /Contents {contents} /RC {pdf_string(rc)} "
                       f"/AP << /N {ap} 0 R >> >>")
        annots.append(len(objects))
    objects[2] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 842] /Annots ["
                  + " ".join(f"{n} 0 R" for n in annots) + "] >>")
    data = b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for i, obj in enumerate(objects):
        offsets.append(len(data))
        data += f"{i + 1} 0 obj\n{obj}\nendobj\n".encode("latin-1")
    xref = len(data)
    data += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for off in offsets:
        data += f"{off:010d} 00000 n \n".encode()
    data += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    Path(path).write_bytes(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else str(Path(__file__).with_name("freetext_richtext.pdf")))
