/*
 * Builds and caches blocks of 128 consecutive code points with generated glyph names. ForCodePoint
 * finds the start of the block and, under a mutex, takes it from a process-wide map or has
 * MakeBlock fill it. Blocks are not removed from the map, which keeps the returned addresses
 * stable.
 */
#include "resources/PdfUnicodeGlyphBlocks.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace folvane {

namespace {

constexpr uint32_t kLastCodePoint = 0x10FFFF;
constexpr uint32_t kBlockSize = 128;

struct OwnedBlock {
    PdfGlyphBlock block;
    // Reserved once and never resized: the block's name pointers point into these strings.
    std::vector<std::string> names;
};

bool HasName(uint32_t c)
{
    // The mask catches the last two code points of every plane: 0x1FFFF & 0xFFFE is 0xFFFE, so
    // U+1FFFF has no name.
    return c <= kLastCodePoint && !(c >= 0xD800 && c <= 0xDFFF) && (c & 0xFFFE) != 0xFFFE;
}

std::unique_ptr<OwnedBlock> MakeBlock(uint32_t first)
{
    std::unique_ptr<OwnedBlock> owned(new OwnedBlock());
    owned->block.first = static_cast<int32_t>(first);
    owned->block.last = static_cast<int32_t>(first + kBlockSize - 1);
    owned->names.reserve(kBlockSize);
    for (uint32_t k = 0; k < kBlockSize; ++k) {
        const uint32_t c = first + k;
        char name[16] = {0};
        if (HasName(c))
            std::snprintf(name, sizeof name, c <= 0xFFFF ? "uni%04X" : "u%05X", static_cast<unsigned>(c));
        owned->names.emplace_back(name);
    }
    for (uint32_t k = 0; k < kBlockSize; ++k)
        owned->block.names[k] = owned->names[k].empty() ? nullptr : owned->names[k].c_str();
    return owned;
}

} // namespace

const PdfGlyphBlock* PdfUnicodeGlyphBlocks::ForCodePoint(uint32_t codePoint)
{
    if (codePoint > kLastCodePoint)
        return nullptr;
    // At most one block per 128 code points of Unicode.
    static std::mutex lock;
    static std::map<uint32_t, std::unique_ptr<OwnedBlock>> blocks;
    // U+4E2D lies 0x2D past a multiple of 128, so its block starts at 0x4E00 and names it uni4E2D
    // at index 45.
    const uint32_t first = codePoint - codePoint % kBlockSize;
    std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<OwnedBlock>& slot = blocks[first];
    if (!slot)
        slot = MakeBlock(first);
    return &slot->block;
}

} // namespace folvane
