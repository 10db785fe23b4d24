/*
 * Converts watermark settings between XML text and the data member, leaving most elements to
 * shared helpers. Reading writes straight into data, so what the XML does not give can keep its
 * earlier value; writing builds a new document from data alone. Neither direction handles an
 * explicit source type: the elements present tell a text watermark from an image one.
 */
#include "decoration/PdfWatermarkSettings.h"

#include <tinyxml2.h>

#include <memory>

namespace folvane {

namespace {

const char* const kRoot = "WatermarkSettings";

} // namespace

PdfWatermarkSettings::~PdfWatermarkSettings() = default;

bool PdfWatermarkSettings::ReadXml(const std::string& text)
{
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLElement* root = ParseRoot(text, kRoot, document);
    if (!root)
        return false;
    // The text stands right after "Font" in the root; older documents keep it inside "Font".
    const tinyxml2::XMLElement* font = Child(root, "Font");
    // The first text node directly under the root wins: a root holding Font, then Draft, then
    // Scale gives "Draft". Text inside Font counts only when the root has none, and with neither,
    // data.text stays as it was.
    bool textFound = false;
    for (const tinyxml2::XMLNode* node = root->FirstChild(); node && !textFound; node = node->NextSibling()) {
        if (const tinyxml2::XMLText* part = node->ToText()) {
            data.text = part->Value() ? part->Value() : "";
            textFound = true;
        }
    }
    if (!textFound && font && font->FirstChild() && font->FirstChild()->ToText()) {
        const char* value = font->FirstChild()->Value();
        data.text = value ? value : "";
        textFound = true;
    }
    data.font.size = 24.0f;
    const bool fontFound = ReadFontElement(font, data.font);
    const tinyxml2::XMLElement* sourceFile = Child(root, "SourceFile");
    if (sourceFile) {
        // A display name only: nothing read from a document is ever opened as a file.
        PdfSettingsSourceFile source;
        ReadSourceFileElement(sourceFile, source);
        data.filePath = source.name;
    }
    ReadScaleElement(Child(root, "Scale"), data.relativeScale, data.scale);
    ReadRotationElement(Child(root, "Rotation"), data.rotation);
    ReadOpacityElement(Child(root, "Opacity"), data.opacity);
    ReadLocationElement(Child(root, "Location"), data.onTop);
    ReadColorElement(Child(root, "Color"), data.red, data.green, data.blue);
    ReadAlignmentElement(Child(root, "Alignment"), data.alignment);
    if (const tinyxml2::XMLElement* appearance = Child(root, "Appearance")) {
        // Starts from 0 instead of the old data.lines; without an Appearance element data.lines is
        // left alone.
        int32_t lines = 0;
        QueryIntAttribute(appearance, "lines", &lines);
        data.lines = lines;
    }
    ReadPageRangeElement(Child(root, "PageRange"), data.pageRange);
    // An image is recognised only by a SourceFile with neither font nor text beside it; a document
    // holding both SourceFile and text reads as text.
    data.sourceType = sourceFile && !fontFound && !textFound ? 1 : 0;
    return true;
}

std::string PdfWatermarkSettings::WriteXml() const
{
    std::unique_ptr<tinyxml2::XMLDocument> document = NewDocument(kRoot);
    tinyxml2::XMLElement* root = document->RootElement();
    // Every nonzero type is written as an image, without font or text, since either would make
    // ReadXml take it for a text.
    if (data.sourceType != 0) {
        WriteSourceFileElement(root);
    } else {
        WriteFontElement(root, data.font);
        // Placed directly under the root, where ReadXml looks first. An empty text adds no node.
        if (!data.text.empty())
            root->InsertEndChild(document->NewText(data.text.c_str()));
    }
    WriteScaleElement(root, data.relativeScale, data.scale);
    WriteRotationElement(root, data.rotation);
    WriteOpacityElement(root, data.opacity);
    WriteLocationElement(root, data.onTop);
    WriteColorElement(root, data.red, data.green, data.blue);
    WriteAlignmentElement(root, data.alignment);
    // What was read back is not kept: the look is always on screen and in print.
    PdfSettingsAppearance appearance;
    appearance.onScreen = true;
    appearance.onPrint = true;
    appearance.fixedPrint = false;
    appearance.lines = data.lines;
    WriteAppearanceElement(root, appearance, true);
    WritePageRangeElement(root, data.pageRange);
    return PrintDocument(*document);
}

} // namespace folvane
