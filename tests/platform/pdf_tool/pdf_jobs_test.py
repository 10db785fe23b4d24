"""The plugin's command line and its qpdf and Ghostscript jobs, run through the built archive."""
import codecs
import os
import re
import subprocess
import unittest

from plugin_support import PluginCase, b64line, enc, have, sign


class CommandLineWatch:
    """The command line of every program a job runs, traced at each execve (the job's own
    processes only, and none missed however briefly it runs); notes those holding secret."""

    def __init__(self, secret, log):
        self.secret = secret
        self.log = log
        self.leaks = []
        self.seen = 0

    def wrap(self, argv):
        return ["strace", "-f", "-qq", "--seccomp-bpf", "-e", "trace=execve", "-e", "signal=none", "-s", "65536",
                "-o", self.log, "--"] + argv

    def read(self):
        with open(self.log, "rb") as f:
            for line in f:
                m = re.search(rb'execve\("(?:[^"\\]|\\.)*", \[(.*?)\], ', line)
                if not m:
                    continue
                args = [codecs.escape_decode(a)[0] for a in re.findall(rb'"((?:[^"\\]|\\.)*)"', m.group(1))]
                if any(a.endswith(b"/qpdf") or a.endswith(b"/gs") for a in args[:1]):
                    self.seen += 1
                if self.secret in args or any(a.endswith(b"=" + self.secret) for a in args):
                    self.leaks.append(args)


class ProtocolTest(PluginCase):
    def test_refused_command_lines_write_nothing(self):
        src = self.corpus("pic.pdf")
        out = os.path.join(self.dir, "out.pdf")
        before = self.listing()
        good = self.command([src], "compress", "level=low;psw=", out, operate=True)
        i = good.index("-o")
        cases = {
            "wrong signature": (good[:-1] + ["0" * 32], 3),
            "signature of another output": (good[:-1] + [sign(enc(out + "x"))], 3),
            "no -o": (good[:i] + good[i + 2:], 2),
            "unknown job": ([a if a != "compress" else "shred" for a in good], 2),
            "input not Base64": ([a if a != enc(src) else "%%%" for a in good], 2),
            "relative input": ([a if a != enc(src) else enc("pic.pdf") for a in good], 2),
            "unknown option word": ([a if a != "level=low;psw=" else "level=max;psw=" for a in good], 2),
        }
        for name, (argv, code) in cases.items():
            with self.subTest(name):
                r = subprocess.run(argv, capture_output=True, timeout=120)
                self.assertEqual(r.returncode, code, name)
                self.assertEqual(self.listing(), before, name)

    def test_password_with_separators_and_non_ascii_path(self):
        # qpdf makes an encrypted copy whose user password holds ";" and "=".
        password = "a;b=c;psw=d"
        src = os.path.join(self.dir, "Zürich dossier ü.pdf")
        subprocess.run(["qpdf", "--encrypt", password, "owner", "256", "--", self.corpus("pic.pdf"), src], check=True)
        out = os.path.join(self.dir, "Zürich_Compressed.pdf")
        for options, stdin in (("level=low;psw=" + password, b""), ("level=low;psw=@stdin", b64line(password))):
            with self.subTest(options=options[:14]):
                if os.path.exists(out):
                    os.unlink(out)
                r = self.run_job([src], "compress", options, out, stdin=stdin, operate=True)
                self.assertJob(r)
                self.qpdf_check(out, password)
                self.assertNotIn(password.encode(), r.stdout)


class PdfJobsTest(PluginCase):
    def test_merge_keeps_order_and_page_sizes(self):
        a, b = self.corpus("makeindex.pdf"), self.corpus("pic.pdf")
        out = os.path.join(self.dir, "merged.pdf")
        self.assertJob(self.run_job([a, b], "merge", None, out, operate=True, input_options=["psw=", "psw="]))
        self.qpdf_check(out)
        info = subprocess.run(["pdfinfo", "-f", "9", "-l", "9", out], capture_output=True, text=True).stdout
        self.assertRegex(info, r"Pages: +9\n")
        self.assertRegex(info, r"Page +9 size: +440 x 307.813 pts")

    def test_split_methods(self):
        src = self.corpus("dvipdfmx.pdf")
        cases = [
            ("method=0;pages=10;psw=", [10, 10, 10, 10, 8]),
            ("method=1;pages=5;psw=", [10, 10, 10, 9, 9]),
            ("method=2;pages=1-2,3-6;psw=", [2, 4]),
        ]
        for n, (options, sizes) in enumerate(cases):
            with self.subTest(options):
                out = os.path.join(self.dir, "split%d" % n)
                self.assertJob(self.run_job([src], "split", options, out, operate=True))
                parts = sorted(os.listdir(out), key=lambda s: int(s.rsplit("_", 1)[1][:-4]))
                self.assertEqual([self.pages(os.path.join(out, p)) for p in parts], sizes)
                for p in parts:
                    self.qpdf_check(os.path.join(out, p))
        out = os.path.join(self.dir, "outside")
        self.assertJob(self.run_job([src], "split", "method=2;pages=21-110;psw=", out, operate=True), 5)
        self.assertFalse(os.path.exists(out))

    @unittest.skipUnless(have("gs"), "Ghostscript (gs) is not installed")
    def test_compress_never_grows(self):
        src = self.corpus("makeindex.pdf")
        for level in ("high", "medium", "low"):
            with self.subTest(level):
                out = os.path.join(self.dir, level + ".pdf")
                self.assertJob(self.run_job([src], "compress", "level=%s;psw=" % level, out, operate=True))
                self.assertLessEqual(os.stat(out).st_size, os.stat(src).st_size)
                self.qpdf_check(out)

    @unittest.skipUnless(have("gs"), "Ghostscript (gs) is not installed")
    @unittest.skipUnless(have("strace"), "strace is not installed")
    def test_compress_keeps_encryption_and_rejects_wrong_password(self):
        src = self.corpus("encrypted-aes256-user-owner.pdf")
        out = os.path.join(self.dir, "sealed.pdf")
        watch = CommandLineWatch(b"user", os.path.join(self.root, "execve.log"))
        self.assertJob(self.run_job([src], "compress", "level=high;psw=@stdin", out, stdin=b64line("user"),
                                    operate=True, wrap=watch.wrap))
        watch.read()
        self.assertGreater(watch.seen, 0)
        self.assertEqual(watch.leaks, [])
        shown = subprocess.run(["qpdf", "--show-encryption", "--password=user", out], capture_output=True, text=True)
        self.assertIn("R = 6", shown.stdout)
        self.assertNotEqual(subprocess.run(["qpdf", "--check", out], capture_output=True).returncode, 0)
        wrong = os.path.join(self.dir, "wrong.pdf")
        self.assertJob(self.run_job([src], "compress", "level=low;psw=@stdin", wrong, stdin=b64line("nope"),
                                    operate=True), 4)
        self.assertFalse(os.path.exists(wrong))

    def test_taken_output_name_is_never_replaced(self):
        src = self.corpus("pic.pdf")
        out = os.path.join(self.dir, "taken.pdf")
        with open(out, "wb") as f:
            f.write(b"someone else's")
        self.assertJob(self.run_job([src], "compress", "level=low;psw=", out, operate=True), 7)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), b"someone else's")
        self.assertEqual([n for n in self.listing() if n.endswith(".part")], [])


if __name__ == "__main__":
    unittest.main()
