"""The plugin archive as the plugin page unpacks it: layout, manifests, digest."""
import hashlib
import io
import json
import os
import unittest
import zipfile

from plugin_support import ARCHIVE


class ArchiveTest(unittest.TestCase):
    def test_layout_and_digest(self):
        with open(ARCHIVE, "rb") as f:
            data = f.read()
        with open(ARCHIVE + ".sha256") as f:
            self.assertEqual(f.read().split()[0], hashlib.sha256(data).hexdigest())
        z = zipfile.ZipFile(io.BytesIO(data))
        names = z.namelist()
        self.assertEqual(names, sorted(names))
        self.assertIn("jdk-17_x64/", names)
        self.assertIn("jdk-17_x64/bin/", names)
        for info in z.infolist():
            with self.subTest(info.filename):
                self.assertFalse(info.filename.startswith("/") or ".." in info.filename.split("/"))
                self.assertEqual((info.create_system, info.external_attr >> 16), (0, 0), "no modes, no symlinks")
                self.assertEqual(info.date_time, (1980, 1, 1, 0, 0, 0))
                if z.read(info.filename) == b"":
                    self.assertTrue(info.filename.endswith("/"))

        plugin = json.loads(z.read("plugin.json"))
        self.assertEqual(plugin["version"], "1.0.0.0")
        self.assertTrue(os.path.isabs(plugin["runtime"]))
        manifest = zipfile.ZipFile(io.BytesIO(z.read("pdf_tool.jar"))).read("META-INF/MANIFEST.MF").decode()
        # Manifest lines are folded at 72 bytes: unfold before reading.
        manifest = manifest.replace("\r\n ", "").replace("\n ", "")
        class_path = [line.split(": ", 1)[1].split() for line in manifest.splitlines()
                      if line.startswith("Class-Path:")][0]
        self.assertEqual(class_path, plugin["libraries"])
        for library in plugin["libraries"]:
            self.assertIn(library, names)
            inner = zipfile.ZipFile(io.BytesIO(z.read(library)))
            self.assertIn("Implementation-Title:", inner.read("META-INF/MANIFEST.MF").decode())
        self.assertEqual(z.read("jdk-17_x64/bin/java")[:4], b"\x7fELF")


if __name__ == "__main__":
    unittest.main()
