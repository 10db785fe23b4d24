#!/usr/bin/python3
"""Writes the small pages of tests/core/data/repairs, each a shape other readers draw in one way
and that the engine once drew in another:

  softmask-bbox.pdf     a luminosity soft mask whose group's BBox is smaller than the page
  userunit.pdf          UserUnit 72 on an 8.5 x 11 box, UserUnit 3, UserUnit 2.5
  zero-rect-note.pdf    Text notes with a zero-size Rect, beside one with a 20 x 20 Rect
  rotated-icons.pdf     Text and FileAttachment icons on a /Rotate 90 page (and on 270)
  crop-outside.pdf      a crop box that lies wholly outside the media box
  many-states.pdf       400 distinct ExtGStates, one per square, setting opacity, blending or both
  overlong-length.pdf   a deflated content stream whose Length runs 60 bytes past its endstream,
                        followed by 100 link annotations
  content-bomb.pdf      a content stream of doubly deflated zeros past any page's need
  giant-token.pdf       one name token of many megabytes in a deflated content stream

Run it again to rewrite them: python3 make_repair_pdfs.py [folder]."""
import sys
import zlib
from pathlib import Path


def stream(entries, data):
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def write_pdf(path, objects):
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    path.write_bytes(bytes(out))


def pages_pdf(path, pages, extra=()):
    """pages: (page dictionary entries, content bytes) each; extra objects follow the pages'
    objects (page i is object 3 + 2i, its content 4 + 2i; extra from 3 + 2n on)."""
    n = len(pages)
    kids = b" ".join(b"%d 0 R" % (3 + 2 * i) for i in range(n))
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [" + kids + b"] /Count %d >>" % n]
    for i, (entries, content) in enumerate(pages):
        objects.append(b"<< /Type /Page /Parent 2 0 R /Contents %d 0 R " % (4 + 2 * i) + entries + b" >>")
        objects.append(stream(b"", content))
    objects.extend(extra)
    write_pdf(path, objects)


# A page's picture that shows where it lands: a frame, a cross and coloured quarters.
def marks(w, h):
    return (b"0.9 0.2 0.2 rg 0 0 %g %g re f 0.2 0.3 0.9 rg %g %g %g %g re f "
            b"0 G %g w 0 0 m %g %g l S %g 0 m 0 %g l S"
            % (w / 2, h / 2, w / 2, h / 2, w / 2, h / 2, min(w, h) / 50, w, h, w, h))


def softmask_bbox(folder):
    # The mask's content paints white over the whole page, but only its BBox counts: outside
    # it the mask is its backdrop (black), so nothing shows there.
    pages_pdf(folder / "softmask-bbox.pdf", [
        (b"/MediaBox [0 0 300 300] /Resources << /ExtGState << /G0 << /SMask << /Type /Mask /S /Luminosity"
         b" /G 5 0 R >> >> >> >>",
         b"0 0 1 rg 0 0 300 300 re f /G0 gs 1 0 0 rg 0 0 300 300 re f"),
    ], [stream(b"/Type /XObject /Subtype /Form /BBox [60 80 160 200] /Group << /S /Transparency /CS /DeviceGray >>"
               b" /Resources << >>", b"1 g 0 0 300 300 re f")])


def userunit(folder):
    pages_pdf(folder / "userunit.pdf", [
        (b"/MediaBox [0 0 8.5 11] /UserUnit 72 /Resources << >>", marks(8.5, 11)),
        (b"/MediaBox [0 0 120 80] /UserUnit 3 /Resources << >>", marks(120, 80)),
        (b"/MediaBox [0 0 100 60] /UserUnit 2.5 /Rotate 90 /Resources << >>", marks(100, 60)),
    ])


NOTE = b"/Type /Annot /Subtype /Text /Name /Comment /C [1 0.8 0] /Contents (note) /F 4"
# A stored look of a note icon: a 20 x 20 yellow square with a dark frame and a bar.
ICON = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Resources << >>",
              b"1 0.8 0 rg 0.2 g 0 0 20 20 re f 1 0.8 0 rg 2 2 16 16 re f 0.2 g 4 12 12 3 re f")


def zero_rect_note(folder):
    # Page 1: notes with a stored look, at a point and on a 20 x 20 Rect; page 2 the same
    # without one (each reader draws its own icon there).
    pages_pdf(folder / "zero-rect-note.pdf", [
        (b"/MediaBox [0 0 300 300] /Resources << >> /Annots [7 0 R 8 0 R 9 0 R]", b"0.8 g 0 0 300 150 re f"),
        (b"/MediaBox [0 0 300 300] /Resources << >> /Annots [10 0 R 11 0 R]", b"0.8 g 0 0 300 150 re f"),
    ], [
        b"<< " + NOTE + b" /Rect [100 100 100 100] /AP << /N 12 0 R >> >>",
        b"<< " + NOTE + b" /Rect [200 220 200 220] /AP << /N 12 0 R >> >>",
        b"<< " + NOTE + b" /Rect [30 240 50 260] /AP << /N 12 0 R >> >>",
        b"<< " + NOTE + b" /Rect [100 100 100 100] >>",
        b"<< " + NOTE + b" /Rect [30 240 50 260] >>",
        ICON,
    ])


def rotated_icons(folder):
    # Icons with a stored look and NoRotate (F 28, as note tools write them) on pages turned by
    # 90 and 270 degrees: a note and a file attachment each; page 3 the same icons without
    # NoRotate (they turn with the page); page 4 notes with NoRotate and no stored look on a
    # plain page.
    no_rotate = NOTE.replace(b"/F 4", b"/F 28")
    pages_pdf(folder / "rotated-icons.pdf", [
        (b"/MediaBox [0 0 300 200] /Rotate 90 /Resources << >> /Annots [11 0 R 12 0 R 13 0 R]", marks(300, 200)),
        (b"/MediaBox [0 0 300 200] /Rotate 270 /Resources << >> /Annots [11 0 R 12 0 R 13 0 R]", marks(300, 200)),
        (b"/MediaBox [0 0 300 200] /Rotate 90 /Resources << >> /Annots [14 0 R 15 0 R]", marks(300, 200)),
        (b"/MediaBox [0 0 300 200] /Rotate 90 /Resources << >> /Annots [16 0 R 17 0 R]", b"0.8 g 0 100 300 100 re f"),
    ], [
        b"<< " + no_rotate + b" /Rect [40 40 60 60] /AP << /N 18 0 R >> >>",
        b"<< /Type /Annot /Subtype /FileAttachment /Rect [200 120 220 140] /Name /PushPin /C [0 0.5 1] /F 28"
        b" /FS 19 0 R /AP << /N 18 0 R >> >>",
        b"<< " + no_rotate + b" /Rect [150 150 170 170] /AP << /N 18 0 R >> >>",
        b"<< " + NOTE + b" /Rect [40 40 60 60] /AP << /N 18 0 R >> >>",
        b"<< " + NOTE + b" /Rect [150 150 170 170] /AP << /N 18 0 R >> >>",
        b"<< " + no_rotate + b" /Rect [40 40 60 60] >>",
        b"<< " + no_rotate + b" /Rect [150 150 170 170] /Name /Key /C [0.2 0.8 0.2] >>",
        ICON,
        b"<< /Type /Filespec /F (a.txt) /EF << /F 20 0 R >> >>",
        stream(b"/Type /EmbeddedFile", b"hello"),
    ])


def crop_outside(folder):
    pages_pdf(folder / "crop-outside.pdf", [
        (b"/MediaBox [0 0 200 150] /CropBox [300 300 400 400] /Resources << >>", marks(200, 150)),
        (b"/MediaBox [0 0 200 150] /CropBox [0 0 0 0] /Resources << >>", marks(200, 150)),
    ])


def many_states(folder):
    states = []
    content = [b"0.9 0.6 0.1 rg 0 0 150 300 re f"]
    for i in range(400):
        entries = []
        if i % 3 != 1:
            entries.append(b"/ca %.2f" % (0.3 + (i % 7) / 10))
        if i % 4 == 0:
            entries.append(b"/BM /Multiply")
        elif i % 5 == 0:
            entries.append(b"/BM /Normal")
        if not entries:
            entries.append(b"/CA 0.5")
        states.append(b"/G%d << " % i + b" ".join(entries) + b" >>")
        x, y = 15 * (i % 20), 15 * (i // 20)
        content.append(b"/G%d gs %.2f %.2f %.2f rg %d %d 14 14 re f" % (i, (i % 5) / 4, (i % 3) / 2, (i % 7) / 6, x, y))
    pages_pdf(folder / "many-states.pdf", [
        (b"/MediaBox [0 0 300 300] /Resources << /ExtGState << " + b" ".join(states) + b" >> >>",
         b"\n".join(content)),
    ])


def overlong_length(folder):
    # A reader that trusts the Length reads on to the next endstream (here: to the end of the
    # file), taking every object after the content into its data.
    content = zlib.compress(b"0 0 1 rg 20 20 100 100 re f\n" * 50, 9)
    links = [b"<< /Type /Annot /Subtype /Link /Rect [%d 0 %d 5] /Border [0 0 0] /A << /S /URI /URI (http://e.org/%d) >> >>"
             % (3 * i, 3 * i + 2, i) for i in range(100)]
    annots = b"/Annots [" + b" ".join(b"%d 0 R" % (5 + i) for i in range(100)) + b"]"
    write_pdf(folder / "overlong-length.pdf", [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R " + annots + b" >>",
        b"<< /Filter /FlateDecode /Length %d >>\nstream\n" % (len(content) + 60) + content + b"\nendstream",
    ] + links)


def double_deflate(data_len):
    # Zeros in chunks, so the script itself never holds the whole inflated size.
    inner = zlib.compressobj(9)
    parts = []
    chunk = b" " * (1 << 20)
    for _ in range(data_len >> 20):
        parts.append(inner.compress(chunk))
    parts.append(inner.flush())
    once = b"".join(parts)
    return zlib.compress(once, 9)


def content_bomb(folder):
    # Page 1 is plain; page 2's content is 4 GiB of blanks (content whitespace) deflated twice,
    # a few kilobytes in the file.
    write_pdf(folder / "content-bomb.pdf", [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Contents 4 0 R >>",
        stream(b"", b"0 0 1 rg 20 20 160 160 re f"),
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Contents 6 0 R >>",
        stream(b"/Filter [/FlateDecode /FlateDecode]", double_deflate(4 << 30)),
    ])


def giant_token(folder):
    # "0 0 1 rg" then one name of 256 MiB: a single token, read whole if the budget waits for
    # its end.
    body = zlib.compressobj(9)
    parts = [body.compress(b"0 0 1 rg 20 20 160 160 re f\n/")]
    chunk = b"A" * (1 << 20)
    for _ in range(256):
        parts.append(body.compress(chunk))
    parts.append(body.compress(b" gs\n"))
    parts.append(body.flush())
    data = zlib.compress(b"".join(parts), 9)
    write_pdf(folder / "giant-token.pdf", [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Contents 4 0 R >>",
        stream(b"/Filter [/FlateDecode /FlateDecode]", data),
    ])


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("repairs")
    folder.mkdir(parents=True, exist_ok=True)
    softmask_bbox(folder)
    userunit(folder)
    zero_rect_note(folder)
    rotated_icons(folder)
    crop_outside(folder)
    many_states(folder)
    overlong_length(folder)
    content_bomb(folder)
    giant_token(folder)


if __name__ == "__main__":
    main()
