#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

namespace folvane {

// Local image files. A null path opens nothing.
FILE* OpenImageFile(const char* path, const char* mode);
// The whole file, or false when it cannot be read or is larger than maxBytes.
bool ReadImageFile(const char* path, size_t maxBytes, std::vector<unsigned char>& bytes);
// Writes the bytes into a new file beside the target and renames it over the target (through
// a symlink to the file it names), so a failed write never leaves a truncated image behind.
bool WriteImageFile(const char* path, const unsigned char* data, size_t size);

} // namespace folvane
