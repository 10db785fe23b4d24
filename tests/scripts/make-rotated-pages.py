#!/usr/bin/env python3
# The turned pages of the typing tests: qpdf --rotate copies of pdflatex-without.pdf, one of
# them with a crop box offset from the media box, and a ReportLab page set sideways (a
# landscape media box turned by /Rotate 90, its text upright in PDF space).
import subprocess
import sys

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
