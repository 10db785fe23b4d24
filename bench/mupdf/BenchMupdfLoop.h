#pragma once

// MuPDF's own drawing loop, for the benchmarks to set the engine's view path against: every
// page of a file run into a white BGRA pixmap of the page's size at the scale, as the view's
// bitmaps are. Only this folder of the benchmarks includes MuPDF.

#include <string>

namespace bench {

// Seconds from opening the file to its last page drawn (closing included); negative when the
// file does not open. *pages counts the pages drawn, *failed those MuPDF gave up on.
double MupdfDrawAllPages(const std::string& path, double scale, int* pages, int* failed);

} // namespace bench
