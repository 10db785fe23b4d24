// Object locations and the locator: objects on the page and two forms deep found again by id,
// index or XObject; locations that must find nothing; image objects replaced, taken out and
// put back where they were, and what other readers make of the saved file.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "OnePageDocument.h"
#include "content/PdfForm.h"
#include "content/PdfImageObject.h"
#include "content/PdfPageObject.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "element/PdfObjectLocation.h"
#include "page/PdfPage.h"
#include "element/PdfPageImage.h"
#include "text/PdfTextStyle.h"

using folvane::PdfImage;
using folvane::PdfObjectLocation;
using folvane::PdfPage;
using folvane::PdfPageImage;
using folvane::PdfPageObject;

namespace {

// A 2 x 2 RGB image XObject.
std::string ImageObject()
{
    const std::string pixels("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
    return "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
           "/BitsPerComponent 8 /Length 12 >>\nstream\n" + pixels + "\nendstream";
}

std::string Form(const std::string& resources, const std::string& content)
{
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources " + resources +
           " /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// Image 5 on the page and inside form 7, which form 6 places.
class NestedImages : public pagetest::OnePageDocument {
public:
    NestedImages()
        : OnePageDocument("nested.pdf", "/MediaBox [0 0 200 200]",
                          "q 20 0 0 20 100 100 cm /Im0 Do Q q 1 0 0 1 0 0 cm /Fx0 Do Q",
                          "<< /XObject << /Im0 5 0 R /Fx0 6 0 R >> >>",
                          {ImageObject(), Form("<< /XObject << /Fx1 7 0 R >> >>", "q 1 0 0 1 10 10 cm /Fx1 Do Q"),
                           Form("<< /XObject << /Im0 5 0 R >> >>", "q 30 0 0 30 0 0 cm /Im0 Do Q")})
    {
    }
    PdfPageImage* Image(size_t i) const
    {
        return i < Page()->GetImageElements().size() ? Page()->GetImageElements()[i] : nullptr;
    }
};

size_t ImageLines(const std::string& pdf)
{
    const fzdoctest::RunResult list = fzdoctest::Run({"pdfimages", "-list", pdf});
    EXPECT_EQ(0, list.status) << list.output;
    size_t lines = 0;
    for (char ch : list.output)
        lines += ch == '\n';
    return lines < 2 ? 0 : lines - 2;
}

} // namespace

TEST(PdfPageLocatorTest, LocationsOnThePageAndTwoFormsDeep)
{
    NestedImages doc;
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    ASSERT_EQ(2u, page->GetImageElements().size());
    PdfPageObject* top = doc.Image(0)->GetPageObject();
    PdfPageObject* deep = doc.Image(1)->GetPageObject();

    const PdfObjectLocation onPage = page->GetObjectLocation(top);
    EXPECT_EQ(page->GetObjectId(), onPage.pageId);
    EXPECT_TRUE(onPage.formIds.empty());
    EXPECT_EQ(doc.Image(0)->GetId(), onPage.elementId);
    EXPECT_EQ(0, onPage.index);
    EXPECT_EQ(1, onPage.type);
    EXPECT_EQ(top, page->FindLocatedObject(onPage));

    const PdfObjectLocation nested = page->GetObjectLocation(deep);
    EXPECT_EQ((std::vector<uint64_t>{6, 7}), nested.formIds);
    EXPECT_EQ(doc.Image(1)->GetId(), nested.elementId);
    EXPECT_EQ(deep, page->FindLocatedObject(nested));
    ASSERT_TRUE(page->ResolveHolder(nested));
    EXPECT_EQ(7u, page->ResolveHolder(nested)->GetObjectId());

    EXPECT_TRUE(page->GetObjectLocation(nullptr).pageId == 0);
    EXPECT_FALSE(page->GetObjectLocation(nullptr).IsUsable());

    struct Case {
        const char* what;
        PdfObjectLocation location;
        PdfPageObject* found;
    };
    PdfObjectLocation otherPage = onPage;
    otherPage.pageId = 99;
    PdfObjectLocation imageAsForm = onPage;
    imageAsForm.formIds = {5};
    PdfObjectLocation byIndex = nested;
    byIndex.objectId = 0;
    PdfObjectLocation byXObject = nested;
    byXObject.objectId = 0;
    byXObject.index = -1;
    byXObject.xobjectId = 5;
    PdfObjectLocation nothing = nested;
    nothing.objectId = 0;
    nothing.index = 7;
    const std::vector<Case> cases = {
        {"another page", otherPage, nullptr},
        {"form ids naming an image", imageAsForm, nullptr},
        {"object id 0, by index", byIndex, deep},
        {"by the XObject shown", byXObject, deep},
        {"index out of range", nothing, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, page->FindLocatedObject(c.location)) << c.what;
    // Not a text object: left in place.
    EXPECT_EQ(nullptr, page->RemoveLocatedTextObject(nested));
    EXPECT_EQ(deep, page->FindLocatedObject(nested));
}

// Replacing a located image: a stored image already named in the holder keeps that name, a new
// one gets a fresh name in the object's own holder (also inside a form).
TEST(PdfPageLocatorTest, ReplaceLocatedImageRegistersInTheObjectsHolder)
{
    NestedImages doc;
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    const PdfObjectLocation nested = page->GetObjectLocation(doc.Image(1)->GetPageObject());
    folvane::PdfImageObject* deep = doc.Image(1)->GetImageObject();

    // The same stored image: the name Im0 of form 7 is reused.
    const PdfImage same = PdfPageImage::Data(*doc.Image(1)).image;
    ASSERT_EQ(5, same.GetObjectNumber());
    EXPECT_EQ(5, page->ReplaceLocatedImage(nested, same).GetObjectNumber());
    EXPECT_EQ("Im0", deep->GetXObjectName());

    PdfImage wide;
    const std::string jpeg = imagetest::MakeJpeg(6, 3, 3, false, std::vector<unsigned char>(3, 90));
    ASSERT_TRUE(wide.LoadJpeg(page->GetLibDoc(), reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), 6, 3));
    ASSERT_TRUE(wide.EnsureObjectNumber());
    const PdfImage previous = page->ReplaceLocatedImage(nested, wide);
    EXPECT_EQ(2, previous.GetWidth());
    const std::string name = deep->GetXObjectName();
    EXPECT_EQ(0u, name.find("VYIMG")) << name;
    folvane::PdfPageObjectHolder* form = page->ResolveHolder(nested);
    ASSERT_TRUE(form);
    EXPECT_EQ(wide.GetObjectNumber(), form->GetXObject(name.c_str()).GetObjectNumber());
    EXPECT_FALSE(page->GetXObject(name.c_str()).GetObjectNumber() == wide.GetObjectNumber());

    // Nothing replaced: an empty value and no change.
    PdfObjectLocation missing = nested;
    missing.objectId = 0;
    missing.index = 9;
    EXPECT_FALSE(page->ReplaceLocatedImage(missing, wide).IsValid());

    const std::string saved = doc.File("replaced.pdf");
    ASSERT_TRUE(doc.Save(saved));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    const fzdoctest::RunResult list = fzdoctest::Run({"pdfimages", "-list", saved});
    EXPECT_NE(std::string::npos, list.output.find("     6     3  ")) << list.output;
}

// An image object taken out by its location and put back: same place, a new element with the
// next id when the location names none; a holder that is not found leaves it to the caller.
TEST(PdfPageLocatorTest, RemoveAndInsertImageObjects)
{
    NestedImages doc;
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    PdfObjectLocation nested = page->GetObjectLocation(doc.Image(1)->GetPageObject());
    const int32_t next = page->GetNextImageId();
    std::unique_ptr<folvane::PdfImageObject> taken(page->RemoveImageObject(nested));
    ASSERT_TRUE(taken);
    EXPECT_EQ(1u, page->GetImageElements().size());
    EXPECT_EQ(nullptr, page->FindLocatedObject(nested));
    EXPECT_EQ(nullptr, page->RemoveImageObject(nested));

    PdfObjectLocation elsewhere = nested;
    elsewhere.pageId = 99;
    EXPECT_EQ(0, page->InsertImageObject(taken.get(), elsewhere));
    nested.elementId = 0;
    ASSERT_EQ(1, page->InsertImageObject(taken.get(), nested));
    folvane::PdfImageObject* back = taken.release();
    ASSERT_EQ(2u, page->GetImageElements().size());
    EXPECT_EQ(next, doc.Image(1)->GetId());
    EXPECT_EQ(back, page->FindLocatedObject(nested));

    const std::string saved = doc.File("reinserted.pdf");
    ASSERT_TRUE(doc.Save(saved));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    EXPECT_EQ(2u, ImageLines(saved));
}

// Recognised lines become text objects found again by their location: characters up to the
// first the font cannot show, a line wider than its rectangle shrunk and hung from its top, one
// at most a unit wider kept as it is; no code points add nothing.
TEST(PdfPageLocatorTest, RecognisedTextObjects)
{
    NestedImages doc;
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    folvane::PdfTextStyle style;
    style.fontName = "Helvetica";
    style.fontSize = 20;
    style.color[0] = 1;
    const int before = page->GetObjectCount();

    EXPECT_FALSE(page->AddRecognisedText(folvane::PdfPoint{10, 10}, {}, style).IsUsable());
    EXPECT_EQ(before, page->GetObjectCount());

    // A control character in third place: only the two before it.
    const PdfObjectLocation cut = page->AddRecognisedText(folvane::PdfPoint{10, 150}, {'A', 'B', 0x01, 'C'}, style);
    ASSERT_TRUE(cut.IsUsable());
    EXPECT_EQ(before, cut.index);
    EXPECT_EQ(4, cut.type);
    PdfPageObject* object = page->FindLocatedObject(cut);
    ASSERT_TRUE(object && object->AsText());
    EXPECT_EQ(2, object->AsText()->GetCharCount());
    EXPECT_TRUE(page->IsDirty());
    EXPECT_TRUE(page->IsTextDirty());

    // Natural width of a line, then rectangles of that width + 1 and of half of it.
    const PdfObjectLocation probe = page->AddRecognisedText(folvane::PdfPoint{0, 0}, {'W', 'i', 'd', 'e'}, style);
    ASSERT_TRUE(probe.IsUsable());
    const folvane::PdfRect natural = page->FindLocatedObject(probe)->GetBBox();
    const float width = natural.x1 - natural.x0;
    ASSERT_GT(width, 10);

    const PdfObjectLocation kept =
        page->AddFittedRecognisedText(folvane::PdfRect{20, 40, 20 + width - 0.9f, 80}, {'W', 'i', 'd', 'e'}, style);
    ASSERT_TRUE(kept.IsUsable());
    folvane::PdfTextObject* keptText = page->FindLocatedObject(kept)->AsText();
    EXPECT_FLOAT_EQ(20.0f, keptText->GetTextState().GetFontSize());

    const PdfObjectLocation shrunk =
        page->AddFittedRecognisedText(folvane::PdfRect{20, 100, 20 + width / 2, 140}, {'W', 'i', 'd', 'e'}, style);
    ASSERT_TRUE(shrunk.IsUsable());
    folvane::PdfTextObject* shrunkText = page->FindLocatedObject(shrunk)->AsText();
    EXPECT_NEAR(10.0f, shrunkText->GetTextState().GetFontSize(), 0.05f);
    EXPECT_NEAR(130.0f, shrunkText->GetOrigin().y, 0.05f);
    EXPECT_NEAR(20.0f, shrunkText->GetOrigin().x, 0.05f);

    const std::string saved = doc.File("recognised.pdf");
    ASSERT_TRUE(doc.Save(saved));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    const fzdoctest::RunResult text = fzdoctest::Run({"pdftotext", saved, "-"});
    EXPECT_NE(std::string::npos, text.output.find("AB")) << text.output;
    EXPECT_EQ(std::string::npos, text.output.find("ABC")) << text.output;
}

namespace {

// Text on the page and inside form 7, which form 6 places; each holder has a second object
// after the text, so a put-back object must find its old index, not the end.
class NestedText : public pagetest::OnePageDocument {
public:
    NestedText()
        : OnePageDocument("text.pdf", "/MediaBox [0 0 200 200]",
                          "BT /F1 10 Tf 20 170 Td (Top) Tj ET 0 0 m 5 5 l S q 1 0 0 1 0 0 cm /Fx0 Do Q",
                          "<< /Font << /F1 8 0 R >> /XObject << /Fx0 6 0 R >> >>",
                          {ImageObject(), Form("<< /XObject << /Fx1 7 0 R >> >>", "q 1 0 0 1 10 10 cm /Fx1 Do Q"),
                           Form("<< /Font << /F1 8 0 R >> >>", "BT /F1 10 Tf 30 30 Td (Deep) Tj ET 0 0 m 5 5 l S"),
                           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"})
    {
    }
};

folvane::PdfTextObject* FirstText(folvane::PdfPageObjectHolder* holder)
{
    for (auto it = holder->Begin(); it != holder->End(); ++it) {
        if (*it && (*it)->AsText())
            return (*it)->AsText();
    }
    return nullptr;
}

std::string TextOf(const std::string& pdf)
{
    return fzdoctest::Run({"pdftotext", pdf, "-"}).output;
}

} // namespace

// A text object taken out by its location and put back through it, on the page and two forms
// deep: back at its old index in its own holder, the holders marked so the save writes it.
// Locations whose holder is not found refuse it and leave it with the caller.
TEST(PdfPageLocatorTest, InsertLocatedObjectPutsBackOnThePageAndTwoFormsDeep)
{
    struct Case {
        const char* name;
        std::vector<uint64_t> formIds;
        const char* word;
    };
    const Case cases[] = {
        {"on the page", {}, "Top"},
        {"two forms deep", {6, 7}, "Deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NestedText doc;
        PdfPage* page = doc.Page();
        ASSERT_TRUE(page);
        PdfObjectLocation probe;
        probe.pageId = page->GetObjectId();
        probe.formIds = c.formIds;
        folvane::PdfPageObjectHolder* holder = page->ResolveHolder(probe);
        ASSERT_TRUE(holder);
        folvane::PdfTextObject* text = FirstText(holder);
        ASSERT_TRUE(text);
        const PdfObjectLocation location = page->GetObjectLocation(text);
        EXPECT_EQ(c.formIds, location.formIds);
        EXPECT_EQ(0, location.index);
        const int count = holder->GetObjectCount();

        std::unique_ptr<folvane::PdfTextObject> taken(page->RemoveLocatedTextObject(location));
        ASSERT_EQ(text, taken.get());
        EXPECT_EQ(count - 1, holder->GetObjectCount());
        const std::string gone = doc.File("gone.pdf");
        ASSERT_TRUE(doc.Save(gone));
        EXPECT_EQ(std::string::npos, TextOf(gone).find(c.word));

        PdfObjectLocation otherPage = location;
        otherPage.pageId = 99;
        PdfObjectLocation missingForm = location;
        missingForm.formIds.push_back(77);
        PdfObjectLocation imageAsForm = location;
        imageAsForm.formIds = {5};
        for (const PdfObjectLocation* refused : {&otherPage, &missingForm, &imageAsForm})
            EXPECT_FALSE(page->InsertLocatedObject(*refused, taken.get()));
        EXPECT_FALSE(page->InsertLocatedObject(location, nullptr));
        EXPECT_EQ(count - 1, holder->GetObjectCount());
        EXPECT_EQ(-1, holder->IndexOfObject(taken.get()));

        ASSERT_TRUE(page->InsertLocatedObject(location, taken.get()));
        PdfPageObject* back = taken.release();
        EXPECT_EQ(holder, back->GetHolder());
        EXPECT_EQ(0, holder->IndexOfObject(back));
        EXPECT_EQ(back, page->FindLocatedObject(location));
        EXPECT_TRUE(holder->IsModified());
        const std::string again = doc.File("again.pdf");
        ASSERT_TRUE(doc.Save(again));
        EXPECT_TRUE(fzdoctest::QpdfChecks(again));
        EXPECT_NE(std::string::npos, TextOf(again).find(c.word));

        // An index past the end appends.
        std::unique_ptr<folvane::PdfTextObject> moved(page->RemoveLocatedTextObject(location));
        ASSERT_TRUE(moved);
        PdfObjectLocation past = location;
        past.index = 50;
        ASSERT_TRUE(page->InsertLocatedObject(past, moved.get()));
        EXPECT_EQ(count - 1, holder->IndexOfObject(moved.release()));
    }
}
