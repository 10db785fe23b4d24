/*
 * Converts decoration settings to and from small XML documents through tinyxml2. Writing starts
 * with NewDocument, hangs elements under its root with the Write helpers and ends in
 * PrintDocument; reading starts with ParseRoot, which bounds and prepares the text before the
 * library parses it, then goes through Child and the Read helpers. A null element passes quietly
 * through both directions: writers skip it and readers return false. A reader's true means only
 * that the element exists, since missing or unreadable attributes fall back to a default or leave
 * the caller's value. Numbers go through to_chars and from_chars, so the process locale never
 * changes the text.
 */
#include "decoration/PdfDocSettings.h"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace folvane {

namespace {

// Returns end when the whole range is blank, which is how KeepBlankText tests a run of text. The
// number queries call it because from_chars does not skip leading blanks itself.
const char* SkipBlanks(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
        ++p;
    return p;
}

// Bounds the document before the library's recursive parser sees it: nesting, elements and
// attributes are counted over the bytes once. Quoted values, comments, CDATA and processing
// instructions are stepped over.
bool WithinBounds(const char* text, size_t length)
{
    const char* p = text;
    const char* end = text + length;
    int depth = 0;
    int elements = 0;
    int attributes = 0;
    auto skipPast = [&](const char* marker) {
        const size_t n = std::strlen(marker);
        // The remaining length is compared before the bytes, so memcmp never reads past the end. A
        // marker that never comes leaves p at end, which also stops the outer loop.
        while (p < end && !(static_cast<size_t>(end - p) >= n && std::memcmp(p, marker, n) == 0))
            ++p;
        p = p < end ? p + n : end;
    };
    while (p < end) {
        if (*p != '<') {
            ++p;
            continue;
        }
        ++p;
        if (p < end && *p == '/') {
            --depth;
            skipPast(">");
        } else if (static_cast<size_t>(end - p) >= 3 && std::memcmp(p, "!--", 3) == 0) {
            // Comments and CDATA must be told apart before the plain '!' case below: their text
            // may hold a '>' that would end that simpler skip too early.
            skipPast("-->");
        } else if (static_cast<size_t>(end - p) >= 8 && std::memcmp(p, "![CDATA[", 8) == 0) {
            skipPast("]]>");
        } else if (p < end && (*p == '?' || *p == '!')) {
            skipPast(">");
        } else {
            // The root counts as depth 1. A self-closing element is counted here as well and taken
            // back after its tag, so it too has to fit within kMaxDepth.
            if (++elements > PdfDocSettings::kMaxElements || ++depth > PdfDocSettings::kMaxDepth)
                return false;
            char quote = 0;
            // The last non-blank character before the closing '>' tells whether the tag closes
            // itself. In <a b="/"> it is the quote, so the slash inside the value does not count.
            char last = 0;
            for (; p < end; ++p) {
                const char c = *p;
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    // Each '=' outside quotes counts as one attribute: <a b="x=y" c='1'/> gives 2,
                    // as the one inside the value is passed over.
                    if (++attributes > PdfDocSettings::kMaxAttributes)
                        return false;
                } else if (c == '>') {
                    break;
                }
                if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                    last = c;
            }
            // The loop breaks on the '>' itself, so it is stepped over here; a tag cut off by the
            // end of the text has none.
            if (p < end)
                ++p;
            if (last == '/')
                --depth;
        }
    }
    return true;
}

// The library drops text made only of blanks between two tags, whatever its whitespace mode:
// inside the root such text is a slot's own (a space between two macros, after the last), so
// it is handed over as CDATA, which the library keeps. Quoted values, comments, CDATA and
// processing instructions are copied as they are.
std::string KeepBlankText(const char* text, size_t length)
{
    std::string out;
    // Each wrapped run grows by 12 bytes, so the spare 64 cover five of them before the string has
    // to grow again.
    out.reserve(length + 64);
    const char* p = text;
    const char* end = text + length;
    int depth = 0;
    auto skipPast = [&](const char* marker) {
        const size_t n = std::strlen(marker);
        while (p < end && !(static_cast<size_t>(end - p) >= n && std::memcmp(p, marker, n) == 0))
            ++p;
        p = p < end ? p + n : end;
    };
    while (p < end) {
        if (*p != '<') {
            const char* run = p;
            while (p < end && *p != '<')
                ++p;
            // Only a blank run inside the root and followed by another tag is wrapped: <a>
            // <b/></a> becomes <a><![CDATA[ ]]><b/></a>. Indentation between elements is wrapped
            // too, so code walking all child nodes meets it as text, while Child looks at elements
            // only. Blanks around the root stay plain, since CDATA is not allowed there.
            if (depth > 0 && p < end && SkipBlanks(run, p) == p)
                out.append("<![CDATA[").append(run, static_cast<size_t>(p - run)).append("]]>");
            else
                out.append(run, static_cast<size_t>(p - run));
            continue;
        }
        // Marks the '<' so that the whole tag, comment or instruction is copied unchanged once its
        // end is found.
        const char* start = p++;
        if (p < end && *p == '/') {
            --depth;
            skipPast(">");
        } else if (static_cast<size_t>(end - p) >= 3 && std::memcmp(p, "!--", 3) == 0) {
            skipPast("-->");
        } else if (static_cast<size_t>(end - p) >= 8 && std::memcmp(p, "![CDATA[", 8) == 0) {
            skipPast("]]>");
        } else if (p < end && (*p == '?' || *p == '!')) {
            skipPast(">");
        } else {
            char quote = 0;
            char last = 0;
            for (; p < end; ++p) {
                const char c = *p;
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
                if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                    last = c;
            }
            if (p < end)
                ++p;
            // Depth rises only for a tag that stays open. Were <b/> counted, blanks after the
            // root's end would still seem to be inside it.
            if (last != '/')
                ++depth;
        }
        out.append(start, static_cast<size_t>(p - start));
    }
    return out;
}

// The flag texts of a font element: "1"/"0", else "true"/"false".
bool ParseFlag(const char* text, bool* value)
{
    // The match is exact and case-sensitive: "True" or "yes" is no flag, and value is then left
    // alone.
    if (std::strcmp(text, "1") == 0 || std::strcmp(text, "true") == 0) {
        *value = true;
        return true;
    }
    if (std::strcmp(text, "0") == 0 || std::strcmp(text, "false") == 0) {
        *value = false;
        return true;
    }
    return false;
}

// A missing, empty or unknown text keeps the field as the caller set it, so defaults belong in the
// field before the call.
void ReadFlag(const tinyxml2::XMLElement* element, const char* name, bool& field)
{
    const char* text = element->Attribute(name);
    bool value = false;
    if (text && *text && ParseFlag(text, &value))
        field = value;
}

// Alignment codes other than 0 and 2 mean the middle.
int32_t NormalAlign(int32_t code)
{
    return code == 0 || code == 2 ? code : 1;
}

// The codes 0, 1, 2, 4 and 10 pass through and everything else becomes 3, so 7 reads as 3. Unit 10
// must survive, as PdfDecorationPlacement takes the offsets as fractions of the page for it.
int32_t NormalUnit(int32_t code)
{
    return code == 0 || code == 1 || code == 2 || code == 4 || code == 10 ? code : 3;
}

} // namespace

PdfDocSettings::~PdfDocSettings() = default;

// The declaration goes in before the root because XML allows it only at the start. The document
// owns every node made from it, so the root and the elements added later are valid only as long as
// the returned pointer lives.
std::unique_ptr<tinyxml2::XMLDocument> PdfDocSettings::NewDocument(const char* rootName)
{
    std::unique_ptr<tinyxml2::XMLDocument> document(new tinyxml2::XMLDocument());
    document->InsertEndChild(document->NewDeclaration());
    tinyxml2::XMLElement* root = document->NewElement(rootName ? rootName : "");
    // The version as the library prints a double 8.
    root->SetAttribute("version", "8");
    document->InsertEndChild(root);
    return document;
}

std::string PdfDocSettings::PrintDocument(const tinyxml2::XMLDocument& document)
{
    // Without a file the printer collects the text in memory, and its compact mode adds no line
    // breaks or indentation. Such blanks would come back from KeepBlankText as text of the
    // elements.
    tinyxml2::XMLPrinter printer(nullptr, true);
    document.Print(&printer);
    const char* text = printer.CStr();
    // The text belongs to the printer, so it is copied before the printer goes out of scope.
    return text ? std::string(text) : std::string();
}

// The returned element lives inside document, so the caller has to keep document alive while
// reading from it. Null stands for every failure alike: empty or too long text, exceeded bounds, a
// syntax error or another root name.
const tinyxml2::XMLElement* PdfDocSettings::ParseRoot(const std::string& text, const char* rootName,
                                                      tinyxml2::XMLDocument& document)
{
    if (text.empty() || !rootName)
        return nullptr;
    // The length runs to the first NUL, so whatever the string holds after one is ignored.
    const size_t length = std::strlen(text.c_str());
    // The bounds have to be checked before Parse, whose recursion follows the nesting of the text.
    // The size limit applies to the text as given, not to the copy that CDATA wrapping makes
    // longer.
    if (length == 0 || length > kMaxTextBytes || !WithinBounds(text.c_str(), length))
        return nullptr;
    const std::string kept = KeepBlankText(text.c_str(), length);
    if (document.Parse(kept.c_str(), kept.size()) != tinyxml2::XML_SUCCESS)
        return nullptr;
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (!root || std::strcmp(root->Name(), rootName) != 0)
        return nullptr;
    return root;
}

// Null in gives null out, so the result can go straight into a Read helper, which then returns
// false for an absent element.
const tinyxml2::XMLElement* PdfDocSettings::Child(const tinyxml2::XMLElement* parent, const char* name)
{
    return parent && name ? parent->FirstChildElement(name) : nullptr;
}

// The element comes from the parent's own document, which tinyxml2 requires for linking it and
// which then owns it. With a null parent the result is null and the attribute setters do nothing,
// so the Write helpers need no check of their own.
tinyxml2::XMLElement* PdfDocSettings::AppendChild(tinyxml2::XMLElement* parent, const char* name)
{
    if (!parent || !name)
        return nullptr;
    tinyxml2::XMLElement* child = parent->GetDocument()->NewElement(name);
    parent->InsertEndChild(child);
    return child;
}

void PdfDocSettings::SetFloatAttribute(tinyxml2::XMLElement* element, const char* name, float value)
{
    if (!element || !name)
        return;
    // to_chars writes no terminator; giving it one byte less than the buffer leaves room for the
    // one added below. Eight significant digits turn a third into 0.33333334.
    char text[64];
    // to_chars never consults the locale; precision 8 in the general form is "%.8g".
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text - 1, value, std::chars_format::general, 8);
    *r.ptr = '\0';
    element->SetAttribute(name, text);
}

void PdfDocSettings::SetIntAttribute(tinyxml2::XMLElement* element, const char* name, int32_t value)
{
    if (!element || !name)
        return;
    // The longest value, -2147483648, takes 11 characters and the terminator, which 16 bytes hold.
    char text[16];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text - 1, value);
    *r.ptr = '\0';
    element->SetAttribute(name, text);
}

void PdfDocSettings::SetTextAttribute(tinyxml2::XMLElement* element, const char* name, const std::string& value)
{
    if (element && name)
        element->SetAttribute(name, value.c_str());
}

// On false the caller's value is untouched, which lets readers pass a field directly to keep its
// default.
bool PdfDocSettings::QueryFloatAttribute(const tinyxml2::XMLElement* element, const char* name, float* value)
{
    const char* text = element && name ? element->Attribute(name) : nullptr;
    if (!text)
        return false;
    const char* end = text + std::strlen(text);
    const char* p = SkipBlanks(text, end);
    // from_chars rejects a leading plus, so "+2.5" is read from the 2 on.
    if (p < end && *p == '+')
        ++p;
    float parsed = 0.0f;
    const std::from_chars_result r = std::from_chars(p, end, parsed, std::chars_format::general);
    // from_chars accepts "inf" and "nan" as numbers, hence the extra test. Text after the number
    // is not checked, so "12pt" gives 12.
    if (r.ec != std::errc() || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

// Follows the float query's rules: the value changes only on success and trailing text is ignored,
// so "3.7" gives 3. A number outside 32 bits, such as 2147483648, fails instead of wrapping.
bool PdfDocSettings::QueryIntAttribute(const tinyxml2::XMLElement* element, const char* name, int32_t* value)
{
    const char* text = element && name ? element->Attribute(name) : nullptr;
    if (!text)
        return false;
    const char* end = text + std::strlen(text);
    const char* p = SkipBlanks(text, end);
    if (p < end && *p == '+')
        ++p;
    int32_t parsed = 0;
    const std::from_chars_result r = std::from_chars(p, end, parsed);
    if (r.ec != std::errc())
        return false;
    *value = parsed;
    return true;
}

// An attribute that is present but empty still counts as found and clears the caller's string;
// only a missing one leaves it alone.
bool PdfDocSettings::QueryTextAttribute(const tinyxml2::XMLElement* element, const char* name, std::string* value)
{
    const char* text = element && name ? element->Attribute(name) : nullptr;
    if (!text)
        return false;
    *value = text;
    return true;
}

tinyxml2::XMLElement* PdfDocSettings::WriteColorElement(tinyxml2::XMLElement* parent, float red, float green,
                                                        float blue)
{
    tinyxml2::XMLElement* element = AppendChild(parent, "Color");
    SetFloatAttribute(element, "r", red);
    SetFloatAttribute(element, "g", green);
    SetFloatAttribute(element, "b", blue);
    return element;
}

tinyxml2::XMLElement* PdfDocSettings::WriteScaleElement(tinyxml2::XMLElement* parent, float relativeScale, float scale)
{
    tinyxml2::XMLElement* element = AppendChild(parent, "Scale");
    // One attribute carries both scales, told apart by sign. A relative scale of 0.5 with scale 0
    // is written as -0.5, while a scale of 2 is written as 2 and the relative one is dropped. With
    // both zero the text is "-0", which reads back as a zero scale because it is not below 0.
    SetFloatAttribute(element, "value", scale == 0.0f ? -relativeScale : scale);
    return element;
}

tinyxml2::XMLElement* PdfDocSettings::WriteRotationElement(tinyxml2::XMLElement* parent, int32_t rotation)
{
    tinyxml2::XMLElement* element = AppendChild(parent, "Rotation");
    SetIntAttribute(element, "value", rotation);
    return element;
}

tinyxml2::XMLElement* PdfDocSettings::WriteOpacityElement(tinyxml2::XMLElement* parent, float opacity)
{
    tinyxml2::XMLElement* element = AppendChild(parent, "Opacity");
    SetFloatAttribute(element, "value", opacity);
    return element;
}

tinyxml2::XMLElement* PdfDocSettings::WriteLocationElement(tinyxml2::XMLElement* parent, bool onTop)
{
    tinyxml2::XMLElement* element = AppendChild(parent, "Location");
    SetIntAttribute(element, "ontop", onTop ? 1 : 0);
    return element;
}

// The codes are written as they stand; ReadAlignmentElement normalises them, so an alignment of 5
// is stored as 5 and read as 1.
tinyxml2::XMLElement* PdfDocSettings::WriteAlignmentElement(tinyxml2::XMLElement* parent,
                                                            const PdfSettingsAlignment& value)
{
    tinyxml2::XMLElement* element = AppendChild(parent, "Alignment");
    SetIntAttribute(element, "vertalign", value.vertAlign);
    SetIntAttribute(element, "horizalign", value.horizAlign);
    SetFloatAttribute(element, "vertvalue", value.vertValue);
    SetFloatAttribute(element, "horizvalue", value.horizValue);
    SetIntAttribute(element, "unit", value.unit);
    return element;
}

tinyxml2::XMLElement* PdfDocSettings::WriteAppearanceElement(tinyxml2::XMLElement* parent,
                                                             const PdfSettingsAppearance& value,
                                                             bool withFixedAndLines)
{
    tinyxml2::XMLElement* element = AppendChild(parent, "Appearance");
    SetIntAttribute(element, "onscreen", value.onScreen ? 1 : 0);
    SetIntAttribute(element, "onprint", value.onPrint ? 1 : 0);
    // Left out, these two attributes make ReadAppearanceElement keep whatever the caller's fields
    // already hold.
    if (withFixedAndLines) {
        SetIntAttribute(element, "fixedprint", value.fixedPrint ? 1 : 0);
        SetIntAttribute(element, "lines", value.lines);
    }
    return element;
}

tinyxml2::XMLElement* PdfDocSettings::WritePageRangeElement(tinyxml2::XMLElement* parent,
                                                            const PdfSettingsPageRange& value)
{
    tinyxml2::XMLElement* element = AppendChild(parent, "PageRange");
    SetIntAttribute(element, "start", value.start);
    SetIntAttribute(element, "end", value.end);
    SetIntAttribute(element, "even", value.even ? 1 : 0);
    SetIntAttribute(element, "odd", value.odd ? 1 : 0);
    return element;
}

// Writes a fixed name and neither path nor page, so reading the element back replaces the name and
// leaves the other two fields as they were.
tinyxml2::XMLElement* PdfDocSettings::WriteSourceFileElement(tinyxml2::XMLElement* parent)
{
    tinyxml2::XMLElement* element = AppendChild(parent, "SourceFile");
    SetTextAttribute(element, "name", "CurrentImage");
    return element;
}

tinyxml2::XMLElement* PdfDocSettings::WriteFontElement(tinyxml2::XMLElement* parent, const PdfSettingsFont& value)
{
    tinyxml2::XMLElement* element = AppendChild(parent, "Font");
    SetTextAttribute(element, "name", value.name);
    SetFloatAttribute(element, "size", value.size);
    // Only set flags are written. As ReadFontElement skips missing attributes, a cleared flag
    // comes back as false only if the value being filled starts with it false.
    if (value.underline)
        SetTextAttribute(element, "underline", "true");
    if (value.bold)
        SetTextAttribute(element, "bold", "true");
    if (value.italic)
        SetTextAttribute(element, "italic", "true");
    return element;
}

// Each component is read on its own: if "g" is missing or unreadable, green keeps the caller's
// value while red and blue are still replaced.
bool PdfDocSettings::ReadColorElement(const tinyxml2::XMLElement* element, float& red, float& green, float& blue)
{
    if (!element)
        return false;
    QueryFloatAttribute(element, "r", &red);
    QueryFloatAttribute(element, "g", &green);
    QueryFloatAttribute(element, "b", &blue);
    return true;
}

bool PdfDocSettings::ReadScaleElement(const tinyxml2::XMLElement* element, float& relativeScale, float& scale)
{
    if (!element)
        return false;
    float value = 0.0f;
    if (!QueryFloatAttribute(element, "value", &value))
        value = 0.0f;
    // Undoes the sign rule of WriteScaleElement and always sets both outputs, so at most one is
    // non-zero: -0.5 gives relativeScale 0.5 and scale 0. A missing value sets both to 0.
    if (value < 0.0f) {
        relativeScale = -value;
        scale = 0.0f;
    } else {
        scale = value;
        relativeScale = 0.0f;
    }
    return true;
}

bool PdfDocSettings::ReadRotationElement(const tinyxml2::XMLElement* element, int32_t& rotation)
{
    if (!element)
        return false;
    int32_t value = 0;
    // A missing or unreadable angle becomes 0 rather than keeping the old one; others are stored
    // unreduced, and PdfDecorationPlacement normalises the angle it is given.
    rotation = QueryIntAttribute(element, "value", &value) ? value : 0;
    return true;
}

bool PdfDocSettings::ReadOpacityElement(const tinyxml2::XMLElement* element, float& opacity)
{
    if (!element)
        return false;
    float value = 1.0f;
    opacity = QueryFloatAttribute(element, "value", &value) ? value : 1.0f;
    return true;
}

bool PdfDocSettings::ReadLocationElement(const tinyxml2::XMLElement* element, bool& onTop)
{
    if (!element)
        return false;
    int32_t value = 1;
    // A decoration goes on top unless the attribute is a readable 0; a missing one counts as 1.
    onTop = QueryIntAttribute(element, "ontop", &value) ? value != 0 : true;
    return true;
}

// Overwrites every field, unlike the appearance and page range readers: missing attributes become
// the middle for both alignments, 0 for both offsets and 3 for the unit.
bool PdfDocSettings::ReadAlignmentElement(const tinyxml2::XMLElement* element, PdfSettingsAlignment& value)
{
    if (!element)
        return false;
    int32_t code = 1;
    value.vertAlign = NormalAlign(QueryIntAttribute(element, "vertalign", &code) ? code : 1);
    code = 1;
    value.horizAlign = NormalAlign(QueryIntAttribute(element, "horizalign", &code) ? code : 1);
    float offset = 0.0f;
    value.vertValue = QueryFloatAttribute(element, "vertvalue", &offset) ? offset : 0.0f;
    offset = 0.0f;
    value.horizValue = QueryFloatAttribute(element, "horizvalue", &offset) ? offset : 0.0f;
    code = 3;
    value.unit = NormalUnit(QueryIntAttribute(element, "unit", &code) ? code : 3);
    return true;
}

bool PdfDocSettings::ReadAppearanceElement(const tinyxml2::XMLElement* element, PdfSettingsAppearance& value)
{
    if (!element)
        return false;
    // The queries can share one variable because a field is assigned only after its own query
    // succeeded; a failed one never passes on the previous number.
    int32_t number = 0;
    if (QueryIntAttribute(element, "onscreen", &number))
        value.onScreen = number != 0;
    if (QueryIntAttribute(element, "onprint", &number))
        value.onPrint = number != 0;
    if (QueryIntAttribute(element, "fixedprint", &number))
        value.fixedPrint = number != 0;
    if (QueryIntAttribute(element, "lines", &number))
        value.lines = number;
    return true;
}

// Attributes that are absent leave their fields alone, so the caller fills in the default range
// first. Start and end are taken as read, with no check of their order.
bool PdfDocSettings::ReadPageRangeElement(const tinyxml2::XMLElement* element, PdfSettingsPageRange& value)
{
    if (!element)
        return false;
    int32_t number = 0;
    if (QueryIntAttribute(element, "start", &number))
        value.start = number;
    if (QueryIntAttribute(element, "end", &number))
        value.end = number;
    if (QueryIntAttribute(element, "even", &number))
        value.even = number != 0;
    if (QueryIntAttribute(element, "odd", &number))
        value.odd = number != 0;
    return true;
}

bool PdfDocSettings::ReadSourceFileElement(const tinyxml2::XMLElement* element, PdfSettingsSourceFile& value)
{
    if (!element)
        return false;
    QueryTextAttribute(element, "name", &value.name);
    QueryTextAttribute(element, "path", &value.path);
    int32_t page = 0;
    if (QueryIntAttribute(element, "page", &page))
        value.page = page;
    return true;
}

bool PdfDocSettings::ReadFontElement(const tinyxml2::XMLElement* element, PdfSettingsFont& value)
{
    if (!element)
        return false;
    const char* name = element->Attribute("name");
    // A missing name clears the field, whereas a missing or out-of-range size and unknown flags
    // keep what the caller had.
    value.name = name ? name : "";
    float size = 0.0f;
    if (QueryFloatAttribute(element, "size", &size) && std::isfinite(size) && size >= 0.0f &&
        size <= PdfSettingsFont::kMaxSize)
        value.size = size;
    ReadFlag(element, "underline", value.underline);
    ReadFlag(element, "bold", value.bold);
    ReadFlag(element, "italic", value.italic);
    return true;
}

} // namespace folvane
