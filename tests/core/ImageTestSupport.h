#pragma once

// Helpers of the image tests: JPEG data made with libjpeg, inline images loaded as the content
// reader loads them, a saved one-page document that paints an image XObject, and pixels of
// what poppler renders of it. The helpers that call the library are defined in
// fz/ImageTestSupport.cpp.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "FzDocTestSupport.h"
#include "TestLibDoc.h"
#include "fz/FzObject.h"
#include "types/PdfBitmap.h"

namespace imagetest {

using folvane::FzObject;

// A JPEG of one flat colour. components 1, 3 or 4; for CMYK `adobe` says whether the Adobe marker
// is written, and `samples` are the bytes as stored (Adobe writers store 255 - ink).
inline std::string MakeJpeg(int width, int height, int components, bool adobe, const std::vector<unsigned char>& samples,
                            bool progressive = false)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    if (components == 4) {
        jpeg_set_colorspace(&cinfo, JCS_CMYK);
        cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
    }
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * components);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < components; ++c)
            row[static_cast<size_t>(x) * components + c] = samples[static_cast<size_t>(c)];
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(out), outSize);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

inline std::string Ascii85(const std::string& in)
{
    std::string out;
    size_t i = 0;
    for (; i + 4 <= in.size(); i += 4) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v = (v << 8) | static_cast<unsigned char>(in[i + k]);
        if (v == 0) {
            out += 'z';
            continue;
        }
        char c[5];
        for (int k = 4; k >= 0; --k) {
            c[k] = static_cast<char>('!' + v % 85);
            v /= 85;
        }
        out.append(c, 5);
    }
    const size_t rest = in.size() - i;
    if (rest) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k)
            v = (v << 8) | (k < rest ? static_cast<unsigned char>(in[i + k]) : 0u);
        char c[5];
        for (int k = 4; k >= 0; --k) {
            c[k] = static_cast<char>('!' + v % 85);
            v /= 85;
        }
        out.append(c, rest + 1);
    }
    return out + "~>";
}

// An inline image as the content reader gets it: the library image (one reference for the
// caller, null when it does not load) and its dictionary.
struct InlineImage {
    fz_image* image = nullptr;
    FzObject dict;
};

InlineImage LoadInline(const TestLibDoc& t, const std::string& dictText, const std::string& data);

// Splits "...\nBI\n<dict lines>ID\n<data>\nEI\n" into a dictionary text and the data bytes.
inline bool SplitInline(const std::string& written, std::string* dictText, std::string* data)
{
    const size_t bi = written.find("\nBI\n");
    const size_t id = written.find("ID\n", bi == std::string::npos ? 0 : bi);
    const size_t ei = written.rfind("\nEI\n");
    if (bi == std::string::npos || id == std::string::npos || ei == std::string::npos || ei < id + 3)
        return false;
    *dictText = "<<" + written.substr(bi + 4, id - bi - 4) + ">>";
    *data = written.substr(id + 3, ei - id - 3);
    return true;
}

// Decoded samples of a pixmap, rows packed, alpha left out.
std::vector<unsigned char> PixmapColours(fz_context* ctx, fz_pixmap* pix);

// The image decoded by the library, as PixmapColours gives it.
std::vector<unsigned char> DecodedColours(fz_context* ctx, fz_image* image);

// Saves the document with one new page of width x height that paints `image` (an indirect
// image XObject) over the whole page as /Im0, after the operators of `before` (a background, a
// fill colour for a stencil).
bool SaveImagePage(const TestLibDoc& t, const FzObject& image, const std::string& path, int width = 16,
                   int height = 16, const std::string& before = "");

// The RGB bytes of poppler's rendering of page 1 at 72 dpi; empty when it fails.
struct Raster {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// RGB over white of a premultiplied 4-byte rendering, as a viewer shows it.
inline Raster RasterOverWhite(const folvane::PdfBitmap& bitmap)
{
    Raster r;
    r.width = bitmap.GetWidth();
    r.height = bitmap.GetHeight();
    r.rgb.resize(static_cast<size_t>(r.width) * r.height * 3);
    for (int y = 0; y < r.height; ++y) {
        const unsigned char* row = bitmap.GetRow(y);
        for (int x = 0; x < r.width; ++x) {
            const unsigned char* px = row + static_cast<size_t>(x) * 4;
            unsigned char* out = &r.rgb[(static_cast<size_t>(y) * r.width + x) * 3];
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<unsigned char>(px[c] + (255 - px[3]));
        }
    }
    return r;
}

inline Raster ReadPpm(const std::string& path)
{
    Raster r;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> r.width >> r.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255 || r.width <= 0 || r.height <= 0)
        return Raster();
    r.rgb.resize(static_cast<size_t>(r.width) * r.height * 3);
    in.read(reinterpret_cast<char*>(r.rgb.data()), static_cast<std::streamsize>(r.rgb.size()));
    if (!in)
        return Raster();
    return r;
}

inline Raster PopplerRender(const std::string& pdf, const std::string& outPrefix, int page = 1, int dpi = 72)
{
    const std::string p = std::to_string(page), r = std::to_string(dpi);
    fzdoctest::RunResult run =
        fzdoctest::Run({"pdftoppm", "-r", r, "-f", p, "-l", p, "-singlefile", pdf, outPrefix});
    return run.status == 0 ? ReadPpm(outPrefix + ".ppm") : Raster();
}

// The same page through MuPDF's own command-line renderer.
inline Raster MutoolRender(const std::string& pdf, const std::string& ppm, int page = 1, int dpi = 72)
{
    fzdoctest::RunResult run = fzdoctest::Run(
        {"mutool", "draw", "-q", "-r", std::to_string(dpi), "-o", ppm, pdf, std::to_string(page)});
    return run.status == 0 ? ReadPpm(ppm) : Raster();
}

// The share (0..1) of pixels, over the area both rasters cover, where some channel differs by
// more than `tolerance`; 1 when either raster is empty.
inline double DifferingShare(const Raster& a, const Raster& b, int tolerance)
{
    const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
    if (w <= 0 || h <= 0)
        return 1.0;
    long long differing = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = a.At(x, y);
            const unsigned char* q = b.At(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(static_cast<int>(p[c]) - q[c]) > tolerance) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return static_cast<double>(differing) / (static_cast<double>(w) * h);
}

// Absolute differences of each channel at most `tolerance`.
inline ::testing::AssertionResult NearColour(const unsigned char* got, std::vector<int> want, int tolerance)
{
    for (size_t i = 0; i < want.size(); ++i) {
        if (std::abs(static_cast<int>(got[i]) - want[i]) > tolerance) {
            auto f = ::testing::AssertionFailure() << "got";
            for (size_t k = 0; k < want.size(); ++k)
                f << " " << static_cast<int>(got[k]);
            f << ", want";
            for (int v : want)
                f << " " << v;
            return f;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace imagetest
