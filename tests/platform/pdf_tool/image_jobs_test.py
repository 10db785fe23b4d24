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
        r = self.run_job([src], "pdf2image", "format=png;pages=;method=1;dpi=72;psw=@stdin", bad,
                         stdin=b64line("wrong"))
        self.assertJob(r, 4)
        self.assertIn(b"pdf_tool: the password is wrong", r.stdout)
        damaged = os.path.join(self.dir, "damaged.pdf")
        with open(damaged, "wb") as f:
            f.write(b"%PDF-1.4\nnot really\n")
        r = self.run_job([damaged], "pdf2image", "format=png;pages=;method=1;dpi=72;psw=", bad)
        self.assertJob(r, 4)
        self.assertIn(b"pdf_tool: input is not a readable PDF", r.stdout)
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


CONVERT = "/usr/bin/convert"

# Image kinds as cameras, scanners and editors write them: (name, ImageMagick arguments that
# make it, colour space pdfimages reports, lossless). Gradients give many colours.
IMAGE_KINDS = [
    ("rgb16.png", ["gradient:red-blue", "-depth", "16"], None, True),
    ("alpha.png", ["gradient:red-blue", "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%"], None, True),
    ("alpha16.png", ["gradient:red-blue", "-depth", "16", "-alpha", "set", "-channel", "A", "-fx", "i/w"], None, True),
    ("rgb16.tif", ["gradient:red-blue", "-depth", "16"], None, True),
    ("alpha16.tif", ["gradient:red-blue", "-depth", "16", "-alpha", "set"], None, True),
    ("argb32.bmp", ["gradient:red-blue", "-alpha", "set", "-channel", "A", "-evaluate", "set", "80%",
                    "-define", "bmp:format=bmp4"], None, True),
    ("cmyk.jpg", ["gradient:red-blue", "-colorspace", "CMYK"], "cmyk", False),
    ("grey8.png", ["gradient:white-black", "-colorspace", "Gray", "-depth", "8"], "gray", True),
    ("grey1.png", ["pattern:checkerboard", "-colorspace", "Gray", "-depth", "1"], "gray", True),
    ("grey16.tif", ["gradient:white-black", "-colorspace", "Gray", "-depth", "16"], "gray", True),
    ("plain.jpg", ["gradient:red-blue"], "rgb", False),
]


@unittest.skipUnless(have("img2pdf") and os.path.exists(CONVERT), "img2pdf or ImageMagick is not installed")
class ImageKindsTest(PluginCase):
    def make(self, name, args):
        path = os.path.join(self.dir, name)
        subprocess.run([CONVERT, "-size", "64x48"] + args + [path], check=True, capture_output=True)
        return path

    def page_image(self, pdf):
        rows = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True, check=True).stdout
        return rows.splitlines()[2].split()

    def same_pixels(self, a, b):
        # Both flattened on white to 8-bit RGB; AE counts differing pixels.
        r = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
        return r.stderr.strip().split()[0] == "0"

    def test_every_kind_becomes_one_8_bit_page(self):
        for name, args, colour, lossless in IMAGE_KINDS:
            with self.subTest(name):
                src = self.make(name, args)
                out = os.path.join(self.dir, name + ".pdf")
                self.assertJob(self.run_job([src], "image2pdf", "width=0;height=0", out))
                self.qpdf_check(out)
                self.assertEqual(self.pages(out), 1)
                row = self.page_image(out)
                self.assertEqual(row[3:5], ["64", "48"], row)
                if colour:
                    self.assertEqual(row[5], colour, row)
                self.assertEqual(row[7], "8", row)    # bits per component
                if lossless:
                    self.assertNotEqual(row[8], "jpeg", row)
                    got = os.path.join(self.dir, name + "-got")
                    subprocess.run(["pdfimages", "-png", out, got], check=True)
                    want = os.path.join(self.dir, name + "-want.png")
                    subprocess.run([CONVERT, src + "[0]", "-background", "white", "-alpha", "remove", "-alpha", "off",
                                    "-depth", "8", "-colorspace", "sRGB", "-type", "TrueColor", want], check=True)
                    flat = os.path.join(self.dir, name + "-got.png")
                    subprocess.run([CONVERT, got + "-000.png", "-colorspace", "sRGB", "-type", "TrueColor", flat],
                                   check=True)
                    self.assertTrue(self.same_pixels(want, flat), name)

    def test_animation_gives_its_first_frame(self):
        gif = os.path.join(self.dir, "anim.gif")
        subprocess.run([CONVERT, "-size", "32x32", "xc:red", "xc:blue", "xc:lime", "-loop", "0", gif], check=True)
        out = os.path.join(self.dir, "anim.pdf")
        self.assertJob(self.run_job([gif], "image2pdf", "width=0;height=0", out))
        self.assertEqual(self.pages(out), 1)
        ppm = os.path.join(self.dir, "anim")
        subprocess.run(["pdftoppm", "-r", "72", "-singlefile", out, ppm], check=True)
        with open(ppm + ".ppm", "rb") as f:
            data = f.read()
        self.assertEqual(data[-3:], bytes([255, 0, 0]))

    def test_one_bad_image_is_named_and_fails_alone(self):
        good = self.make("good.jpg", ["gradient:red-blue"])
        png16 = self.make("deep.png", ["gradient:red-blue", "-depth", "16"])
        bad = os.path.join(self.dir, "broken.png")
        with open(bad, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + b"\0" * 40)
        merged = os.path.join(self.dir, "merged.pdf")
        r = self.run_job([good, png16, bad], "image2pdf", "width=0;height=0", merged)
        self.assertJob(r, 6)
        self.assertIn(b"pdf_tool: input 3: ", r.stdout)
        self.assertFalse(os.path.exists(merged))
        # One PDF per image: the good ones still convert.
        for src in (good, png16):
            out = src + ".pdf"
            self.assertJob(self.run_job([src], "image2pdf", "width=0;height=0", out))
            self.assertEqual(self.pages(out), 1)


if __name__ == "__main__":
    unittest.main()
