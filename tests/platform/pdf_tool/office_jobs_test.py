"""The plugin's LibreOffice jobs and its ending on SIGTERM, in one slower group: the Office
files are made at test time by soffice itself."""
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from plugin_support import PluginCase, have, session_processes


def soffice(args, cwd, profile):
    subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--norestore"] + args,
                   cwd=cwd, check=True, capture_output=True, timeout=240)


def pdftext(path):
    return subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True, check=True).stdout


def soffice_processes(session):
    """The LibreOffice processes a job started: those of its own session."""
    return {pid for pid, argv in session_processes(session).items() if any(b"soffice" in a for a in argv)}


@unittest.skipUnless(have("soffice"), "LibreOffice (soffice) is not installed")
class OfficeJobsTest(PluginCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.docs = os.path.join(cls.root, "docs")
        os.mkdir(cls.docs)
        profile = tempfile.mkdtemp(dir=cls.root)
        with open(os.path.join(cls.docs, "letter.txt"), "w") as f:
            f.write("Quarterly letter from Tavrin\n")
        with open(os.path.join(cls.docs, "sheet.csv"), "w") as f:
            f.write("Item,Amount\nPencils,12\n")
        soffice(["--convert-to", "docx:MS Word 2007 XML", "letter.txt"], cls.docs, profile)
        soffice(["--convert-to", "xlsx:Calc MS Excel 2007 XML", "sheet.csv"], cls.docs, profile)
        # A slide deck from a PDF page: Impress's own PDF import.
        shutil.copyfile(os.path.join(os.environ["TAVRIN_CORPUS_DIR"], "pic.pdf"), os.path.join(cls.docs, "deck.pdf"))
        soffice(["--infilter=impress_pdf_import", "--convert-to", "pptx:Impress MS PowerPoint 2007 XML", "deck.pdf"],
                cls.docs, profile)

    def test_office_to_pdf_and_back(self):
        cases = [("letter.docx", "word2pdf", "Quarterly letter"), ("sheet.xlsx", "excel2pdf", "Pencils"),
                 ("deck.pptx", "ppt2pdf", None)]
        for name, job, text in cases:
            with self.subTest(job):
                src = os.path.join(self.docs, name)
                out = os.path.join(self.dir, name + ".pdf")
                self.assertJob(self.run_job([src], job, None, out))
                self.qpdf_check(out)
                if text:
                    self.assertIn(text, pdftext(out))

        letter = os.path.join(self.dir, "letter.docx.pdf")
        word = os.path.join(self.dir, "letter back.docx")
        self.assertJob(self.run_job([letter], "pdf2word", "format=docx;pages=1-1;psw=", word))
        profile = tempfile.mkdtemp(dir=self.root)
        soffice(["--convert-to", "txt:Text", "--outdir", self.dir, word], self.dir, profile)
        with open(os.path.join(self.dir, "letter back.txt"), encoding="utf-8-sig") as f:
            self.assertIn("Quarterly letter", f.read())

        sheet = os.path.join(self.dir, "sheet.xlsx")
        self.assertJob(self.run_job([os.path.join(self.dir, "sheet.xlsx.pdf")], "pdf2office",
                                    "format=excel;pages=1-1;psw=", sheet))
        slides = os.path.join(self.dir, "deck.pptx")
        self.assertJob(self.run_job([self.corpus("pic.pdf")], "pdf2ppt", "format=pptx;pages=1-1;psw=", slides))
        for path in (sheet, slides):
            with open(path, "rb") as f:
                self.assertEqual(f.read(2), b"PK")

    def test_a_file_that_is_not_what_its_name_says_fails_with_a_reason(self):
        rng = bytes((i * 7919 + 13) % 251 for i in range(3000))
        cases = [("noise.docx", "word2pdf", rng), ("noise.doc", "word2pdf", rng), ("noise.xlsx", "excel2pdf", rng),
                 ("noise.pptx", "ppt2pdf", rng), ("noise.rtf", "word2pdf", rng),
                 ("text.csv", "excel2pdf", b"a,b\n\x00\x01")]
        for name, job, data in cases:
            with self.subTest(name):
                src = os.path.join(self.dir, name)
                with open(src, "wb") as f:
                    f.write(data)
                out = os.path.join(self.dir, name + ".pdf")
                result = self.run_job([src], job, None, out)
                text = result.stdout.decode(errors="replace")
                self.assertEqual(result.returncode, 4, text)
                self.assertIn("pdf_tool: input is not a", text.strip().splitlines()[-1])
                self.assertFalse(os.path.exists(out))
        # An old-format name over an RTF document, as Word writes them, still converts.
        rtf = os.path.join(self.dir, "letter.doc")
        with open(rtf, "w") as f:
            f.write("{\\rtf1\\ansi Old letter from Tavrin\\par}")
        out = os.path.join(self.dir, "letter.doc.pdf")
        self.assertJob(self.run_job([rtf], "word2pdf", None, out))
        self.assertIn("Old letter", pdftext(out))

    def test_sigterm_ends_the_job_and_leaves_nothing(self):
        src = os.path.join(self.docs, "letter.docx")
        out = os.path.join(self.dir, "cancelled.pdf")
        # In a session of its own: what the job starts keeps that session, even once orphaned,
        # and no other LibreOffice of the machine is counted.
        proc = subprocess.Popen(self.command([src], "word2pdf", None, out), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, start_new_session=True)
        # Until LibreOffice runs under the plugin (it restarts itself once with a new profile).
        started = set()
        for _ in range(600):
            started = soffice_processes(proc.pid)
            if started or proc.poll() is not None:
                break
            time.sleep(0.05)
        self.assertTrue(started, "soffice never started")
        proc.send_signal(signal.SIGTERM)
        start = time.monotonic()
        proc.wait(timeout=10)
        self.assertLess(time.monotonic() - start, 3.0)  # a bound against a hang, not a timing claim
        self.assertNotEqual(proc.returncode, 0)
        time.sleep(0.2)
        self.assertEqual(session_processes(proc.pid), {})
        self.assertFalse(os.path.exists(out))
        self.assertEqual([n for n in os.listdir(self.dir) if n.endswith(".part")], [])

    def test_output_taken_meanwhile_is_left_alone(self):
        src = os.path.join(self.docs, "letter.docx")
        out = os.path.join(self.dir, "raced.pdf")
        proc = subprocess.Popen(self.command([src], "word2pdf", None, out), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL)
        with open(out, "wb") as f:
            f.write(b"another page's result")
        self.assertEqual(proc.wait(timeout=240), 7)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), b"another page's result")


if __name__ == "__main__":
    unittest.main()
