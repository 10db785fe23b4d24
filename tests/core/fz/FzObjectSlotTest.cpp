// Freed object numbers put back into use: the generation references must carry, and the
// numbers that must be refused. The written file is read back by qpdf under that generation.

#include <gtest/gtest.h>

#include <string>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "FzDocTestSupport.h"
#include "TestLibDoc.h"
#include "fz/FzObject.h"
#include "fz/FzObjectSlot.h"

using folvane::FzObject;
using folvane::FzObjectSlot;

namespace {

// A dictionary of the catalog's Extra refers to << /Foo 1 >>; qpdf packs both into an object
// stream (and renumbers them).
std::string ObjectStreamFile(fzdoctest::TempDir& dir)
{
    const std::string plain = dir.File("plain.pdf");
    fzdoctest::WriteFile(plain, fzdoctest::MakePdf({"<< /Type /Catalog /Pages 2 0 R /Extra 4 0 R >>",
                                                     "<< /Type /Pages /Kids [] /Count 0 >>",
                                                     "<< /Foo 1 >>",
                                                     "<< /Bar 3 0 R >>"}));
    const std::string packed = dir.File("packed.pdf");
    if (fzdoctest::Run({"qpdf", "--object-streams=generate", plain, packed}).status != 0)
        return std::string();
    return packed;
}

} // namespace

TEST(FzObjectSlotTest, AFreedNumberComesBackUnderItsRaisedGeneration)
{
    fzdoctest::TempDir dir;
    const std::string path = ObjectStreamFile(dir);
    ASSERT_FALSE(path.empty());
    TestLibDoc t(path);
    ASSERT_NE(nullptr, t.doc());
    const folvane::FzLibDoc doc = t.Get();
    const FzObject trailer(doc, pdf_trailer(t.ctx(), t.doc()), true);
    const FzObject bar = trailer.DictGet("Root").DictGet("Extra");
    const int foo = bar.DictGet("Bar").GetObjectNumber();
    ASSERT_GT(foo, 0);

    // In the object stream the entry holds an index, not a generation.
    EXPECT_EQ(0, FzObjectSlot::CurrentReference(doc, foo).GetGeneration());
    const FzObject dict = FzObject::LoadObject(doc, foo, 0);
    ASSERT_TRUE(dict.IsDict());
    EXPECT_TRUE(FzObjectSlot::Restore(doc, foo, dict).IsEmpty()) << "the number is in use";

    ASSERT_TRUE(FzObject::DeleteObject(doc, foo));
    const int raised = FzObjectSlot::CurrentReference(doc, foo).GetGeneration();
    EXPECT_GT(raised, 0);
    const FzObject ref = FzObjectSlot::Restore(doc, foo, dict);
    ASSERT_FALSE(ref.IsEmpty());
    EXPECT_EQ(foo, ref.GetObjectNumber());
    EXPECT_EQ(raised, ref.GetGeneration());
    EXPECT_EQ(1, ref.DictGet("Foo").ToInt());
    EXPECT_TRUE(FzObjectSlot::Restore(doc, foo, dict).IsEmpty()) << "back in use";

    struct Refusal {
        const char* what;
        int number;
        FzObject object;
    };
    const Refusal refusals[] = {
        {"number 0", 0, dict},
        {"past the table", 1 << 20, dict},
        {"a reference", foo, ref},
        {"no object", foo, FzObject()},
    };
    ASSERT_TRUE(FzObject::DeleteObject(doc, foo));
    for (const Refusal& r : refusals)
        EXPECT_TRUE(FzObjectSlot::Restore(doc, r.number, r.object).IsEmpty()) << r.what;
    EXPECT_TRUE(FzObjectSlot::CurrentReference(doc, 1 << 20).IsEmpty());

    // Written in full, the object carries the generation its references were given.
    const FzObject back = FzObjectSlot::Restore(doc, foo, dict);
    ASSERT_FALSE(back.IsEmpty());
    bar.DictPut("Bar", back);
    const std::string out = dir.File("out.pdf");
    pdf_write_options opts = pdf_default_write_options;
    fz_try(t.ctx()) { pdf_save_document(t.ctx(), t.doc(), out.c_str(), &opts); }
    fz_catch(t.ctx()) { FAIL() << fz_caught_message(t.ctx()); }
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    const std::string number = std::to_string(foo);
    const std::string generation = std::to_string(back.GetGeneration());
    EXPECT_NE(std::string::npos,
              fzdoctest::Run({"qpdf", "--show-object=" + number + "," + generation, "--", out}).output.find("/Foo 1"));
    EXPECT_NE(std::string::npos,
              fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(bar.GetObjectNumber()), "--", out})
                  .output.find(number + " " + generation + " R"));
}
