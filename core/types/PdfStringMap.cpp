/*
 * Thin wrapper over a hash map: Set replaces an existing value, Erase ignores an absent key, and
 * Get hands out a copy.
 */
#include "types/PdfStringMap.h"

namespace folvane {

PdfStringMap::~PdfStringMap() = default;

void PdfStringMap::Set(const std::string& key, const std::string& value)
{
    m_map[key] = value;
}

std::string PdfStringMap::Get(const std::string& key)
{
    return m_map[key];
}

bool PdfStringMap::Contains(const std::string& key) const
{
    return m_map.find(key) != m_map.end();
}

void PdfStringMap::Erase(const std::string& key)
{
    m_map.erase(key);
}

} // namespace folvane
