/*
 * Looks up a font by its dictionary's identity and its resource name, and loads it on a miss.
 */
#include "content/PdfParseFontCache.h"

namespace folvane {

std::shared_ptr<const PdfFont> PdfParseFontCache::Get(const FzObject& fontDict, const FzObject& resources,
                                                      const std::string& name)
{
    const bool indirect = fontDict.IsIndirect();
    // The name is part of the key, so one dictionary used under two names is loaded twice.
    const Key key(indirect ? fontDict.GetObjectNumber() : 0,
                  indirect ? nullptr : static_cast<const void*>(fontDict.GetObject()), name);
    auto found = m_fonts.find(key);
    if (found != m_fonts.end())
        return found->second;
    auto font = std::make_shared<const PdfFont>(FzFont(fontDict, resources, name));
    if (font->HasLibraryFont() && m_fonts.size() < kMaxFonts)
        m_fonts.emplace(key, font);
    return font;
}

} // namespace folvane
