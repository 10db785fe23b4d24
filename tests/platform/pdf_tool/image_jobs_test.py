"""The plugin's image jobs (pdftoppm, img2pdf, heif-convert), run through the built archive."""
import os
import struct
import subprocess
import unittest
import zlib

from plugin_support import PluginCase, b64line, have


def png_with_alpha(path, width=40, height=30):
    rows = b"".join(b"\0" + b"".join(bytes([200, 30, 30, (x * 6) % 256]) for x in range(width)) for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def image_size(path):
    # PNG and BMP headers are enough here; no ImageMagick needed to read them.
    with open(path, "rb") as f:
        head = f.read(32)
    if head.startswith(b"\x89PNG"):
        return struct.unpack(">II", head[16:24])
    if head.startswith(b"BM"):
        w, h = struct.unpack("<ii", head[18:26])
        return w, abs(h)
    raise AssertionError("unknown image " + path)


class PdfToImageTest(PluginCase):
    def test_each_page_and_all_pages(self):
        src = self.corpus("makeindex.pdf")
        out = os.path.join(self.dir, "pages")
        self.assertJob(self.run_job([src], "pdf2image", "format=png;pages=1-2;method=1;dpi=96;psw=", out))
        names = sorted(os.listdir(out))
        self.assertEqual(names, ["makeindex_1.png", "makeindex_2.png"])
        self.assertEqual(image_size(os.path.join(out, names[0])), (816, 1056))

        one = os.path.join(self.dir, "all.bmp")
        self.assertJob(self.run_job([src], "pdf2image", "format=bmp;pages=1-2;method=0;dpi=72;psw=", one))
        self.assertEqual(image_size(one), (612, 1584))

    def test_password_and_range(self):
        src = self.corpus("encrypted-aes256-user-owner.pdf")
        out = os.path.join(self.dir, "enc")
        self.assertJob(self.run_job([src], "pdf2image", "format=jpg;pages=1;method=1;dpi=72;psw=@stdin", out,
                                    stdin=b64line("user")))
        self.assertEqual(len(os.listdir(out)), 1)
        bad = os.path.join(self.dir, "bad")
        self.assertJob(self.run_job([src], "pdf2image", "format=png;pages=;method=1;dpi=72;psw=@stdin", bad,
                                    stdin=b64line("wrong")), 4)
        self.assertFalse(os.path.exists(bad))
        outside = os.path.join(self.dir, "outside.png")
        self.assertJob(self.run_job([self.corpus("pic.pdf")], "pdf2image",
                                    "format=png;pages=2-3;method=0;dpi=72;psw=", outside), 5)
        self.assertFalse(os.path.exists(outside))


@unittest.skipUnless(have("img2pdf"), "img2pdf is not installed")
class ImageToPdfTest(PluginCase):
    def test_page_size_alpha_and_heic(self):
        png = os.path.join(self.dir, "alpha.png")
        png_with_alpha(png)
        out = os.path.join(self.dir, "a4.pdf")
        self.assertJob(self.run_job([png], "image2pdf", "width=210;height=297", out))
        info = subprocess.run(["pdfinfo", out], capture_output=True, text=True).stdout
        self.assertIn("595.28 x 841.89 pts (A4)", info)
        self.qpdf_check(out)

        inputs = [png]
        if have("heif-enc"):
            heic = os.path.join(self.dir, "photo.heic")
            subprocess.run(["heif-enc", "-q", "50", "-o", heic, png], check=True, capture_output=True)
            inputs.append(heic)
        else:
            print("heif-enc is not installed: HEIC input not tried")
        both = os.path.join(self.dir, "both.pdf")
        self.assertJob(self.run_job(inputs, "image2pdf", "width=0;height=0", both))
        self.assertEqual(self.pages(both), len(inputs))
        self.qpdf_check(both)

    def test_unsupported_image_fails_cleanly(self):
        txt = os.path.join(self.dir, "notes.txt")
        with open(txt, "w") as f:
            f.write("not an image")
        out = os.path.join(self.dir, "notes.pdf")
        self.assertJob(self.run_job([txt], "image2pdf", "width=0;height=0", out), 4)
        self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
