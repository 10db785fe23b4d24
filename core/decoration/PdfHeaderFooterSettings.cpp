/*
 * Turns a header/footer settings record into its XML document and back. Writing cuts each slot
 * text at its macros and stores the stretches between them as text nodes, with a "Page" or "Date"
 * element for each macro; reading walks those children in order, puts the macro texts back and
 * notes where each one landed. The child shapes the write helpers produce are what the read
 * helpers recognise, so both sides have to change together. Reading fills the record in place, and
 * a part it cannot make sense of is passed over without failing the whole read.
 */
#include "decoration/PdfHeaderFooterSettings.h"

#include <tinyxml2.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "decoration/PdfHeaderFooterMacros.h"

namespace folvane {

namespace {

const char* const kRoot = "HeaderFooterSettings";
// The order gives the slot number, band * 3 + position: "Center" under "Footer" is 1 * 3 + 1 = 4.
// ReadXml and WriteXml both index the slot arrays this way.
const char* const kSlotNames[3] = {"Left", "Center", "Right"};

// A language tag such as "de-DE": letters and hyphens, short.
bool IsLocaleTag(const char* value)
{
    const size_t length = std::strlen(value);
    // The length is checked first, so that the loop runs over 16 characters at the most, whatever
    // the file holds.
    if (length == 0 || length > 16)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = value[i];
        // An underscore passes as well as a hyphen, so "en-US" and "en_US" are both taken; digits
        // do not, so "es-419" is turned down.
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_'))
            return false;
    }
    return true;
}

// What the children of a "Page" element say.
enum class NumberFormat { kUnreadable, kNoFormat, kFormat };

// Accepts null, so that the result of FirstChild or NextSibling can be passed on unchecked.
bool IsText(const tinyxml2::XMLNode* node)
{
    return node && node->ToText();
}

// An empty string stands for "no text at this place", which lets ReadNumberFormat compare
// neighbours without testing for null.
std::string TextOf(const tinyxml2::XMLNode* node)
{
    return IsText(node) && node->Value() ? node->Value() : std::string();
}

void AppendText(tinyxml2::XMLElement* parent, const std::string& text)
{
    // Empty text makes no node, so two macros side by side stay direct neighbours. The node is
    // created by the parent's own document, because tinyxml2 nodes can only be linked into the
    // document that made them.
    if (!text.empty())
        parent->InsertEndChild(parent->GetDocument()->NewText(text.c_str()));
}

void AppendEmpty(tinyxml2::XMLElement* parent, const char* name, const char* format)
{
    tinyxml2::XMLElement* element = PdfDocSettings::AppendChild(parent, name);
    PdfDocSettings::SetTextAttribute(element, "format", format);
}

// The number of letters goes into "format": "yyyy" is a "Year" with 4. A letter other than y or m
// is written as "Day", so the caller passes only y, m or d.
void AppendDatePart(tinyxml2::XMLElement* parent, char letter, int32_t count)
{
    tinyxml2::XMLElement* element =
        PdfDocSettings::AppendChild(parent, letter == 'y' ? "Year" : letter == 'm' ? "Month" : "Day");
    PdfDocSettings::SetIntAttribute(element, "format", count);
}

// The children that stand for a page-number format inside a "Page" element.
void WritePageNumberPieces(tinyxml2::XMLElement* page, int32_t format)
{
    // An unknown format leaves the "Page" element without children, which ReadNumberFormat reports
    // as kUnreadable.
    if (format < 0 || format >= PdfHeaderFooterMacros::kPageNumberFormatCount)
        return;
    // Formats in order: 0 index alone, 1 index "of" total, 2 index "/" total, 3 "Page" index, 4
    // "Page" index "of" total. ReadNumberFormat tells them apart by exactly these texts.
    if (format >= 3)
        AppendText(page, "Page");
    AppendEmpty(page, "PageIndex", "1");
    if (format == 1 || format == 2 || format == 4) {
        AppendText(page, format == 2 ? "/" : "of");
        AppendEmpty(page, "PageTotalNum", "n");
    }
}

// The children that stand for a date format inside a "Date" element: the macro's letter runs
// as elements, its separators as text; three formats end with an element of no letters.
void WriteDatePieces(tinyxml2::XMLElement* date, int32_t format)
{
    const std::string macro = PdfHeaderFooterMacros::DateMacroText(format);
    if (macro.empty())
        return;
    // Strips the two brackets at each end: "<<m/d>>" has 7 characters, and the 3 from position 2
    // on are "m/d".
    const std::string pattern = macro.substr(2, macro.size() - 4);
    size_t i = 0;
    while (i < pattern.size()) {
        const char letter = pattern[i];
        if (letter != 'y' && letter != 'm' && letter != 'd') {
            AppendText(date, std::string(1, letter));
            ++i;
            continue;
        }
        // Equal letters are gathered into one element: "mm/dd" gives "Month" 2, the text "/", then
        // "Day" 2.
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == letter)
            ++run;
        AppendDatePart(date, letter, static_cast<int32_t>(run));
        i += run;
    }
    // The extra element has a count of 0, so it adds no letters when ReadDateFormat rebuilds the
    // pattern.
    if (format == 0)
        AppendDatePart(date, 'y', 0);
    else if (format == 9 || format == 15)
        AppendDatePart(date, 'd', 0);
}

// Serves both the record's default format under the root and each page macro in a slot. ReadXml
// takes the offset from the root's element only; ReadSlot ignores the copy in the slots.
tinyxml2::XMLElement* WritePageElement(tinyxml2::XMLElement* parent, int32_t offset, int32_t format)
{
    tinyxml2::XMLElement* page = PdfDocSettings::AppendChild(parent, "Page");
    PdfDocSettings::SetIntAttribute(page, "offset", offset);
    WritePageNumberPieces(page, format);
    return page;
}

void WriteSlot(tinyxml2::XMLElement* band, const char* name, const std::string& text, int32_t offset)
{
    // The element is made even for an empty text: ReadSlot clears a slot whose element is there
    // and leaves one alone whose element is missing.
    tinyxml2::XMLElement* slot = PdfDocSettings::AppendChild(band, name);
    if (text.empty())
        return;
    // The pieces are found in the text itself, so that a text set after the last expansion is
    // never written with another text's macro positions.
    const std::vector<HeaderFooterMacroPiece> pieces = PdfHeaderFooterMacros::SplitMacros(text);
    // First character not written yet. The pieces must come in order and not overlap, or the
    // length computed below would wrap around.
    size_t prev = 0;
    for (const HeaderFooterMacroPiece& piece : pieces) {
        AppendText(slot, text.substr(prev, static_cast<size_t>(piece.start) - prev));
        if (piece.kind == HeaderFooterMacroPiece::kPageNumber) {
            WritePageElement(slot, offset, piece.pageNumberFormat);
        } else {
            tinyxml2::XMLElement* date = PdfDocSettings::AppendChild(slot, "Date");
            WriteDatePieces(date, piece.dateFormat);
        }
        // The end of a piece is its last character, not one past it: after a macro on positions 2
        // to 6 the text goes on at 7.
        prev = static_cast<size_t>(piece.end) + 1;
    }
    if (prev < text.size())
        AppendText(slot, text.substr(prev));
}

// Recognises a format by its shape: the text in front, the text right after "PageIndex", and
// whether "PageTotalNum" is there. The format is set only when the result is kFormat; kNoFormat
// means index and total are present, but with a lead that fits no format.
NumberFormat ReadNumberFormat(const tinyxml2::XMLElement* page, int32_t& format)
{
    const tinyxml2::XMLElement* index = page->FirstChildElement("PageIndex");
    if (!index)
        return NumberFormat::kUnreadable;
    const std::string lead = TextOf(page->FirstChild());
    const std::string after = TextOf(index->NextSibling());
    if (!page->FirstChildElement("PageTotalNum")) {
        // With no total, a lead other than "Page" still counts as the plain index.
        format = lead == "Page" ? 3 : 0;
        return NumberFormat::kFormat;
    }
    if (lead == "Page" && after == "of") {
        format = 4;
        return NumberFormat::kFormat;
    }
    if (!lead.empty())
        return NumberFormat::kNoFormat;
    if (after == "of" || after == "/") {
        format = after == "of" ? 1 : 2;
        return NumberFormat::kFormat;
    }
    // Index and total with no lead and an unknown separator: ReadSlot then drops the macro and
    // keeps the text around it.
    return NumberFormat::kUnreadable;
}

// No macro has more letters than this between its brackets.
constexpr size_t kLongestDatePattern = 10;

// Rebuilds the letters between the brackets from the children and looks the macro up: "Month" 2,
// "/", "Day" 2 becomes "<<mm/dd>>". A false result means no usable date format.
bool ReadDateFormat(const tinyxml2::XMLElement* date, int32_t& format)
{
    std::string pattern;
    for (const tinyxml2::XMLNode* node = date->FirstChild(); node; node = node->NextSibling()) {
        if (node->ToComment())
            continue;
        if (const tinyxml2::XMLText* text = node->ToText()) {
            // A date has to begin with letters; text ahead of them fits no macro.
            if (pattern.empty())
                return false;
            pattern += text->Value() ? text->Value() : "";
        } else if (const tinyxml2::XMLElement* element = node->ToElement()) {
            int32_t count = 0;
            // Negative counts are refused before the cast to size_t, which would turn them into
            // huge numbers.
            if (!PdfDocSettings::QueryIntAttribute(element, "format", &count) || count < 0)
                return false;
            // A count read from a file: past the longest macro it can only fail to match.
            if (static_cast<size_t>(count) > kLongestDatePattern)
                return false;
            const char* name = element->Name();
            const char letter = std::strcmp(name, "Day") == 0     ? 'd'
                                : std::strcmp(name, "Month") == 0 ? 'm'
                                : std::strcmp(name, "Year") == 0  ? 'y'
                                                                  : '\0';
            // An element of another name adds nothing, though its count had to be valid to get
            // here.
            if (letter)
                pattern.append(static_cast<size_t>(count), letter);
        } else {
            return false;
        }
        // Tested after each child, so the pattern stays short however many children there are.
        // "yyyy-mm-dd" is exactly 10 characters and passes.
        if (pattern.size() > kLongestDatePattern)
            return false;
    }
    return PdfHeaderFooterMacros::DateFormatFromMacro("<<" + pattern + ">>", format);
}

// Positions are taken before the macro is added, and the end is inclusive: 7 characters added to a
// text of 3 cover 3 to 9. The macro must not be empty, or the end would fall before the start.
void AppendMacro(std::string& text, std::vector<HeaderFooterMacroPiece>& pieces, HeaderFooterMacroPiece piece,
                 const std::string& macro)
{
    piece.start = text.size();
    piece.end = piece.start + macro.size() - 1;
    text += macro;
    pieces.push_back(piece);
}

void ReadSlot(const tinyxml2::XMLElement* slot, std::string& text, std::vector<HeaderFooterMacroPiece>& pieces)
{
    // A missing element keeps the slot's text and pieces as they were; an empty one clears both.
    if (!slot)
        return;
    text.clear();
    pieces.clear();
    for (const tinyxml2::XMLNode* node = slot->FirstChild(); node; node = node->NextSibling()) {
        if (const tinyxml2::XMLText* part = node->ToText()) {
            text += part->Value() ? part->Value() : "";
            continue;
        }
        const tinyxml2::XMLElement* element = node->ToElement();
        if (!element)
            continue;
        int32_t format = 0;
        if (std::strcmp(element->Name(), "Page") == 0) {
            const NumberFormat found = ReadNumberFormat(element, format);
            // Index and total with a lead of its own: shown as "n/t", the wording-free form.
            if (found == NumberFormat::kNoFormat)
                format = 2;
            // An unreadable page element is skipped. Text and piece are added together by
            // AppendMacro, so the positions fit the rebuilt text.
            if (found != NumberFormat::kUnreadable) {
                HeaderFooterMacroPiece piece;
                piece.kind = HeaderFooterMacroPiece::kPageNumber;
                piece.pageNumberFormat = format;
                AppendMacro(text, pieces, piece, PdfHeaderFooterMacros::PageNumberMacroText(format));
            }
        } else if (std::strcmp(element->Name(), "Date") == 0 && ReadDateFormat(element, format)) {
            HeaderFooterMacroPiece piece;
            piece.kind = HeaderFooterMacroPiece::kDate;
            piece.dateFormat = format;
            AppendMacro(text, pieces, piece, PdfHeaderFooterMacros::DateMacroText(format));
        }
    }
}

} // namespace

PdfHeaderFooterSettings::~PdfHeaderFooterSettings() = default;

// Fails only when the root cannot be had. Values already in the record can survive the read, so a
// caller who wants just the document's settings starts from a fresh record.
bool PdfHeaderFooterSettings::ReadXml(const std::string& text)
{
    // Owns every element used below, so it has to live until the last slot is read.
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLElement* root = ParseRoot(text, kRoot, document);
    if (!root)
        return false;
    // Replaces PdfSettingsFont's starting size of 0, and comes before the font element so that a
    // size given there wins.
    data.font.size = 12.0f;
    ReadFontElement(Child(root, "Font"), data.font);
    ReadColorElement(Child(root, "Color"), data.color[0], data.color[1], data.color[2]);
    if (const tinyxml2::XMLElement* margin = Child(root, "Margin")) {
        QueryFloatAttribute(margin, "left", &data.marginLeft);
        QueryFloatAttribute(margin, "right", &data.marginRight);
        QueryFloatAttribute(margin, "top", &data.marginTop);
        QueryFloatAttribute(margin, "bottom", &data.marginBottom);
    }
    ReadPageRangeElement(Child(root, "PageRange"), data.pageRange);
    if (const tinyxml2::XMLElement* page = Child(root, "Page")) {
        QueryIntAttribute(page, "offset", &data.pageNumberOffset);
        int32_t format = 0;
        // Stricter than ReadSlot: kNoFormat is not turned into format 2 here, and the record keeps
        // the format it had.
        if (ReadNumberFormat(page, format) == NumberFormat::kFormat)
            data.pageNumberFormat = format;
    }
    if (const tinyxml2::XMLElement* date = Child(root, "Date")) {
        int32_t format = 0;
        if (ReadDateFormat(date, format))
            data.dateFormat = format;
    }
    if (const tinyxml2::XMLElement* locale = Child(root, "Locale")) {
        const char* value = locale->Attribute("value");
        // A value that does not look like a language tag is ignored and the record's locale stays.
        if (value && IsLocaleTag(value))
            data.locale = value;
    }
    const char* const bands[2] = {"Header", "Footer"};
    for (size_t band = 0; band < 2; ++band) {
        const tinyxml2::XMLElement* element = Child(root, bands[band]);
        for (size_t position = 0; position < 3; ++position) {
            const size_t slot = band * 3 + position;
            ReadSlot(Child(element, kSlotNames[position]), data.slotTexts[slot], data.slotMacros[slot]);
        }
    }
    return true;
}

// Writes the elements ReadXml looks for, plus "Appearance", which it does not read. Expanded texts
// and form ids are left out, as they belong to one page or one document.
std::string PdfHeaderFooterSettings::WriteXml() const
{
    std::unique_ptr<tinyxml2::XMLDocument> document = NewDocument(kRoot);
    tinyxml2::XMLElement* root = document->RootElement();
    WriteFontElement(root, data.font);
    WriteColorElement(root, data.color[0], data.color[1], data.color[2]);
    tinyxml2::XMLElement* margin = AppendChild(root, "Margin");
    SetFloatAttribute(margin, "left", data.marginLeft);
    SetFloatAttribute(margin, "right", data.marginRight);
    SetFloatAttribute(margin, "top", data.marginTop);
    SetFloatAttribute(margin, "bottom", data.marginBottom);
    tinyxml2::XMLElement* appearance = AppendChild(root, "Appearance");
    // Fixed values: the record has no fields for these two.
    SetIntAttribute(appearance, "shrink", 0);
    SetIntAttribute(appearance, "fixedprint", 0);
    WritePageRangeElement(root, data.pageRange);
    // The record's default number format and offset; the macros in the slots carry formats of
    // their own.
    WritePageElement(root, data.pageNumberOffset, data.pageNumberFormat);
    WriteDatePieces(AppendChild(root, "Date"), data.dateFormat);
    const char* const bands[2] = {"Header", "Footer"};
    for (size_t band = 0; band < 2; ++band) {
        tinyxml2::XMLElement* element = AppendChild(root, bands[band]);
        for (size_t position = 0; position < 3; ++position)
            WriteSlot(element, kSlotNames[position], data.slotTexts[band * 3 + position], data.pageNumberOffset);
    }
    // The language of the macros' wording, so that settings read back word them alike.
    if (!data.locale.empty())
        SetTextAttribute(AppendChild(root, "Locale"), "value", data.locale.c_str());
    return PrintDocument(*document);
}

} // namespace folvane
