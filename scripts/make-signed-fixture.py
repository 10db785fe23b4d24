#!/usr/bin/env python3
"""Makes tests/data/corpus/byrne-signed.pdf: page 1 of byrne-latex.pdf (taken out by qpdf) with
two signature fields, each signed in an update of its own, the way signing programs append
them. The first signature covers the file up to its update, the second the whole file.

The signatures are detached CMS made by openssl with a key and a self-signed certificate made
for the run and thrown away after it; pdfsig says "Signature is Valid." for both (the
certificate itself is not trusted). The engine plays no part in making the file, so that the
tests that read it check the engine against bytes it did not write.

    scripts/make-signed-fixture.py [output]
"""

import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.join(ROOT, "tests", "data", "corpus", "byrne-latex.pdf")
OUTPUT = os.path.join(ROOT, "tests", "data", "corpus", "byrne-signed.pdf")
CONTENTS_BYTES = 4096  # room for the CMS signature, hex-encoded twice as long
RANGE_PLACEHOLDER = b"[0 0000000000 0000000000 0000000000]"


def run(argv):
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def objects_by_qpdf(path):
    """Object number -> body as qpdf shows it, for a file whose objects are in object streams."""
    listing = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", path], check=True,
                             stdout=subprocess.PIPE).stdout
    found = {}
    for number in sorted(set(int(n) for n in re.findall(rb'"obj:(\d+) 0 R"', listing))):
        body = subprocess.run(["qpdf", "--show-object=%d" % number, path], check=True,
                              stdout=subprocess.PIPE).stdout.strip()
        found[number] = body
    return found


def objects_of(data):
    """Object number -> body, for the objects of every section (later ones win)."""
    found = {}
    for m in re.finditer(rb"(?m)^(\d+) 0 obj\s*(.*?)\s*endobj", data, re.S):
        found[int(m.group(1))] = m.group(2)
    return found


def last_trailer(data):
    if b"trailer" not in data:
        # Only a cross-reference stream: its dictionary is the trailer.
        at = data.rindex(b"/Type /XRef")
        start = data.rindex(b"obj", 0, at) + 3
        return data[start:data.index(b"stream", at)].strip()
    at = data.rindex(b"trailer")
    end = data.index(b"startxref", at)
    return data[at + len(b"trailer"):end].strip()


def startxref_of(data):
    return int(re.findall(rb"startxref\s+(\d+)", data)[-1])


def append_update(data, objects):
    """The file with an update holding the given objects (number -> body) and a classic
    cross-reference section chained to the one before."""
    trailer = last_trailer(data)
    size = int(re.search(rb"/Size (\d+)", trailer).group(1))
    doc_id = re.search(rb"/ID\s*(\[.*?\])", trailer, re.S).group(1)
    root = re.search(rb"/Root (\d+ 0 R)", trailer).group(1)
    prev = startxref_of(data)
    out = bytearray(data)
    if not out.endswith(b"\n"):
        out += b"\n"
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    size = max([size] + [n + 1 for n in objects])
    xref_at = len(out)
    out += b"xref\n0 1\n0000000000 65535 f \n"
    for number in sorted(objects):
        out += b"%d 1\n%010d 00000 n \n" % (number, offsets[number])
    out += b"trailer\n<< /Size %d /Root %s /Prev %d /ID %s >>\nstartxref\n%d\n%%%%EOF\n" % (
        size, root, prev, doc_id, xref_at)
    return bytes(out)


def sign_last(data, work, key, cert):
    """Fills in the byte range and the signature of the value the last update holds."""
    at = data.rindex(RANGE_PLACEHOLDER)
    start = data.index(b"/Contents <", at) + len(b"/Contents ")
    end = data.index(b">", start) + 1
    ranges = b"[0 %d %d %d]" % (start, end, len(data) - end)
    data = data[:at] + ranges.ljust(len(RANGE_PLACEHOLDER)) + data[at + len(RANGE_PLACEHOLDER):]
    signed = os.path.join(work, "signed.bin")
    der = os.path.join(work, "sig.der")
    with open(signed, "wb") as f:
        f.write(data[:start] + data[end:])
    run(["openssl", "cms", "-sign", "-binary", "-outform", "DER", "-md", "sha256", "-in", signed,
         "-signer", cert, "-inkey", key, "-out", der])
    with open(der, "rb") as f:
        signature = f.read().hex().encode()
    room = end - start - 2
    if len(signature) > room:
        sys.exit("signature larger than its room")
    return data[:start + 1] + signature.ljust(room, b"0") + data[end - 1:]


def signature_value(name, date):
    return (b"<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange "
            + RANGE_PLACEHOLDER + b" /Contents <" + b"0" * (2 * CONTENTS_BYTES) + b"> /Name ("
            + name + b") /M (D:" + date + b"Z) >>")


def widget(name, value, page, rect):
    return (b"<< /Type /Annot /Subtype /Widget /FT /Sig /T (" + name + b") /V %d 0 R /F 132 /P %d 0 R "
            b"/Rect [" % (value, page) + rect + b"] >>")


def main():
    # --object-streams: the page's objects in object streams and a cross-reference stream, the
    # signatures appended with classic tables (byrne-signed-objstm.pdf).
    packed = "--object-streams" in sys.argv[1:]
    args = [a for a in sys.argv[1:] if a != "--object-streams"]
    output = args[0] if args else (OUTPUT.replace(".pdf", "-objstm.pdf") if packed else OUTPUT)
    with tempfile.TemporaryDirectory() as work:
        key = os.path.join(work, "key.pem")
        cert = os.path.join(work, "cert.pem")
        run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
             "-subj", "/CN=Tavrin Fixture Signer", "-days", "36500"])
        page_file = os.path.join(work, "page.pdf")
        run(["qpdf", "--empty", "--deterministic-id", "--object-streams=disable", "--pages", SOURCE, "1",
             "--", page_file])
        if packed:
            packed_file = os.path.join(work, "packed.pdf")
            run(["qpdf", "--deterministic-id", "--object-streams=generate", page_file, packed_file])
            page_file = packed_file
        with open(page_file, "rb") as f:
            data = f.read()
        objects = objects_by_qpdf(page_file) if packed else objects_of(data)
        trailer = last_trailer(data)
        size = int(re.search(rb"/Size (\d+)", trailer).group(1))
        root = int(re.search(rb"/Root (\d+) 0 R", trailer).group(1))
        page = int(re.search(rb"/Kids \[ (\d+) 0 R", objects[int(re.search(
            rb"/Pages (\d+) 0 R", objects[root]).group(1))]).group(1))
        annots = int(re.search(rb"/Annots (\d+) 0 R", objects[page]).group(1))

        # First update: the author's field and signature, the form, the widget on the page.
        form, author_value, author = size, size + 1, size + 2
        annot_list = objects[annots].rstrip()[:-1].rstrip()
        data = append_update(data, {
            root: objects[root][:-2].rstrip() + b" /AcroForm %d 0 R >>" % form,
            form: b"<< /Fields [%d 0 R] /SigFlags 3 >>" % author,
            annots: annot_list + b" %d 0 R ]" % author,
            author_value: signature_value(b"Author", b"20260101120000"),
            author: widget(b"Author", author_value, page, b"72 40 252 90"),
        })
        data = sign_last(data, work, key, cert)

        # Second update: a reviewer's field beside it, signed over the whole file.
        reviewer_value, reviewer = size + 3, size + 4
        data = append_update(data, {
            form: b"<< /Fields [%d 0 R %d 0 R] /SigFlags 3 >>" % (author, reviewer),
            annots: annot_list + b" %d 0 R %d 0 R ]" % (author, reviewer),
            reviewer_value: signature_value(b"Reviewer", b"20260102120000"),
            reviewer: widget(b"Reviewer", reviewer_value, page, b"320 40 500 90"),
        })
        data = sign_last(data, work, key, cert)
    with open(output, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
