"""Runs the built conversion plugin as the tool pages do: unpacked from its archive, through
its launcher, with Base64 paths, a signature and passwords on standard input."""
import base64
import hashlib
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

ARCHIVE = os.environ["TAVRIN_PLUGIN_ARCHIVE"]
KEY = os.environ["TAVRIN_PLUGIN_SIGN_KEY"]
CORPUS = os.environ["TAVRIN_CORPUS_DIR"]


def enc(path):
    return base64.b64encode(os.fsencode(path)).decode()


def sign(encoded, key=KEY):
    return hashlib.md5((key + encoded + key).encode()).hexdigest()


def have(tool):
    return shutil.which(tool, path="/usr/bin:/bin") is not None


def session_processes(session):
    """The live processes of a session, as {pid: argv}: a job started in a session of its own
    is told apart from every other process of the machine, also after it has ended."""
    found = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % pid, "rb") as f:
                stat = f.read()
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        # After the command name in parentheses: state, ppid, pgrp, session.
        fields = stat[stat.rindex(b")") + 2:].split()
        if int(fields[3]) == session and fields[0] != b"Z":
            found[int(pid)] = argv
    return found


class PluginCase(unittest.TestCase):
    plugin = None

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="pdf_tool_test-")
        cls.plugin = os.path.join(cls.root, "pdf_tool")
        # Unpacked as the plugin page does: no modes kept, then only java made executable.
        with zipfile.ZipFile(ARCHIVE) as z:
            z.extractall(cls.plugin)
        os.chmod(os.path.join(cls.plugin, "jdk-17_x64/bin/java"), 0o755)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def setUp(self):
        self.dir = tempfile.mkdtemp(dir=self.root)

    def corpus(self, name, as_name=None):
        target = os.path.join(self.dir, as_name or name)
        shutil.copyfile(os.path.join(CORPUS, name), target)
        return target

    def command(self, inputs, job, options, out, operate=False, input_options=None, signature=None):
        argv = [os.path.join(self.plugin, "jdk-17_x64/bin/java"), "-Djava.awt.headless=true",
                "-Dfile.encoding=UTF-8", "-jar", os.path.join(self.plugin, "pdf_tool.jar")]
        for i, path in enumerate(inputs):
            argv += ["-i", enc(path)]
            if input_options is not None:
                argv += ["-options", input_options[i]]
        argv += ["-operate" if operate else "-convert", job]
        if options is not None:
            argv += ["-options", options]
        encoded = enc(out)
        argv += ["-o", encoded, "-sign", signature if signature is not None else sign(encoded)]
        return argv

    def run_job(self, inputs, job, options, out, stdin=b"", timeout=300, wrap=None, **kw):
        """Runs a job, through wrap(argv) when given (a tracer, say)."""
        argv = self.command(inputs, job, options, out, **kw)
        if wrap:
            argv = wrap(argv)
        return subprocess.run(argv, input=stdin, capture_output=True, timeout=timeout)

    def assertJob(self, result, code=0):
        self.assertEqual(result.returncode, code, result.stdout.decode(errors="replace"))

    def qpdf_check(self, path, password=None):
        argv = ["qpdf", "--check", path]
        if password is not None:
            argv.insert(1, "--password=" + password)
        r = subprocess.run(argv, capture_output=True)
        self.assertIn(r.returncode, (0, 3), r.stdout.decode(errors="replace"))

    def pages(self, path):
        return int(subprocess.run(["qpdf", "--show-npages", path], capture_output=True, check=True).stdout)

    def listing(self):
        return sorted(os.listdir(self.dir))


def b64line(password):
    return base64.b64encode(password.encode()) + b"\n"
