"""The plugin's command line and its qpdf and Ghostscript jobs, run through the built archive."""
import codecs
import json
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


def qpdf_json(path, key):
    r = subprocess.run(["qpdf", "--json=2", "--json-key=" + key, path], capture_output=True, text=True)
    return json.loads(r.stdout)


def qpdf_objects(path):
    r = subprocess.run(["qpdf", "--json-output=2", "--json-stream-data=none", path, "-"], capture_output=True,
                       text=True)
    return json.loads(r.stdout)["qpdf"][1]


def deref(objs, v):
    while isinstance(v, str) and v.endswith(" R"):
        v = objs.get("obj:" + v, {}).get("value")
    return v


def named_dest(objs, name):
    # Only what the test files use: the catalog's /Dests dictionary or its /Names /Dests tree.
    catalog = deref(objs, objs["trailer"]["value"]["/Root"])
    key = name[1:] if name.startswith("/") else name[2:]
    dests = deref(objs, catalog.get("/Dests")) or {}
    if "/" + key in dests:
        return deref(objs, dests["/" + key])
    stack = [deref(objs, (deref(objs, catalog.get("/Names")) or {}).get("/Dests"))]
    while stack:
        node = stack.pop() or {}
        pairs = deref(objs, node.get("/Names")) or []
        for i in range(0, len(pairs) - 1, 2):
            if pairs[i] in ("u:" + key, name):
                return deref(objs, pairs[i + 1])
        stack += [deref(objs, k) for k in deref(objs, node.get("/Kids")) or []]
    return None


class PdfJobsTest(PluginCase):
    def test_merge_keeps_order_and_page_sizes(self):
        a, b = self.corpus("makeindex.pdf"), self.corpus("pic.pdf")
        out = os.path.join(self.dir, "merged.pdf")
        self.assertJob(self.run_job([a, b], "merge", None, out, operate=True, input_options=["psw=", "psw="]))
        self.qpdf_check(out)
        info = subprocess.run(["pdfinfo", "-f", "9", "-l", "9", out], capture_output=True, text=True).stdout
        self.assertRegex(info, r"Pages: +9\n")
        self.assertRegex(info, r"Page +9 size: +440 x 307.813 pts")

    def test_a_failed_merge_names_its_input(self):
        good = self.corpus("pic.pdf")
        locked = self.corpus("encrypted-aes256-user-owner.pdf")
        damaged = os.path.join(self.dir, "damaged.pdf")
        with open(damaged, "wb") as f:
            f.write(b"%PDF-1.4\nnot a document")
        # A real file cut off after 3000 bytes: qpdf opens it, but cannot write it out.
        cut = os.path.join(self.dir, "cut.pdf")
        with open(self.corpus("makeindex.pdf"), "rb") as src, open(cut, "wb") as f:
            f.write(src.read(3000))
        cases = [([good, locked], "input 2: the password is wrong"),
                 ([good, cut, good], "input 2: input is not a readable PDF"),
                 ([good, good, damaged], "input 3: input is not a readable PDF"),
                 ([os.path.join(self.dir, "gone.pdf"), good], "input 1: input missing or unreadable")]
        for inputs, last in cases:
            with self.subTest(last):
                out = os.path.join(self.dir, "merged.pdf")
                result = self.run_job(inputs, "merge", None, out, operate=True, input_options=["psw="] * len(inputs))
                text = result.stdout.decode(errors="replace")
                self.assertEqual(result.returncode, 4, text)
                self.assertEqual(text.strip().splitlines()[-1], "pdf_tool: " + last)
                self.assertFalse(os.path.exists(out))

    def test_merge_keeps_links_and_outlines(self):
        # Named destinations (Chrome), an outline with nesting (dvipdfmx), LaTeX's outline and links.
        inputs = [self.corpus("luaharfbuzz.pdf"), self.corpus("tug2003-slides.pdf"), self.corpus("byrne-latex.pdf")]
        out = os.path.join(self.dir, "merged.pdf")
        self.assertJob(self.run_job(inputs, "merge", None, out, operate=True, input_options=["psw="] * 3))
        self.qpdf_check(out)
        offsets, total = [], 0
        for path in inputs:
            offsets.append(total)
            total += self.pages(path)
        self.assertEqual(self.pages(out), total)

        def flat(path, shift=0):
            # Page positions as qpdf gives them, or from the item's /D destination (LaTeX's outlines).
            refs = [p["object"] for p in qpdf_json(path, "pages")["pages"]]

            def walk(items):
                for item in items:
                    pos = item["destpageposfrom1"]
                    dest = item["dest"]
                    if isinstance(dest, dict):
                        dest = dest.get("/D")
                    if pos is None and isinstance(dest, list) and dest and dest[0] in refs:
                        pos = refs.index(dest[0]) + 1
                    yield item["title"], (pos or 0) + shift
                    yield from walk(item["kids"])
            return list(walk(qpdf_json(path, "outlines")["outlines"]))
        want = []
        for path, offset in zip(inputs, offsets):
            want += flat(path, offset)
        got = flat(out)
        self.assertGreater(len(want), 80)
        self.assertEqual(got, want)

        # Every internal link of the inputs is still there and lands on a merged page.
        def links(path):
            objs = qpdf_objects(path)
            pages = [p["object"] for p in qpdf_json(path, "pages")["pages"]]
            found = []
            for page_no, ref in enumerate(pages):
                annots = deref(objs, deref(objs, ref).get("/Annots")) or []
                for a in annots:
                    a = deref(objs, a)
                    dest = deref(objs, a.get("/Dest"))
                    action = deref(objs, a.get("/A")) or {}
                    if dest is None and action.get("/S") == "/GoTo":
                        dest = deref(objs, action.get("/D"))
                    if dest is None:
                        continue
                    if isinstance(dest, str):
                        dest = named_dest(objs, dest)
                    if isinstance(dest, dict):
                        dest = deref(objs, dest.get("/D"))
                    target = pages.index(dest[0]) if isinstance(dest, list) and dest and dest[0] in pages else None
                    found.append((page_no, target))
            return found
        want = []
        for path, offset in zip(inputs, offsets):
            want += [(p + offset, t + offset) for p, t in links(path) if t is not None]
        self.assertGreater(len(want), 100)
        self.assertEqual(links(out), want)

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
    def test_compress_keeps_the_text_as_it_extracts(self):
        def text(path):
            out = subprocess.run(["pdftotext", "-q", "-enc", "UTF-8", path, "-"], capture_output=True, check=True)
            return " ".join(out.stdout.decode("utf-8").split())

        # Ghostscript's presets turn the slides' text into other characters: the lossless
        # rewrite is the result. The manual's text survives them: their smaller file is.
        for name, ghostscript_kept in (("tug2003-slides.pdf", False), ("luaharfbuzz.pdf", True)):
            src = self.corpus(name)
            lossless = os.path.join(self.dir, name + ".lossless.pdf")
            self.assertJob(self.run_job([src], "compress", "level=low;psw=", lossless, operate=True))
            for level in ("high", "medium"):
                with self.subTest(name=name, level=level):
                    out = os.path.join(self.dir, "%s.%s.pdf" % (name, level))
                    self.assertJob(self.run_job([src], "compress", "level=%s;psw=" % level, out, operate=True))
                    self.qpdf_check(out)
                    self.assertEqual(text(out), text(src))
                    if ghostscript_kept:
                        self.assertLess(os.stat(out).st_size, os.stat(lossless).st_size)
                    else:
                        self.assertEqual(os.stat(out).st_size, os.stat(lossless).st_size)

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
