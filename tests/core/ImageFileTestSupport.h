#pragma once

// Helpers of the image-file tests: the fixtures under tests/data/images and the picture most of
// them were made from.

#include <string>
#include <vector>

#include "types/PdfBitmap.h"

namespace imagefiletest {

inline std::string Fixture(const std::string& name)
{
    return std::string(TAVRIN_TEST_IMAGES) + "/" + name;
}

// The four bytes of pixel (x, y) of a 32-bit bitmap.
inline std::vector<unsigned char> Pixel(const folvane::PdfBitmap& b, int x, int y)
{
    const unsigned char* p = b.GetRow(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The 4 x 3 picture the colour fixtures were made from, RGB, top row first.
constexpr unsigned char kSource[12][3] = {{255, 0, 0}, {0, 255, 0},     {0, 0, 255},   {255, 255, 255},
                                          {0, 0, 0},   {128, 128, 128}, {255, 255, 0}, {0, 255, 255},
                                          {255, 0, 255}, {10, 20, 30},  {200, 100, 50}, {1, 2, 3}};

} // namespace imagefiletest
