#!/usr/bin/env python3
# The turned pages of the typing tests: qpdf --rotate copies of pdflatex-without.pdf, two of
# them with a crop box offset from the media box, a ReportLab page set sideways (a portrait
# media box turned by /Rotate 90, its text upright in PDF space), the same page with its text
# turned back so that it reads upright in the view, a qpdf --rotate=+90 copy of a
# LibreOffice Writer page, and Ghostscript's copies of that one and of it turned by 180 degrees
# (the turn moved into the content, /Rotate 0).
import os
import subprocess
import sys
import tempfile

import pikepdf
from reportlab.pdfgen import canvas
from reportlab.lib.pagesizes import A4

corpus = sys.argv[1] if len(sys.argv) > 1 else "tests/data/corpus"
source = corpus + "/pdflatex-without.pdf"
for turn in (90, 180, 270):
    subprocess.run(["qpdf", "--rotate=+%d" % turn, source, "%s/pdflatex-without-rot%d.pdf" % (corpus, turn)],
                   check=True)
pdf = pikepdf.open(corpus + "/pdflatex-without-rot90.pdf")
pdf.pages[0].CropBox = pikepdf.Array([40, 60, 560, 800])
pdf.save(corpus + "/pdflatex-without-rot90-crop.pdf", static_id=True)
pdf = pikepdf.open(corpus + "/pdflatex-without-rot270.pdf")
pdf.pages[0].CropBox = pikepdf.Array([30, 50, 570, 780])
pdf.save(corpus + "/pdflatex-without-rot270-crop.pdf", static_id=True)

c = canvas.Canvas(corpus + "/reportlab-rot90.pdf", pagesize=A4, pageCompression=1, invariant=1)
c.setPageRotation(90)
text = c.beginText(72, 520)
text.setFont("Helvetica", 11, 14)
for line in ["Plain words fill this paragraph so that the page has a body of text that runs on",
             "over several lines, each of them set by the same simple font and the same leading,",
             "the way a small report or a letter would be set by a program that writes its pages",
             "directly without any other layout program between the words and the finished file.",
             "The last line of the paragraph is a little shorter than the others."]:
    text.textLine(line)
c.drawText(text)
c.showPage()
c.save()

c = canvas.Canvas(corpus + "/reportlab-rot90-upright.pdf", pagesize=A4, pageCompression=1, invariant=1)
c.setPageRotation(90)
c.translate(A4[0], 0)
c.rotate(90)
text = c.beginText(72, 520)
text.setFont("Helvetica", 11, 14)
for line in ["Plain words fill this paragraph so that the page has a body of text that runs on",
             "over several lines, each of them set by the same simple font and the same leading,",
             "the way a small report or a letter would be set by a program that writes its pages",
             "directly without any other layout program between the words and the finished file.",
             "The last line of the paragraph is a little shorter than the others."]:
    text.textLine(line)
c.drawText(text)
c.showPage()
c.save()

with tempfile.TemporaryDirectory() as work:
    with open(os.path.join(work, "lo.txt"), "w") as f:
        f.write("A short letter from a word processor has a paragraph of plain text that wraps over several "
                "lines of the page, so that typing into the middle of it has to flow the words that follow "
                "onto the next lines and keep every one of them. The paragraph goes on long enough to give "
                "four or five lines at the default size of the page and its margins, and it ends with a "
                "shorter line.\n")
    subprocess.run(["soffice", "--headless", "--convert-to", "pdf", "--outdir", work, os.path.join(work, "lo.txt")],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["qpdf", "--rotate=+90", os.path.join(work, "lo.pdf"), corpus + "/libreoffice-writer-rot90.pdf"],
                   check=True)
subprocess.run(["gs", "-q", "-sDEVICE=pdfwrite", "-dAutoRotatePages=/None", "-o",
                corpus + "/ghostscript-flattened-rot90.pdf", corpus + "/libreoffice-writer-rot90.pdf"], check=True)
with tempfile.TemporaryDirectory() as work:
    subprocess.run(["qpdf", "--rotate=+90", corpus + "/libreoffice-writer-rot90.pdf", os.path.join(work, "rot180.pdf")],
                   check=True)
    subprocess.run(["gs", "-q", "-sDEVICE=pdfwrite", "-dAutoRotatePages=/None", "-o",
                    corpus + "/ghostscript-flattened-rot180.pdf", os.path.join(work, "rot180.pdf")], check=True)
