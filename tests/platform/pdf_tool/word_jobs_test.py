"""PDF to Word on real files of different producers: one Word page for each PDF page, the text in
reading order, checked by LibreOffice turning the Word file back into a PDF."""
import os
import re
import subprocess
import tempfile
import unittest
import zipfile

from plugin_support import PluginCase, have

# (corpus file, pages converted): Distiller from dvips, LuaTeX with hyperref, Chrome's Skia, dvipdfmx slides.
FILES = [("makeindex.pdf", "1-3"), ("byrne-latex.pdf", "2-4"), ("luaharfbuzz.pdf", "1-3"),
         ("tug2003-slides.pdf", "1-3")]


def page_words(pdf, page):
    text = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), "-enc", "UTF-8", pdf, "-"],
                          capture_output=True, text=True, check=True).stdout
    return [w.lower() for w in re.findall(r"[A-Za-z]{4,}", text)]


def in_order(needles, haystack):
    it = iter(haystack)
    return all(any(n == h for h in it) for n in needles)


@unittest.skipUnless(have("soffice") and have("pdftotext"), "LibreOffice or poppler-utils is not installed")
class PdfToWordTest(PluginCase):
    def back_to_pdf(self, docx):
        profile = tempfile.mkdtemp(dir=self.root)
        subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
                        "--convert-to", "pdf", "--outdir", self.dir, docx],
                       check=True, capture_output=True, timeout=240)
        return os.path.splitext(docx)[0] + ".pdf"

    def test_one_word_page_per_pdf_page_in_reading_order(self):
        for name, pages in FILES:
            with self.subTest(name):
                src = self.corpus(name)
                out = os.path.join(self.dir, name[:-4] + "-word.docx")
                self.assertJob(self.run_job([src], "pdf2word", "format=docx;pages=%s;psw=" % pages, out))
                with zipfile.ZipFile(out) as z:
                    self.assertIn("word/document.xml", z.namelist())
                back = self.back_to_pdf(out)
                first, last = (int(p) for p in pages.split("-"))
                self.assertEqual(self.pages(back), last - first + 1)
                for i, page in enumerate(range(first, last + 1)):
                    want = page_words(src, page)[:12]
                    got = page_words(back, i + 1)
                    self.assertTrue(want, "page %d has words" % page)
                    self.assertTrue(in_order(want, got), "page %d: %s not in %s" % (page, want, got[:40]))

    def test_doc_and_rtf_keep_the_pages(self):
        src = self.corpus("makeindex.pdf")
        for fmt in ("doc", "rtf"):
            with self.subTest(fmt):
                out = os.path.join(self.dir, "index-as-" + fmt + "." + fmt)
                self.assertJob(self.run_job([src], "pdf2word", "format=%s;pages=1-2;psw=" % fmt, out))
                self.assertEqual(self.pages(self.back_to_pdf(out)), 2)


if __name__ == "__main__":
    unittest.main()
