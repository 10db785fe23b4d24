#!/usr/bin/env python3
"""Two pages of a form: fields on both, an outline item and a link on page 1 to page 2, and a
named destination to page 2. usage: make-reportlab-form.py out.pdf"""
import sys
from reportlab.pdfgen import canvas
from reportlab.lib.colors import black

c = canvas.Canvas(sys.argv[1], pagesize=(400, 300))
c.setTitle("Two-page form")
c.drawString(40, 260, "Page one keeps: applicant details")
c.bookmarkPage("first")
c.addOutlineEntry("Applicant", "first", level=0)
c.acroForm.textfield(name="applicant", value="Ada Keeper", x=40, y=200, width=200, height=20)
c.acroForm.checkbox(name="agree", checked=True, x=40, y=160, size=14)
c.linkAbsolute("to the signature page", "second", Rect=(40, 100, 240, 120))
c.drawString(40, 105, "Go to the signature page")
c.showPage()
c.drawString(40, 260, "Page two goes: Zebrafish signature section")
c.bookmarkPage("second")
c.addOutlineEntry("Signature", "second", level=0)
c.acroForm.textfield(name="signer", value="Quentin Removed", x=40, y=200, width=200, height=20)
c.acroForm.radio(name="choice", value="yes", selected=True, x=40, y=160, size=14)
c.acroForm.radio(name="choice", value="no", selected=False, x=80, y=160, size=14)
c.showPage()
c.save()

# ReportLab resolves a link to a page not yet written to the current page: the link and a named
# destination to page 2 are added afterwards with pikepdf.
import pikepdf
pdf = pikepdf.open(sys.argv[1], allow_overwriting_input=True)
second = pdf.pages[1].obj
link = pdf.make_indirect(pikepdf.Dictionary(Type=pikepdf.Name.Annot, Subtype=pikepdf.Name.Link,
                                            Rect=[40, 70, 240, 90], Border=[0, 0, 0],
                                            Dest=[second, pikepdf.Name.Fit]))
pdf.pages[0].obj.Annots.append(link)
pdf.Root.Names = pikepdf.Dictionary(Dests=pdf.make_indirect(pikepdf.Dictionary(
    Names=[pikepdf.String("signature"), pikepdf.Array([second, pikepdf.Name.Fit]),
           pikepdf.String("start"), pikepdf.Array([pdf.pages[0].obj, pikepdf.Name.Fit])])))
pdf.save(sys.argv[1])
