// Page decorations found by their marks and their form's page-piece data: the mark alone, or
// both; every other object, mark and value gives false.

#include <gtest/gtest.h>

#include <string>

#include "OnePageDocument.h"
#include "content/PdfContentMarks.h"
#include "content/PdfFormObject.h"
#include "content/PdfPageObject.h"
#include "decoration/PdfCompoundTypeManager.h"
#include "page/PdfPage.h"

using folvane::PdfCompoundTypeManager;

namespace {

// Builds one-page documents in memory, takes the first page object and asks the manager whether it
// is a decoration of a given type. Each question is put twice: with true as the last argument the
// marked-content properties decide alone, with false the form's page-piece entry must agree as
// well. The tables vary one part of the marks, the piece or the object at a time, so a wrong
// answer points at the check that failed. The last test moves the mark properties out of the
// content stream and into the page resources.
const char* const kWatermarkMark = "/Artifact << /Type /Pagination /Subtype /Watermark >> BDC ";
// The type stands as a name under /Private, inside the entry keyed /ADBE_CompoundType. The rows
// below break this chain at different levels.
const char* const kWatermarkPiece = "/PieceInfo << /ADBE_CompoundType << /Private /Watermark >> >>";

// One page whose content is `content`, with the form /Fx0 (its dictionary holding `formEntries`),
// the image /Im0 and the font /F1.
class DecoratedPage : public pagetest::OnePageDocument {
public:
    // The extra objects are numbered from 5 in list order, which is what the references 5 0 R, 6 0
    // R and 7 0 R rely on: form, image, font. The form entries go inside the form's dictionary, so
    // they must be complete key and value pairs. Length 14 is the exact size of the form's drawing
    // operators and must change with them.
    DecoratedPage(const std::string& content, const std::string& formEntries)
        : OnePageDocument("decorated.pdf", "/MediaBox [0 0 612 792]", content,
                          "<< /XObject << /Fx0 5 0 R /Im0 6 0 R >> /Font << /F1 7 0 R >> >>",
                          {"<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] " + formEntries +
                               " /Length 14 >>\nstream\n0 0 50 50 re f\nendstream",
                           "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                           "/BitsPerComponent 8 /Length 1 >>\nstream\n\x80\nendstream",
                           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"})
    {
    }

    // Gives null when the page did not load or its content made no objects, so callers assert on
    // the result before they use it.
    folvane::PdfPageObject* First() const
    {
        return Page() && Page()->GetObjectCount() > 0 ? Page()->GetObject(0) : nullptr;
    }
};

} // namespace

TEST(PdfCompoundTypeManagerTest, MarkAndPieceInfoMustBothNameTheType)
{
    struct Case {
        const char* name;
        std::string content;
        std::string formEntries;
        const char* typeName;
        // The expected answer when the mark decides alone. It is true in every row where the
        // stricter answer below is true, since the piece can only narrow the result.
        bool byMark;
        bool byMarkAndPiece;
    };
    const std::string form = "/Fx0 Do EMC";
    // Names are compared whole and with case, so "Watermar" and "watermark" both fail against
    // /Watermark. A string such as (Watermark) does not stand in for a name. With nested marks one
    // match is enough: the outer /Background does not hide the inner /Watermark, and the added EMC
    // closes the outer mark. Image and text objects fail even under the right mark.
    const Case cases[] = {
        {"marked, piece names it", kWatermarkMark + form, kWatermarkPiece, "Watermark", true, true},
        {"marked, no piece", kWatermarkMark + form, "", "Watermark", true, false},
        {"marked, piece names another type", kWatermarkMark + form,
         "/PieceInfo << /ADBE_CompoundType << /Private /Background >> >>", "Watermark", true, false},
        {"marked, private is a string", kWatermarkMark + form,
         "/PieceInfo << /ADBE_CompoundType << /Private (Watermark) >> >>", "Watermark", true, false},
        {"marked, compound type not a dictionary", kWatermarkMark + form,
         "/PieceInfo << /ADBE_CompoundType /Watermark >>", "Watermark", true, false},
        {"marked, piece info not a dictionary", kWatermarkMark + form, "/PieceInfo /Watermark", "Watermark", true,
         false},
        {"a prefix of the name", kWatermarkMark + form, kWatermarkPiece, "Watermar", false, false},
        {"another case", kWatermarkMark + form, kWatermarkPiece, "watermark", false, false},
        {"unmarked form", "/Fx0 Do", kWatermarkPiece, "Watermark", false, false},
        {"mark of another subtype", "/Artifact << /Type /Pagination /Subtype /Background >> BDC " + form,
         kWatermarkPiece, "Watermark", false, false},
        {"mark without properties", "/Artifact BMC " + form, kWatermarkPiece, "Watermark", false, false},
        {"mark of another tag", "/Span << /Type /Pagination /Subtype /Watermark >> BDC " + form, kWatermarkPiece,
         "Watermark", false, false},
        {"type as a string", "/Artifact << /Type (Pagination) /Subtype /Watermark >> BDC " + form, kWatermarkPiece,
         "Watermark", false, false},
        {"no subtype for an empty type name", "/Artifact << /Type /Pagination >> BDC " + form,
         "/PieceInfo << /ADBE_CompoundType << >> >>", "", false, false},
        {"an inner mark counts", "/Artifact << /Type /Pagination /Subtype /Background >> BDC " +
                                     std::string(kWatermarkMark) + form + " EMC",
         kWatermarkPiece, "Watermark", true, true},
        {"marked image", kWatermarkMark + std::string("q 10 0 0 10 0 0 cm /Im0 Do Q EMC"), kWatermarkPiece,
         "Watermark", false, false},
        {"marked text", kWatermarkMark + std::string("BT /F1 10 Tf 50 50 Td (W) Tj ET EMC"), kWatermarkPiece,
         "Watermark", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecoratedPage doc(c.content, c.formEntries);
        folvane::PdfPageObject* object = doc.First();
        // A fatal assertion leaves the whole test, so the rows after a page that fails to load are
        // not run.
        ASSERT_NE(nullptr, object);
        const PdfCompoundTypeManager manager(doc.Doc());
        EXPECT_EQ(c.byMark, manager.IsCompoundObject(object, c.typeName, true));
        EXPECT_EQ(c.byMarkAndPiece, manager.IsCompoundObject(object, c.typeName, false));
    }
}

TEST(PdfCompoundTypeManagerTest, NoObjectOrNoFormIsNoDecoration)
{
    DecoratedPage doc(kWatermarkMark + std::string("/Fx0 Do EMC"), kWatermarkPiece);
    folvane::PdfPageObject* marked = doc.First();
    ASSERT_NE(nullptr, marked);
    const PdfCompoundTypeManager manager(doc.Doc());
    // Shows first that these marks and this piece do match, so the false answers below come from
    // the missing object or form and not from a bad setup.
    ASSERT_TRUE(manager.IsCompoundObject(marked, "Watermark", false));
    EXPECT_FALSE(manager.IsCompoundObject(nullptr, "Watermark", true));
    // The same marks on a form object that paints no form.
    folvane::PdfFormObject bare(doc.Page(), nullptr);
    // Takes the matching marks over, which leaves the absent form as the reason for the refusal,
    // even when the mark alone is asked for.
    bare.GetMarks() = marked->GetMarks();
    EXPECT_FALSE(manager.IsCompoundObject(&bare, "Watermark", true));
    EXPECT_FALSE(manager.IsCompoundObject(&bare, "Watermark", false));
}

TEST(PdfCompoundTypeManagerTest, NamedMarkPropertiesResolveThroughTheResources)
{
    struct Case {
        const char* name;
        std::string properties;
        bool byMark;
        bool byMarkAndPiece;
    };
    // The content names its properties /P0, so only a /P0 entry under /Properties can supply the
    // type and subtype. A matching dictionary filed under /P1 is not picked up, and without the
    // resource the mark counts as no match.
    const Case cases[] = {
        {"named watermark", "/Properties << /P0 << /Type /Pagination /Subtype /Watermark >> >>", true, true},
        {"named through a reference", "/Properties << /P0 8 0 R >>", true, true},
        {"name not in the resources", "/Properties << /P1 << /Type /Pagination /Subtype /Watermark >> >>", false,
         false},
        {"no properties resources", "", false, false},
        {"named another subtype", "/Properties << /P0 << /Type /Pagination /Subtype /Header >> >>", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built directly because DecoratedPage has fixed resources with no room for /Properties.
        // The two empty dictionaries fill numbers 6 and 7, so that the watermark properties become
        // object 8, the target of 8 0 R.
        pagetest::OnePageDocument doc(
            "named.pdf", "/MediaBox [0 0 612 792]", "/Artifact /P0 BDC /Fx0 Do EMC",
            "<< /XObject << /Fx0 5 0 R >> " + c.properties + " >>",
            {"<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] " + std::string(kWatermarkPiece) +
                 " /Length 14 >>\nstream\n0 0 50 50 re f\nendstream",
             "<< >>", "<< >>", "<< /Type /Pagination /Subtype /Watermark >>"});
        ASSERT_NE(nullptr, doc.Page());
        // Guards the GetObject(0) calls below against a page whose content gave no objects.
        ASSERT_GT(doc.Page()->GetObjectCount(), 0);
        const PdfCompoundTypeManager manager(doc.Doc());
        EXPECT_EQ(c.byMark, manager.IsCompoundObject(doc.Page()->GetObject(0), "Watermark", true));
        EXPECT_EQ(c.byMarkAndPiece, manager.IsCompoundObject(doc.Page()->GetObject(0), "Watermark", false));
    }
}
