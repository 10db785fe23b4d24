#!/usr/bin/python3
"""Writes direct_annots.pdf: two pages. Page 1 holds, as dictionaries written straight into its
Annots (not references), a square with its own appearance, a circle and a text note without
one, a URI link and a free text; beside them by reference a square heading a thread with its
popup and a reply. Page 2 holds more of that thread by reference: a reply to the square with
its popup, a reply to that reply, and two notes whose IRT name each other."""
import sys
from pathlib import Path

SQUARE_AP = b"1 0 0 rg 0 0 60 60 re f\n"

OBJECTS = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
    # 3: page 1
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots ["
    b" << /Type /Annot /Subtype /Square /Rect [20 20 80 80] /C [1 0 0] /IC [1 0 0]"
    b" /Contents (direct square) /T (Ann) /NM (sq-1) /AP << /N 5 0 R >> >>"
    b" << /Type /Annot /Subtype /Circle /Rect [110 20 170 80] /C [0 0 1] /IC [0 0 1]"
    b" /BS << /W 2 >> /Contents (direct circle) /T (Ann) >>"
    b" << /Type /Annot /Subtype /Text /Rect [20 160 40 180] /Name /Comment /C [1 1 0]"
    b" /Contents (direct note) /T (Bob) >>"
    b" << /Type /Annot /Subtype /Link /Rect [120 160 180 180] /Border [0 0 0]"
    b" /A << /S /URI /URI (https://example.org/) >> >>"
    b" << /Type /Annot /Subtype /FreeText /Rect [100 100 190 140] /DA (0 0 1 rg /Helv 10 Tf)"
    b" /Contents (direct free text) >>"
    b" 6 0 R 7 0 R 8 0 R ] >>",
    # 4: page 2
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [9 0 R 10 0 R 11 0 R 12 0 R 13 0 R] >>",
    b"<< /Type /XObject /Subtype /Form /BBox [0 0 60 60] /Resources << >> /Length %d >>\nstream\n"
    % len(SQUARE_AP) + SQUARE_AP + b"endstream",
    # 6: thread root on page 1
    b"<< /Type /Annot /Subtype /Square /Rect [20 100 60 140] /C [0 0.6 0] /P 3 0 R /Popup 8 0 R"
    b" /Contents (thread root) /T (Ann) >>",
    # 7: reply on page 1
    b"<< /Type /Annot /Subtype /Text /Rect [20 140 20 140] /P 3 0 R /IRT 6 0 R"
    b" /Contents (reply on page one) /T (Bob) >>",
    # 8: popup of the root
    b"<< /Type /Annot /Subtype /Popup /Rect [60 100 160 140] /P 3 0 R /Parent 6 0 R >>",
    # 9: reply on page 2, with its popup
    b"<< /Type /Annot /Subtype /Text /Rect [20 140 20 140] /P 4 0 R /IRT 6 0 R /Popup 11 0 R"
    b" /Contents (reply on page two) /T (Cy) >>",
    # 10: reply to the reply
    b"<< /Type /Annot /Subtype /Text /Rect [20 140 20 140] /P 4 0 R /IRT 9 0 R"
    b" /Contents (reply to reply) /T (Dee) >>",
    # 11: popup of 9
    b"<< /Type /Annot /Subtype /Popup /Rect [60 100 160 140] /P 4 0 R /Parent 9 0 R >>",
    # 12, 13: replies in a loop
    b"<< /Type /Annot /Subtype /Text /Rect [150 20 170 40] /P 4 0 R /IRT 13 0 R /Contents (loop one) >>",
    b"<< /Type /Annot /Subtype /Text /Rect [150 60 170 80] /P 4 0 R /IRT 12 0 R /Contents (loop two) >>",
]


def main():
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(OBJECTS, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(OBJECTS) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(OBJECTS) + 1, xref)
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("direct_annots.pdf")
    target.write_bytes(bytes(out))


if __name__ == "__main__":
    main()
