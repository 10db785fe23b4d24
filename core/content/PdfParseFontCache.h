#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "fz/FzObject.h"
#include "resources/PdfFont.h"

namespace folvane {

// The fonts one parse has loaded (a page and the forms inside it), by font dictionary and
// resource name, so that every Tf after the first of a font finds it again: the copies share
// the library font and what it builds on demand (the Unicode fallback).
class PdfParseFontCache {
public:
    PdfParseFontCache() = default;
    PdfParseFontCache(const PdfParseFontCache&) = delete;
    PdfParseFontCache& operator=(const PdfParseFontCache&) = delete;
    PdfParseFontCache(PdfParseFontCache&&) = default;
    PdfParseFontCache& operator=(PdfParseFontCache&&) = default;

    // The font of the dictionary under that name, loaded on the first request; a font the
    // library cannot load comes back without library font (and is asked for again next time).
    // The text states that take it share the one record.
    std::shared_ptr<const PdfFont> Get(const FzObject& fontDict, const FzObject& resources, const std::string& name);
    size_t GetCount() const { return m_fonts.size(); }

    // A content stream may name any number of dictionaries: past this, fonts are loaded
    // without being kept.
    static constexpr size_t kMaxFonts = 4096;

private:
    // Object number of an indirect dictionary (null pointer), else the direct one's address.
    using Key = std::tuple<int, const void*, std::string>;
    std::map<Key, std::shared_ptr<const PdfFont>> m_fonts;
};

} // namespace folvane
