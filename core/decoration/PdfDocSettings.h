#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "decoration/PdfSettingsAlignment.h"
#include "decoration/PdfSettingsAppearance.h"
#include "decoration/PdfSettingsFont.h"
#include "decoration/PdfSettingsPageRange.h"
#include "decoration/PdfSettingsSourceFile.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace folvane {

// The settings of a decoration as the XML document its compound object carries. A kind
// derives from it, holds its record, and implements ReadXml/WriteXml with the frame and
// element helpers below:
//
//   WriteXml:  std::unique_ptr<tinyxml2::XMLDocument> doc = NewDocument("KindSettings");
//              tinyxml2::XMLElement* root = doc->RootElement();
//              WriteColorElement(root, r, g, b); ...           // children in the kind's order
//              return PrintDocument(*doc);
//   ReadXml:   tinyxml2::XMLDocument doc;
//              const tinyxml2::XMLElement* root = ParseRoot(text, "KindSettings", doc);
//              if (!root) return false;                       // record untouched
//              ReadColorElement(Child(root, "Color"), r, g, b); ...
//
// Numbers are written and read as C-locale text whatever the process locale is (the
// library's own typed setters and queries follow it). Flags are written "1"/"0" except the
// font's, written "true" or left out.
class PdfDocSettings {
public:
    // Bounds on a document read from a file: its bytes, how deep elements nest, how many
    // elements and attributes it has. Anything beyond them is refused as malformed.
    static constexpr size_t kMaxTextBytes = size_t(1) << 20;
    static constexpr int kMaxDepth = 16;
    static constexpr int kMaxElements = 4096;
    static constexpr int kMaxAttributes = 16384;

    PdfDocSettings() = default;
    PdfDocSettings(const PdfDocSettings&) = default;
    PdfDocSettings& operator=(const PdfDocSettings&) = default;
    virtual ~PdfDocSettings();

    // False, the record unchanged, for an empty or malformed text or another root.
    virtual bool ReadXml(const std::string& text) = 0;
    virtual std::string WriteXml() const = 0;

    // The frame: a UTF-8 declaration and the root element with version 8.
    static std::unique_ptr<tinyxml2::XMLDocument> NewDocument(const char* rootName);
    // Compact: no indentation, no line breaks between elements.
    static std::string PrintDocument(const tinyxml2::XMLDocument& document);
    // Parses the text (up to its first zero byte) into `document` and returns its root when
    // that is named `rootName` (bytes, case included); null for an empty, oversized, malformed
    // or too deep/large text and for another root.
    static const tinyxml2::XMLElement* ParseRoot(const std::string& text, const char* rootName,
                                                 tinyxml2::XMLDocument& document);
    // The first child element of that name; null when there is none or parent is null.
    static const tinyxml2::XMLElement* Child(const tinyxml2::XMLElement* parent, const char* name);
    // A new child element appended to parent.
    static tinyxml2::XMLElement* AppendChild(tinyxml2::XMLElement* parent, const char* name);

    // Attribute text in the C locale: floats as "%.8g", integers in decimal.
    static void SetFloatAttribute(tinyxml2::XMLElement* element, const char* name, float value);
    static void SetIntAttribute(tinyxml2::XMLElement* element, const char* name, int32_t value);
    static void SetTextAttribute(tinyxml2::XMLElement* element, const char* name, const std::string& value);
    // True and the value when the attribute is there and starts with a number.
    static bool QueryFloatAttribute(const tinyxml2::XMLElement* element, const char* name, float* value);
    static bool QueryIntAttribute(const tinyxml2::XMLElement* element, const char* name, int32_t* value);
    static bool QueryTextAttribute(const tinyxml2::XMLElement* element, const char* name, std::string* value);

    // Writers of the shared elements; each appends its element to parent and returns it.
    static tinyxml2::XMLElement* WriteColorElement(tinyxml2::XMLElement* parent, float red, float green, float blue);
    // The scale, or minus the relative scale when the scale is exactly 0.
    static tinyxml2::XMLElement* WriteScaleElement(tinyxml2::XMLElement* parent, float relativeScale, float scale);
    static tinyxml2::XMLElement* WriteRotationElement(tinyxml2::XMLElement* parent, int32_t rotation);
    static tinyxml2::XMLElement* WriteOpacityElement(tinyxml2::XMLElement* parent, float opacity);
    static tinyxml2::XMLElement* WriteLocationElement(tinyxml2::XMLElement* parent, bool onTop);
    static tinyxml2::XMLElement* WriteAlignmentElement(tinyxml2::XMLElement* parent, const PdfSettingsAlignment& value);
    static tinyxml2::XMLElement* WriteAppearanceElement(tinyxml2::XMLElement* parent,
                                                        const PdfSettingsAppearance& value, bool withFixedAndLines);
    static tinyxml2::XMLElement* WritePageRangeElement(tinyxml2::XMLElement* parent, const PdfSettingsPageRange& value);
    // "name" is always "CurrentImage": a local path never goes into the document.
    static tinyxml2::XMLElement* WriteSourceFileElement(tinyxml2::XMLElement* parent);
    static tinyxml2::XMLElement* WriteFontElement(tinyxml2::XMLElement* parent, const PdfSettingsFont& value);

    // Readers of the shared elements: false, nothing changed, for a null element; otherwise
    // the fields as the element gives them (defaults where an attribute is missing) and true.
    static bool ReadColorElement(const tinyxml2::XMLElement* element, float& red, float& green, float& blue);
    // A negative value is a relative scale (scale 0), any other an absolute one (relative 0).
    static bool ReadScaleElement(const tinyxml2::XMLElement* element, float& relativeScale, float& scale);
    static bool ReadRotationElement(const tinyxml2::XMLElement* element, int32_t& rotation);
    static bool ReadOpacityElement(const tinyxml2::XMLElement* element, float& opacity);
    static bool ReadLocationElement(const tinyxml2::XMLElement* element, bool& onTop);
    static bool ReadAlignmentElement(const tinyxml2::XMLElement* element, PdfSettingsAlignment& value);
    static bool ReadAppearanceElement(const tinyxml2::XMLElement* element, PdfSettingsAppearance& value);
    static bool ReadPageRangeElement(const tinyxml2::XMLElement* element, PdfSettingsPageRange& value);
    static bool ReadSourceFileElement(const tinyxml2::XMLElement* element, PdfSettingsSourceFile& value);
    static bool ReadFontElement(const tinyxml2::XMLElement* element, PdfSettingsFont& value);
};

} // namespace folvane
