/*
 * Draws the appearance of a signature widget: the signer's name centred in the left half, five
 * lines of details in the right. Build finds the field through the page, document and field
 * manager and opens a form. FitTextLinesToBox then picks a font size and line breaks for each
 * half, and Build places one text object per line before writing the form. The form has to exist
 * before fitting, because measuring makes text objects against it.
 */
#include "annot/PdfSignatureAppearance.h"

#include <cmath>
#include <memory>

#include "annot/PdfAnnot.h"
#include "annot/PdfAnnotAppearanceBuilder.h"
#include "annot/PdfField.h"
#include "annot/PdfFieldManager.h"
#include "annot/PdfLabelText.h"
#include "content/PdfContentWriter.h"
#include "content/PdfForm.h"
#include "content/PdfTextObject.h"
#include "annot/PdfAnnotDocument.h"
#include "types/PdfDate.h"
#include "annot/PdfAnnotPage.h"

namespace folvane {

namespace {

struct Labels {
    const char* locale;
    const char* signer;
    const char* date;
};

const Labels kLabels[] = {
    {"en-US", "Digital Signer:", "Date:"},
    {"ja-JP", "\u30C7\u30B8\u30BF\u30EB\u7F72\u540D\u8005\uFF1A", "\u65E5\u4ED8\uFF1A"},
    {"ko-KR", "\uB514\uC9C0\uD138 \uC11C\uBA85\uC790:", "\uB0A0\uC9DC:"},
    {"pl-PL", "Sygnatariusz cyfrowy:", "Data:"},
    {"pt-PT", "Assinante Digital:", "Data:"},
    {"zh-TW", "\u6578\u4F4D\u7C3D\u7F72\u8005\uFF1A", "\u65E5\u671F\uFF1A"},
    {"de-DE", "Digitaler Unterzeichner:", "Datum:"},
    {"es-ES", "Firmante Digital:", "Fecha:"},
    {"fr-FR", "Signataire num\u00E9rique:", "Date:"},
};
const Labels kDefaultLabels = {"", "\u6570\u5B57\u7B7E\u540D\u7A0B\u5E8F\uFF1A", "\u65E5\u671F\uFF1A"};

// The match is exact, including case and region: "de-DE" finds its row, while "de" or "de-de" gets
// the default labels.
const Labels& LabelsOf(const std::string& locale)
{
    for (const Labels& labels : kLabels) {
        if (locale == labels.locale)
            return labels;
    }
    return kDefaultLabels;
}

std::vector<int32_t> CodePoints(const std::string& text)
{
    return PdfLabelText::CodePointsFromUtf8(text);
}

void Append(std::vector<int32_t>& line, const std::string& text)
{
    const std::vector<int32_t> more = CodePoints(text);
    line.insert(line.end(), more.begin(), more.end());
}

const PdfColor kBlack{0.0f, 0.0f, 0.0f};

} // namespace

std::string PdfSignatureAppearance::SignerLabel(const std::string& locale)
{
    return LabelsOf(locale).signer;
}

std::string PdfSignatureAppearance::DateLabel(const std::string& locale)
{
    return LabelsOf(locale).date;
}

// Finds a size at which the lines, wrapped at the width, fit the height. The incoming fontSize is
// the upper bound, since each correction only shrinks it. It is overwritten only on success; when
// no fit is found the result is empty and fontSize keeps its value.
std::vector<std::vector<int32_t>> PdfSignatureAppearance::FitTextLinesToBox(
    PdfAnnotAppearanceBuilder& builder, PdfPageObjectHolder& form, const std::vector<std::vector<int32_t>>& lines,
    float width, float height, const std::string& fontName, float& fontSize)
{
    // All lines are measured as one string; their lengths are used later to find where each began.
    std::vector<int32_t> all;
    for (const std::vector<int32_t>& line : lines)
        all.insert(all.end(), line.begin(), line.end());
    const float area = width * height;
    float s = fontSize;
    for (int round = 0; round < kMaxFitRounds; ++round) {
        // The area test is negated so that a NaN area stops the loop as well as a zero one.
        if (!std::isfinite(s) || !(s >= kMinFontSize) || !(area > 0))
            break;
        // A fresh copy goes to the builder each round, so `all` keeps matching the lengths of the
        // given lines.
        std::vector<int32_t> copy = all;
        std::unique_ptr<PdfTextObject> text(builder.MakeLabelText(form, copy, {}, fontName, s, kBlack));
        if (!text)
            break;
        const PdfRect box = text->GetBBox();
        const float tw = std::fabs(box.x1 - box.x0);
        const float th = std::fabs(box.y1 - box.y0);
        if (tw * th - area > 0.1f) {
            // Both sides of the text box grow with the font size, so its area grows with the
            // square, hence the root. A box of 4000 for an area of 1000 halves the size. The test
            // above also means the divisor is never zero here.
            s *= std::sqrt(area / (tw * th));
            continue;
        }
        // Wrapped at the box width; each given line starts a line of its own. The characters
        // are the first code points of `all`, one each.
        std::vector<std::vector<int32_t>> out;
        std::vector<int32_t> current;
        float run = 0;
        size_t given = 0;
        size_t limit = lines.empty() ? 0 : lines[0].size();
        const std::vector<PdfTextChar>& chars = text->GetChars();
        for (size_t k = 0; k < chars.size() && k < all.size(); ++k) {
            run += chars[k].advance;
            if (run > width) {
                out.push_back(std::move(current));
                current.clear();
                run = chars[k].advance;
            } else if (k >= limit) {
                // `limit` is the index in `all` where the current given line ends. The loop steps
                // over empty lines: with lengths 3, 0 and 2, reaching k = 3 moves it from 3 to 5
                // and starts just one new line.
                while (k >= limit && given + 1 < lines.size())
                    limit += lines[++given].size();
                out.push_back(std::move(current));
                current.clear();
                run = chars[k].advance;
            }
            current.push_back(all[k]);
        }
        if (!current.empty())
            out.push_back(std::move(current));
        const float n = static_cast<float>(out.size());
        if (s * n - height > 0.1f) {
            // Each line is taken to be as high as the font size. Five lines at size 12 need 60; in
            // a height of 50 the size becomes 10. The text is then wrapped again, as smaller
            // letters may need fewer lines.
            s = height / n;
            continue;
        }
        fontSize = s;
        return out;
    }
    return {};
}

// A result of true does not mean something was drawn: a widget whose existing form has empty
// contents, or whose Rect has no width or height, also returns true and is left alone. False means
// the field is not a signature made here, or that building failed.
bool PdfSignatureAppearance::Build(PdfAnnotAppearanceBuilder& builder, PdfAnnot& annot)
{
    // Other widgets are not drawn here, whatever their Rect or appearance.
    PdfAnnotPage* page = annot.GetPage();
    PdfAnnotDocument* document = page ? page->GetDocument() : nullptr;
    PdfFieldManager* fields = document ? document->GetFieldManager() : nullptr;
    // A missing page, document or manager leads to a null field and so to false.
    const PdfField* field = fields ? fields->FindField(annot.GetObjectNumber()) : nullptr;
    if (!field || field->GetFieldType() != PdfField::kSignature)
        return false;
    if (PdfForm* existing = annot.GetAppearanceForm()) {
        if (existing->GetContents().IsEmpty())
            return true;
    }
    const PdfRect rect = annot.GetRect();
    if (rect.x0 == rect.x1 || rect.y0 == rect.y1)
        return true;
    const int fieldNumber = static_cast<int>(field->GetFieldObjectId() & 0xffffffffu);
    const PdfFieldInfo info = fields->GetSignatureInfo(fieldNumber);
    // Whatever certificate a file holds names nobody we checked: only a signature made here
    // is drawn with its signer's name; any other keeps the look it came with.
    if (!info.isSigned || !fields->IsSignedHere(fieldNumber))
        return false;
    const std::string font = info.fontName.empty() ? std::string("SimSun") : info.fontName;
    const float w = std::fabs(rect.x1 - rect.x0);
    const float h = std::fabs(rect.y1 - rect.y0);
    PdfForm* form = PdfAnnotAppearanceBuilder::BeginStampForm(annot, w, h);
    if (!form)
        return false;
    const float half = w / 2;

    // Left half: the common name alone, centred.
    float size = h;
    // Starts from the full height as the largest size. If the name does not fit, the list is empty
    // and the left half stays blank.
    const std::vector<std::vector<int32_t>> name =
        FitTextLinesToBox(builder, *form, {CodePoints(info.commonName)}, half, h, font, size);
    float y = static_cast<float>(name.size()) * size / 2 + h / 2;
    for (std::vector<int32_t> line : name) {
        PdfTextObject* text = builder.MakeLabelText(*form, line, {}, font, size, kBlack);
        if (!text)
            continue;
        const PdfRect box = text->GetBBox();
        y = y - size - box.y0;
        // Subtracting box.x0 centres the visible box rather than the origin. With a half of 100
        // and a box from 2 to 62, x is 18 and the text covers 20 to 80.
        text->SetOrigin(PdfPoint{(half - std::fabs(box.x1 - box.x0)) / 2 - box.x0, y});
        // The text is handed to the form and not deleted here, unlike the measuring texts in
        // FitTextLinesToBox.
        form->AppendObject(text);
    }

    // Right half: five lines.
    std::vector<std::vector<int32_t>> lines(5);
    Append(lines[0], SignerLabel(info.language));
    Append(lines[0], info.commonName);
    Append(lines[1], "DN:cn=");
    Append(lines[1], info.commonName);
    Append(lines[1], ",");
    Append(lines[2], "c=");
    Append(lines[2], info.country);
    Append(lines[2], ",o=");
    Append(lines[2], info.organization);
    Append(lines[2], ",ou=");
    Append(lines[2], info.organizationalUnit);
    Append(lines[2], ",");
    Append(lines[3], "email=");
    Append(lines[3], info.email);
    Append(lines[4], DateLabel(info.language));
    Append(lines[4], PdfDateToDisplayText(info.date));
    // The fit of the name has overwritten size, so it must be reset or the details could never be
    // larger than the name.
    size = h;
    const std::vector<std::vector<int32_t>> details = FitTextLinesToBox(builder, *form, lines, half, h, font, size);
    // Starts at the top of a block centred in the height; each line then goes down by one size.
    // With h = 60 and two lines of size 20, y starts at 50 and the lines sit at 30 and 10.
    y = static_cast<float>(details.size()) * size / 2 + h / 2;
    for (std::vector<int32_t> line : details) {
        PdfTextObject* text = builder.MakeLabelText(*form, line, {}, font, size, kBlack);
        if (!text)
            continue;
        y -= size;
        text->SetOrigin(PdfPoint{half, y});
        form->AppendObject(text);
    }
    return PdfContentWriter(form).Write(true) == 1;
}

} // namespace folvane
