/*
 * Converts a background's settings between their data struct and an XML text rooted at
 * BackgroundSettings. Reading and writing go through shared element helpers, one element per group
 * of fields, so an element added to one method needs its counterpart in the other to survive a
 * round trip.
 */
#include "decoration/PdfBackgroundSettings.h"

#include <tinyxml2.h>

namespace folvane {

namespace {

const char* const kRoot = "BackgroundSettings";

} // namespace

PdfBackgroundSettings::~PdfBackgroundSettings() = default;

bool PdfBackgroundSettings::ReadXml(const std::string& text)
{
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLElement* root = ParseRoot(text, kRoot, document);
    if (!root)
        return false;
    PdfSettingsSourceFile source;
    source.name = data.filePath;
    // A source file element that reads well is what makes the background an image (1); without one
    // it is a colour (0) and filePath keeps the value it had before.
    if (ReadSourceFileElement(Child(root, "SourceFile"), source)) {
        data.sourceType = 1;
        data.filePath = source.name;
    } else {
        data.sourceType = 0;
    }
    ReadScaleElement(Child(root, "Scale"), data.relativeScale, data.scale);
    ReadRotationElement(Child(root, "Rotation"), data.rotation);
    ReadOpacityElement(Child(root, "Opacity"), data.opacity);
    ReadColorElement(Child(root, "Color"), data.red, data.green, data.blue);
    ReadAlignmentElement(Child(root, "Alignment"), data.alignment);
    ReadPageRangeElement(Child(root, "PageRange"), data.pageRange);
    return true;
}

std::string PdfBackgroundSettings::WriteXml() const
{
    std::unique_ptr<tinyxml2::XMLDocument> document = NewDocument(kRoot);
    tinyxml2::XMLElement* root = document->RootElement();
    if (data.sourceType == 1)
        WriteSourceFileElement(root);
    WriteScaleElement(root, data.relativeScale, data.scale);
    WriteRotationElement(root, data.rotation);
    WriteOpacityElement(root, data.opacity);
    // Location and the appearance flags below are written with fixed values; ReadXml does not look
    // at either.
    WriteLocationElement(root, false);
    WriteColorElement(root, data.red, data.green, data.blue);
    WriteAlignmentElement(root, data.alignment);
    PdfSettingsAppearance appearance;
    appearance.onScreen = true;
    appearance.onPrint = true;
    WriteAppearanceElement(root, appearance, false);
    WritePageRangeElement(root, data.pageRange);
    return PrintDocument(*document);
}

} // namespace folvane
