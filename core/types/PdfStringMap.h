#pragma once

#include <string>
#include <unordered_map>

namespace folvane {

// Named text attributes of a page object: unique keys, no order.
class PdfStringMap {
public:
    PdfStringMap() = default;
    ~PdfStringMap();

    void Set(const std::string& key, const std::string& value);
    // A missing key is inserted with an empty value.
    std::string Get(const std::string& key);
    bool Contains(const std::string& key) const;
    void Erase(const std::string& key);

private:
    std::unordered_map<std::string, std::string> m_map;
};

} // namespace folvane
