// Decoration settings handles as a caller meets them: one handle of each kind on two documents
// open at once, after one was closed and after another was opened and closed in between;
// removals and updates that touch only their own kind; updates that replace, also from
// settings read back after a save; a shared form that stays while a page still draws it.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DecorationApiTestSupport.h"
#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "api/FolvaneBackgroundApi.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneHeaderFooterApi.h"
#include "api/FolvaneHeaderFooterSettingsApi.h"
#include "api/FolvaneWatermarkApi.h"
#include "api/FolvaneXObjectApi.h"
#include "api/FolvaneWatermarkSettingsApi.h"
#include "decoration/LayoutDecorationText.h"
#include "document/PdfDocument.h"
#include "fz/FzObject.h"

namespace {

using decotest::BlankPages;
using decotest::CountMatches;
using decotest::Doc;
using decotest::Engine;
using decotest::Open;
using decotest::PageText;
using decotest::Saved;
using Watermark = decotest::Owned<folvane_watermark_settings, FOLVANE_DestroyWatermarkSettings>;
using Background = decotest::Owned<folvane_background_settings, FOLVANE_DestroyBackgroundSettings>;
using HeaderFooter = decotest::Owned<folvane_header_footer_settings, FOLVANE_DestroyHeaderFooterSettings>;

const std::string kPng = std::string(TAVRIN_TEST_IMAGES) + "/corpus-figure.png";
const std::string kJpg = std::string(TAVRIN_TEST_IMAGES) + "/corpus-photo.jpg";

// The text goes in through a setter after creation, because the record has no member for it.
// EXPECT is used since the function returns a handle, and gtest's ASSERT macros compile only in
// functions that return void. ImageWatermark builds on this with source type 1.
Watermark TextWatermark(const char* text, int sourceType = 0)
{
    FOLVANE_WATERMARK_INFO_s info = decotest::RedCentred<FOLVANE_WATERMARK_INFO_s>();
    info.sourceType = sourceType;
    std::strcpy(info.textStyle.fontName, "DejaVu Sans");
    info.textStyle.fontSize = 30;
    info.relativeScale = 0;
    info.onTop = 1;
    Watermark settings(FOLVANE_CreateWatermarkSettings(&info));
    EXPECT_EQ(1, FOLVANE_SetWatermarkSettingsText(settings.get(), text));
    return settings;
}

// Starts from the text form with an empty text and source type 1, then stores the path. The last
// argument, 1, marks the picture as a new one; other values store the path without that mark.
Watermark ImageWatermark(const std::string& path)
{
    Watermark settings = TextWatermark("", 1);
    EXPECT_EQ(1, FOLVANE_SetWatermarkSettingsFilePath(settings.get(), path.c_str(), 1));
    return settings;
}

// Overwrites the three colour members of the shared record, so callers pick the colour with
// components from 0 to 1. The remaining members keep what RedCentred gave them, apart from the
// scale.
Background ColourBackground(float r, float g, float b)
{
    FOLVANE_BACKGROUND_INFO_s info = decotest::RedCentred<FOLVANE_BACKGROUND_INFO_s>();
    info.red = r;
    info.green = g;
    info.blue = b;
    info.relativeScale = 1.0f;
    return Background(FOLVANE_CreateBackgroundSettings(&info));
}

// The path is set on the handle after creation, as for watermarks. Source type 1 is what selects
// the picture here; ColourBackground leaves that member as RedCentred set it.
Background ImageBackground(const std::string& path)
{
    FOLVANE_BACKGROUND_INFO_s info = decotest::RedCentred<FOLVANE_BACKGROUND_INFO_s>();
    info.sourceType = 1;
    info.relativeScale = 0.5f;
    Background settings(FOLVANE_CreateBackgroundSettings(&info));
    EXPECT_EQ(1, FOLVANE_SetBackgroundSettingsFilePath(settings.get(), path.c_str(), 1));
    return settings;
}

// Helvetica 12, margins 36, in the language given.
HeaderFooter MakeHeaderFooter(const std::vector<std::pair<uint32_t, std::string>>& slots, int32_t localeId = 2)
{
    // The record carries style, margins, page selection and language but no slot texts, so those
    // follow one by one on the finished handle. Valid slots are 0 to 5; a slot not listed stays
    // empty.
    FOLVANE_HEADER_FOOTER_INFO_s info = {};
    std::strcpy(info.textStyle.fontName, "Helvetica");
    info.textStyle.fontSize = 12;
    for (float& margin : info.margins)
        margin = 36;
    decotest::EveryPage(info);
    info.localeId = localeId;
    HeaderFooter settings(FOLVANE_CreateHeaderFooterSettings(&info));
    for (const auto& slot : slots)
        EXPECT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(settings.get(), slot.first, slot.second.c_str()));
    return settings;
}

// Reads the form's object number from the settings handle, where adding the watermark to a
// document leaves it. The record starts zeroed, so a handle without a form gives 0, and callers
// check for more than 0 before they use the number.
int FormOf(folvane_watermark_settings settings)
{
    FOLVANE_WATERMARK_INFO_s info = {};
    EXPECT_EQ(1, FOLVANE_GetWatermarkSettingsInfo(settings, &info));
    return info.formObjectId.objNum;
}

// MuPDF's complaints while drawing every page of the file.
std::string MutoolComplaints(const std::string& pdf)
{
    // The drawing itself is thrown away; what counts is the text mutool prints. The exit status is
    // not looked at, so callers must search the returned text for the message they care about.
    const fzdoctest::RunResult run = fzdoctest::Run({"mutool", "draw", "-o", "/dev/null", pdf});
    return run.output;
}

} // namespace

// Runs the same handles through documents in different orders of opening and closing. Nothing a
// handle remembers from one document, such as a form number, may decide what happens in the next
// one.
TEST(FolvaneDecorationHandleTest, HandlesBelongToNoDocument)
{
    fzdoctest::TempDir dir;
    const std::string three = BlankPages(dir, "three.pdf", 3);
    // Handles with a picture, used on one document only and destroyed after it was closed.
    {
        // Declared outside the block that holds the document, so the document closes first and
        // these two are destroyed last, at the end of the outer block.
        Watermark lone = ImageWatermark(kPng);
        Background alone = ImageBackground(kJpg);
        {
            Doc only(Open(three));
            ASSERT_EQ(1, FOLVANE_AddWatermark(only.get(), 0, lone.get(), 1));
            ASSERT_EQ(1, FOLVANE_AddBackground(only.get(), 1, alone.get(), 1));
        }
        // Opened and closed while both handles are still alive, so their destruction comes after
        // another document has come and gone as well.
        Doc between(Open(three));
        between.reset();
    }
    Watermark watermark = ImageWatermark(kPng);
    Background background = ImageBackground(kJpg);
    HeaderFooter header = MakeHeaderFooter({{1, "Shared header"}});
    {
        Doc a(Open(three));
        Doc b(Open(three));
        // The handles go into the first document and then into the second. By the second round
        // they have already been used elsewhere, yet the pieces for this document have to be made
        // in this document.
        for (folvane_document d : {a.get(), b.get()}) {
            EXPECT_EQ(1, FOLVANE_AddWatermark(d, 0, watermark.get(), 1));
            EXPECT_EQ(1, FOLVANE_AddBackground(d, 0, background.get(), 1));
            EXPECT_EQ(1, FOLVANE_AddHeaderFooter(d, 0, header.get(), 1));
        }
        // Each document keeps what the handle made in it: updates and removals work on both.
        for (folvane_document d : {a.get(), b.get()}) {
            // When this loop returns to the first document, the handles were last used on the
            // second. The update must still find what belongs to the document it is given.
            EXPECT_EQ(1, FOLVANE_UpdateWatermark(d, 0, watermark.get()));
            EXPECT_EQ(1, FOLVANE_UpdateBackground(d, 0, background.get()));
            EXPECT_EQ(1, FOLVANE_UpdateHeaderFooter(d, 0, header.get()));
            // Gives page index 1 a watermark in both documents. The one in the second document is
            // what the removal below takes away after the first document is closed.
            EXPECT_EQ(1, FOLVANE_AddWatermark(d, 1, watermark.get(), 1));
        }
        // Closes one of the two documents that share the handles. The removal, the new background
        // and the save that follow work on the other one and must not depend on the closed one.
        a.reset();
        EXPECT_EQ(1, FOLVANE_DeleteWatermarkWithSettings(b.get(), 1, watermark.get(), 1));
        EXPECT_EQ(1, FOLVANE_AddBackground(b.get(), 2, background.get(), 1));
        const std::string saved = Saved(b, dir, "b.pdf");
        // The API counts pages from 0 and PageText from 1, so the header added at index 0 is
        // looked for on page 1.
        EXPECT_NE(std::string::npos, PageText(saved, 1).find("Shared header"));
    }
    // Documents opened after others were closed (at the addresses they had, most likely).
    for (int round = 0; round < 3; ++round) {
        // Closed at the end of each round while the three handles live on, so the second and third
        // rounds start with handles whose last document no longer exists.
        Doc c(Open(three));
        EXPECT_EQ(1, FOLVANE_AddWatermark(c.get(), 2, watermark.get(), 1));
        EXPECT_EQ(1, FOLVANE_AddBackground(c.get(), 2, background.get(), 1));
        EXPECT_EQ(1, FOLVANE_AddHeaderFooter(c.get(), 2, header.get(), 1));
        EXPECT_EQ(1, FOLVANE_HasWatermark(c.get(), 2));
        Saved(c, dir, "c" + std::to_string(round) + ".pdf");
    }
    // Destroyed after every document is gone: the sanitizer sees any read of freed memory.
    watermark.reset();
    background.reset();
    header.reset();
}

// Uses object numbers that coincide to show that a number alone does not identify a decoration. A
// removal or update has to check the kind of the form as well, or it would take away a watermark
// in place of a footer.
TEST(FolvaneDecorationHandleTest, RemovalAndUpdateTouchOnlyTheirOwnKind)
{
    fzdoctest::TempDir dir;
    const std::string one = BlankPages(dir, "one.pdf", 1);
    // Both documents come from the same file and each gets one decoration, so the new objects are
    // numbered alike. This is what makes the footer handle's remembered number point at the
    // watermark form in the other document.
    Doc a(Open(one));
    Doc b(Open(one));
    HeaderFooter header = MakeHeaderFooter({{4, "Footer of A"}});
    Watermark watermark = TextWatermark("WATERMARK OF B");
    ASSERT_EQ(1, FOLVANE_AddHeaderFooter(a.get(), 0, header.get(), 1));
    ASSERT_EQ(1, FOLVANE_AddWatermark(b.get(), 0, watermark.get(), 1));
    // The two documents are alike: A's footer form and B's watermark form have one number.
    EXPECT_EQ(0, FOLVANE_DeleteHeaderFooterWithSettings(b.get(), 0, header.get()));
    EXPECT_EQ(1, FOLVANE_HasWatermark(b.get(), 0));
    // This document has no footer yet, and the update still returns 1: it adds the footer. The
    // text check below finds it once, next to the untouched watermark.
    ASSERT_EQ(1, FOLVANE_UpdateHeaderFooter(b.get(), 0, header.get()));
    EXPECT_EQ(1, FOLVANE_HasWatermark(b.get(), 0));
    const std::string savedB = Saved(b, dir, "b.pdf");
    const std::string textB = PageText(savedB, 1);
    EXPECT_NE(std::string::npos, textB.find("WATERMARK OF B"));
    EXPECT_EQ(1, CountMatches(textB, "Footer of A"));

    // In one document: a watermark record that names the footer's form removes nothing.
    FOLVANE_WATERMARK_INFO_s info = {};
    // The watermark's own record serves as a valid base. Further down its form number alone is
    // redirected to the footer, so a refusal cannot come from some other broken member.
    ASSERT_EQ(1, FOLVANE_GetWatermarkSettingsInfo(watermark.get(), &info));
    Doc c(Open(one));
    ASSERT_EQ(1, FOLVANE_AddHeaderFooter(c.get(), 0, header.get(), 1));
    // Finds the footer's form through the page itself and not through the handle: page dictionary,
    // Resources, XObject, then the first entry. The footer is the one decoration added to this
    // page, so entry 0 is its form.
    const int footerForm = [&] {
        // The low 32 bits of the page id are the page's object number, which is why the id is
        // masked before it is used to build the reference.
        folvane::PdfDocument* engine = Engine(c);
        const folvane::FzObject page = folvane::FzObject::NewIndirect(
            engine->GetLibraryDocument(), static_cast<int>(engine->GetPageId(0) & 0xFFFFFFFFu), 0);
        return page.DictGet("Resources").DictGet("XObject").GetDictValue(0).GetObjectNumber();
    }();
    // Object 0 is never a usable object in a PDF. Without this check a failed lookup would give 0
    // and the removal below would return 0 for the wrong reason.
    ASSERT_GT(footerForm, 0);
    info.formObjectId.objNum = footerForm;
    info.formObjectId.genNum = 0;
    Watermark named(FOLVANE_CreateWatermarkSettings(&info));
    // The number leads to a form that exists and is drawn on this page, but it is a footer. The
    // result has to be 0, and the saved page must still show the footer once.
    EXPECT_EQ(0, FOLVANE_DeleteWatermarkWithSettings(c.get(), 0, named.get(), 1));
    EXPECT_EQ(1, CountMatches(PageText(Saved(c, dir, "c.pdf"), 1), "Footer of A"));
}

// Goes through two rounds of replacement. The first changes the texts on the live handles; the
// second saves, reopens, loads the settings from the file and updates from those. Counting
// matches, not just finding them, catches an old decoration left under a new one.
TEST(FolvaneDecorationHandleTest, UpdatesReplaceAlsoFromSettingsReadBack)
{
    fzdoctest::TempDir dir;
    const std::string three = BlankPages(dir, "three.pdf", 3);
    Doc doc(Open(three));
    // A page loaded for editing and pages that are not.
    ASSERT_NE(nullptr, Engine(doc)->LoadPage(0));
    // Slot 4 holds a placeholder whose wording depends on the language. With language code 1 it
    // comes out as \"Seite 2 von 3\" on the second page, so the later checks cover both the
    // language and the page number.
    HeaderFooter header = MakeHeaderFooter({{0, "Old header"}, {4, "<<page_page_index_of_page_total_num>>"}}, 1);
    Watermark watermark = TextWatermark("OLDMARK");
    Background background = ColourBackground(1, 0, 0);
    for (int page = 0; page < 3; ++page) {
        ASSERT_EQ(1, FOLVANE_AddHeaderFooter(doc.get(), page, header.get(), 1));
        ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), page, watermark.get(), 1));
        EXPECT_EQ(1, FOLVANE_HasWatermark(doc.get(), page)) << page;
        ASSERT_EQ(1, FOLVANE_AddBackground(doc.get(), page, background.get(), 1));
    }
    // The same handles, changed: every page shows the new text once, the old one nowhere.
    ASSERT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(header.get(), 0, "New header"));
    // Setting a text changes just the handle. The pages keep the old text until the update calls
    // below run for each of them.
    ASSERT_EQ(1, FOLVANE_SetWatermarkSettingsText(watermark.get(), "NEWMARK"));
    // The background is left out of this round, so the file saved next still carries the red one.
    // The read-back further down relies on that.
    for (int page = 0; page < 3; ++page) {
        ASSERT_EQ(1, FOLVANE_UpdateHeaderFooter(doc.get(), page, header.get()));
        ASSERT_EQ(1, FOLVANE_UpdateWatermark(doc.get(), page, watermark.get()));
    }
    const std::string first = Saved(doc, dir, "first.pdf");
    for (int page = 1; page <= 3; ++page) {
        const std::string text = PageText(first, page);
        SCOPED_TRACE(text);
        EXPECT_EQ(1, CountMatches(text, "New header"));
        EXPECT_EQ(0, CountMatches(text, "Old header"));
        EXPECT_EQ(1, CountMatches(text, "NEWMARK"));
        EXPECT_EQ(0, CountMatches(text, "OLDMARK"));
        EXPECT_EQ(1, CountMatches(text, "Seite " + std::to_string(page) + " von 3"));
    }

    // Read back after reopening: every field, the language included; updates from them
    // replace what the pages show.
    Doc reopened(Open(first));
    // The load calls hand out new handles that the caller must destroy, which the owning wrappers
    // do. They are checked for null first, because a document without such settings has nothing to
    // return.
    HeaderFooter readHeader(FOLVANE_LoadFirstHeaderFooterSettings(reopened.get()));
    Watermark readMark(FOLVANE_LoadFirstWatermarkSettings(reopened.get()));
    Background readBackground(FOLVANE_LoadFirstBackgroundSettings(reopened.get()));
    ASSERT_NE(nullptr, readHeader);
    ASSERT_NE(nullptr, readMark);
    ASSERT_NE(nullptr, readBackground);
    FOLVANE_HEADER_FOOTER_INFO_s headerInfo = {};
    ASSERT_EQ(1, FOLVANE_GetHeaderFooterSettingsInfo(readHeader.get(), &headerInfo));
    // The language must survive in the file. If it came back as another code, the updates from
    // this handle would write the page line in different words and the \"Seite\" checks below
    // would fail.
    EXPECT_EQ(1, headerInfo.localeId);
    ASSERT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(readHeader.get(), 0, "Third header"));
    ASSERT_EQ(1, FOLVANE_SetWatermarkSettingsText(readMark.get(), "THIRDMARK"));
    FOLVANE_BACKGROUND_INFO_s backgroundInfo = {};
    ASSERT_EQ(1, FOLVANE_GetBackgroundSettingsInfo(readBackground.get(), &backgroundInfo));
    EXPECT_FLOAT_EQ(1.0f, backgroundInfo.red);
    // Red was 1 and green 0, so swapping red for blue gives pure blue. The colour is changed in
    // the record and a second handle is made from it, while the header and watermark handles are
    // changed in place.
    backgroundInfo.red = 0;
    backgroundInfo.blue = 1;
    Background blue(FOLVANE_CreateBackgroundSettings(&backgroundInfo));
    for (int page = 0; page < 3; ++page) {
        ASSERT_EQ(1, FOLVANE_UpdateHeaderFooter(reopened.get(), page, readHeader.get()));
        ASSERT_EQ(1, FOLVANE_UpdateWatermark(reopened.get(), page, readMark.get()));
        ASSERT_EQ(1, FOLVANE_UpdateBackground(reopened.get(), page, blue.get()));
    }
    const std::string second = Saved(reopened, dir, "second.pdf");
    for (int page = 1; page <= 3; ++page) {
        const std::string text = PageText(second, page);
        SCOPED_TRACE(text);
        EXPECT_EQ(1, CountMatches(text, "Third header"));
        EXPECT_EQ(0, CountMatches(text, "New header"));
        EXPECT_EQ(1, CountMatches(text, "THIRDMARK"));
        EXPECT_EQ(0, CountMatches(text, "NEWMARK"));
        EXPECT_EQ(1, CountMatches(text, "Seite " + std::to_string(page) + " von 3"));
    }
    // The page's corner is the new colour: the old background is gone, not under it.
    const imagetest::Raster raster = imagetest::PopplerRender(second, dir.File("page2"), 2, 18);
    // Guards the pixel read below: with a width above 4 the column 1 lies inside the picture.
    ASSERT_GT(raster.width, 4);
    const unsigned char* corner = raster.At(1, 1);
    // The three bytes are red, green and blue. Pure blue is 0, 0, 255, and the bounds leave 40
    // steps of room for the renderer. The old red would give about 255 in the first byte.
    EXPECT_LT(corner[0], 40);
    EXPECT_LT(corner[1], 40);
    EXPECT_GT(corner[2], 215);
}

// Three pages draw one form object. Removing the watermark from one page must drop that page's use
// of the form but not the object, and the object may go once the last page has let go of it.
TEST(FolvaneDecorationHandleTest, ASharedFormStaysWhilePagesDrawIt)
{
    fzdoctest::TempDir dir;
    Doc doc(Open(BlankPages(dir, "three.pdf", 3)));
    Watermark watermark = ImageWatermark(kPng);
    FOLVANE_PAGE_RANGE_s range = {};
    // Both ends count: from 0 to 2 covers three pages, as the checks on indexes 0 and 2 show
    // further down.
    range.from = 0;
    range.to = 2;
    ASSERT_EQ(1, FOLVANE_AddWatermarkInRange(doc.get(), &range, watermark.get(), 1));
    // Read before any removal, so the number is known for the whole test and the same object can
    // be looked up again after the last page is done with it.
    const int form = FormOf(watermark.get());
    ASSERT_GT(form, 0);
    // The middle page goes first, leaving users of the form on both sides. Freeing the form here
    // would leave pages 0 and 2 with references to nothing.
    ASSERT_EQ(1, FOLVANE_DeleteWatermarkWithSettings(doc.get(), 1, watermark.get(), 1));
    const folvane::FzLibDoc lib = Engine(doc)->GetLibraryDocument();
    // Looks the object up by number, not through a page, so the answer depends on whether the
    // object itself still exists.
    EXPECT_TRUE(folvane::FzObject::LoadObject(lib, form, 0).IsDict());
    EXPECT_EQ(1, FOLVANE_HasWatermark(doc.get(), 0));
    EXPECT_EQ(0, FOLVANE_HasWatermark(doc.get(), 1));
    EXPECT_EQ(1, FOLVANE_HasWatermark(doc.get(), 2));
    // The saved file is drawn by another program. A page that still named a freed form would make
    // it report a missing object, which the engine's own calls might not show.
    const std::string saved = Saved(doc, dir, "two-left.pdf");
    EXPECT_EQ(std::string::npos, MutoolComplaints(saved).find("cannot find object"));
    // Once no page draws it, the form goes.
    ASSERT_EQ(1, FOLVANE_DeleteWatermarkWithSettings(doc.get(), 0, watermark.get(), 1));
    ASSERT_EQ(1, FOLVANE_DeleteWatermarkWithSettings(doc.get(), 2, watermark.get(), 1));
    EXPECT_FALSE(folvane::FzObject::LoadObject(lib, form, 0).IsDict());
    const std::string none = Saved(doc, dir, "none.pdf");
    EXPECT_EQ(std::string::npos, MutoolComplaints(none).find("cannot find object"));
    // The engine's warnings are searched too, after both saves, since a reference to the removed
    // form could also be met while the document is being written.
    const folvane::PdfDocStatus status = Engine(doc)->GetStatus();
    for (const std::string& warning : status.warnings)
        EXPECT_EQ(std::string::npos, warning.find("cannot find object")) << warning;
}

// Sends slot texts through a save and a reopen, so the comparison is made with what the file holds
// and not with the handle that was written. Spaces at the ends, doubled ones and one between two
// placeholders are the cases at risk.
TEST(FolvaneDecorationHandleTest, SettingsReadBackKeepTheirSpaces)
{
    fzdoctest::TempDir dir;
    Doc doc(Open(BlankPages(dir, "one.pdf", 1)));
    // The cases are a lone space between two placeholders, a trailing one, pairs around a word,
    // and one before with two after a placeholder. Slots 1 and 4 are left empty on purpose of the
    // list and are not compared.
    const std::vector<std::pair<uint32_t, std::string>> slots = {
        {0, "<<page_index>> <<dd.mm.yyyy>>"}, {2, "x<<page_index>> "}, {3, "  two  "}, {5, " <<page_index>>  "}};
    HeaderFooter header = MakeHeaderFooter(slots);
    ASSERT_EQ(1, FOLVANE_AddHeaderFooter(doc.get(), 0, header.get(), 1));
    Doc reopened(Open(Saved(doc, dir, "spaces.pdf")));
    HeaderFooter read(FOLVANE_LoadFirstHeaderFooterSettings(reopened.get()));
    ASSERT_NE(nullptr, read);
    for (const auto& slot : slots) {
        char buffer[128] = {};
        // The getter returns the full length of the text and adds no NUL, so the string is built
        // from that length. The minimum keeps the read inside the buffer if a longer text is ever
        // added; the longest here has 29 bytes.
        const uint32_t length = FOLVANE_GetHeaderFooterSettingsText(read.get(), slot.first, buffer, sizeof buffer);
        EXPECT_EQ(slot.second, std::string(buffer, std::min<uint32_t>(length, sizeof buffer))) << slot.first;
    }
}

// Checks the wide spaces in two ways: the extracted text must have a gap between the letters, and
// the form's box must grow by the room the gaps take.
TEST(FolvaneDecorationHandleTest, SpacesOfEveryWidthAreDrawn)
{
    fzdoctest::TempDir dir;
    Doc doc(Open(BlankPages(dir, "one.pdf", 1)));
    // EN SPACE and EM SPACE, which DejaVu Sans has.
    Watermark watermark = TextWatermark("A\xE2\x80\x82" "B\xE2\x80\x83" "C");
    // The same letters and the same style without the spaces, so any difference in width between
    // the two forms comes from the spaces.
    Watermark plain = TextWatermark("ABC");
    ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), 0, watermark.get(), 1));
    const std::string saved = Saved(doc, dir, "spaces.pdf");
    const std::string raw = fzdoctest::Run({"pdftotext", "-raw", saved, "-"}).output;
    // Poppler gives spaces of any width as plain ones; before, the letters ran together.
    EXPECT_NE(std::string::npos, raw.find("A B C")) << raw;
    // The spaces take their room: the line is wider than the one without them.
    Doc other(Open(BlankPages(dir, "two.pdf", 1)));
    ASSERT_EQ(1, FOLVANE_AddWatermark(other.get(), 0, plain.get(), 1));
    // Takes the first form on the first page and returns the right edge of its box minus the left
    // one. Each document has had one watermark added, so entry 0 is that watermark.
    auto width = [](folvane::PdfDocument* engine) {
        const folvane::FzObject page = folvane::FzObject::NewIndirect(
            engine->GetLibraryDocument(), static_cast<int>(engine->GetPageId(0) & 0xFFFFFFFFu), 0);
        const folvane::FzObject form = page.DictGet("Resources").DictGet("XObject").GetDictValue(0);
        const folvane::FzObject box = form.DictGet("BBox");
        return box.ArrayGet(2).ToReal() - box.ArrayGet(0).ToReal();
    };
    // At font size 30 an en space is usually 15 points wide and an em space 30, about 45 together.
    // Asking for more than 20 leaves room for the font's own widths but fails if either gap alone
    // made up an en.
    EXPECT_GT(width(Engine(doc)), width(Engine(other)) + 20.0f);
}

// One settings handle is used for pages of different shape and rotation. A form sized for the
// first page and reused as it is would leave strips of the landscape page bare, which the corner
// pixels would show.
TEST(FolvaneDecorationHandleTest, OneBackgroundCoversPagesOfEverySize)
{
    fzdoctest::TempDir dir;
    // A portrait and a landscape page, as qpdf joins two files, then turned copies.
    const std::string portrait = BlankPages(dir, "portrait.pdf", 1, "/MediaBox [0 0 595 842]");
    const std::string landscape = BlankPages(dir, "landscape.pdf", 1, "/MediaBox [0 0 842 595]");
    const std::string mixed = dir.File("mixed.pdf");
    // The landscape page sits between two portrait ones, so the shape changes twice while the same
    // handle is in use.
    ASSERT_EQ(0, fzdoctest::Run({"qpdf", "--empty", "--pages", portrait, landscape, portrait, "--", mixed}).status);
    const std::string turned = dir.File("turned.pdf");
    // Adds a quarter turn to page 2 alone. Its MediaBox stays 842 by 595 but it is shown upright,
    // so box and shown page disagree about width and height.
    ASSERT_EQ(0, fzdoctest::Run({"qpdf", "--rotate=+90:2", mixed, turned}).status);
    for (const std::string& source : {mixed, turned}) {
        SCOPED_TRACE(source);
        Doc doc(Open(source));
        // A component of 0.5 becomes about 127 of 255, which is why the green bounds below are 100
        // and 160. Bare white paper would have 255 in all three bytes and fail.
        Background background = ColourBackground(0, 0.5f, 0);
        for (int page = 0; page < 3; ++page)
            ASSERT_EQ(1, FOLVANE_AddBackground(doc.get(), page, background.get(), 1));
        const std::string saved = Saved(doc, dir, "green.pdf");
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE(page);
            const imagetest::Raster raster = imagetest::PopplerRender(saved, dir.File("p"), page, 18);
            // Keeps the sample points valid: they lie one pixel in from the edges, at 1 and at the
            // size minus 2.
            ASSERT_GT(raster.width, 10);
            // Every corner and the middle are the background's green.
            for (const auto& at : std::vector<std::pair<int, int>>{{1, 1},
                                                                    {raster.width - 2, 1},
                                                                    {1, raster.height - 2},
                                                                    {raster.width - 2, raster.height - 2},
                                                                    {raster.width / 2, raster.height / 2}}) {
                const unsigned char* px = raster.At(at.first, at.second);
                EXPECT_TRUE(px[0] < 30 && px[1] > 100 && px[1] < 160 && px[2] < 30)
                    << at.first << "," << at.second << ": " << int(px[0]) << " " << int(px[1]) << " " << int(px[2]);
            }
        }
    }
}

// Provokes two failures, one while building a slot and one from an absurd size. After each, the
// page, the stored settings and the saved file must look as if the call had not been made.
TEST(FolvaneDecorationHandleTest, FailuresLeaveThePageAsItWas)
{
    fzdoctest::TempDir dir;
    Doc doc(Open(BlankPages(dir, "one.pdf", 1)));
    HeaderFooter header = MakeHeaderFooter({{0, "Kept header"}, {3, "Kept footer"}});
    ASSERT_EQ(1, FOLVANE_AddHeaderFooter(doc.get(), 0, header.get(), 1));
    // A slot of characters no face shows cannot be built: the update fails as a whole.
    ASSERT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(header.get(), 0, "Changed header"));
    // These four bytes are valid UTF-8 for U+F0000, a private use character, so the setter accepts
    // the text. The failure comes later, when the update has to draw it.
    ASSERT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(header.get(), 3, "\xF3\xB0\x80\x80"));
    // Slot 0 could be built by itself, but slot 3 cannot. Neither change may reach the page, so
    // the new parts have to be ready before the old ones are taken away.
    EXPECT_EQ(0, FOLVANE_UpdateHeaderFooter(doc.get(), 0, header.get()));
    const std::string text = PageText(Saved(doc, dir, "kept.pdf"), 1);
    EXPECT_EQ(1, CountMatches(text, "Kept header")) << text;
    EXPECT_EQ(1, CountMatches(text, "Kept footer")) << text;
    EXPECT_EQ(0, CountMatches(text, "Changed header")) << text;
    // The shared form's settings are the old ones too, and the update works once it can.
    HeaderFooter read(FOLVANE_LoadFirstHeaderFooterSettings(doc.get()));
    ASSERT_NE(nullptr, read);
    char slot0[64] = {};
    // Asks the document, not the changed handle, which still holds the new texts. The stored
    // settings and the drawn text must agree after the failure.
    const uint32_t length = FOLVANE_GetHeaderFooterSettingsText(read.get(), 0, slot0, sizeof slot0);
    EXPECT_EQ("Kept header", std::string(slot0, std::min<uint32_t>(length, sizeof slot0)));
    // Just the bad slot is replaced. The handle kept \"Changed header\" in slot 0 through the
    // failed update, and the next update now brings it to the page.
    ASSERT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(header.get(), 3, "New footer"));
    ASSERT_EQ(1, FOLVANE_UpdateHeaderFooter(doc.get(), 0, header.get()));
    const std::string updated = PageText(Saved(doc, dir, "updated.pdf"), 1);
    EXPECT_EQ(1, CountMatches(updated, "Changed header")) << updated;
    EXPECT_EQ(1, CountMatches(updated, "New footer")) << updated;
    // \"Kept\" is the start of both old texts, so one count of 0 covers header and footer.
    EXPECT_EQ(0, CountMatches(updated, "Kept")) << updated;

    // A size no page can show is refused, not written as a 39-digit number.
    FOLVANE_WATERMARK_INFO_s info = decotest::RedCentred<FOLVANE_WATERMARK_INFO_s>();
    std::strcpy(info.textStyle.fontName, "DejaVu Sans");
    // Still a finite float, whose maximum is about 3.4e38, so creating the handle and setting its
    // text succeed. The size is refused at the point where the watermark is added.
    info.textStyle.fontSize = 1e38f;
    Watermark huge(FOLVANE_CreateWatermarkSettings(&info));
    ASSERT_EQ(1, FOLVANE_SetWatermarkSettingsText(huge.get(), "HUGE"));
    EXPECT_EQ(0, FOLVANE_AddWatermark(doc.get(), 0, huge.get(), 1));
    EXPECT_EQ(0, FOLVANE_HasWatermark(doc.get(), 0));
    // qpdf's QDF form writes streams uncompressed and, with object streams off, puts every object
    // in plain view. Only then does a plain text search of the file mean anything.
    const std::string qdf =
        fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", Saved(doc, dir, "huge.pdf"), "-"}).output;
    // 2147483648 is 2 to the power 31, the digits a coordinate would show if it had been forced
    // into a signed 32-bit integer.
    EXPECT_EQ(std::string::npos, qdf.find("2147483648"));
    EXPECT_EQ(std::string::npos, qdf.find("HUGE"));
}

// A thumbnail keeps the shape of its source, so it must touch the box on at least one side and
// pass it on neither. Rounding a size up would break the upper bound, rounding down could leave
// both sides short.
TEST(FolvaneDecorationHandleTest, ThumbnailsFitTheBoxTheyAreGiven)
{
    // The first half of the test opens no document, so the font service is initialised here before
    // a text watermark has to be drawn.
    folvane::PdfFontService::Instance().Initialize({});
    Watermark watermark = TextWatermark("PREVIEW");
    // Boxes the A4 page fits by its width, by its height, and exactly.
    std::vector<std::pair<int, int>> boxes = {{64, 64}, {64, 200}, {200, 64}, {33, 47}, {595, 842},
                                              {100, 1000}, {97, 97}, {1, 1}, {7, 640}};

    for (const auto& box : boxes) {
        SCOPED_TRACE(std::to_string(box.first) + "x" + std::to_string(box.second));
        // An A4 page of 595 by 842 in a box of 64 by 64 is limited by its height: 64 high and
        // about 45 wide. In 64 by 200 the width decides, giving 64 by about 91.
        FOLVANE_DEVICE_SIZE_s size = {box.first, box.second};
        folvane_bitmap bitmap = FOLVANE_CreateWatermarkThumbnail(watermark.get(), &size);
        ASSERT_NE(nullptr, bitmap);
        const int width = FOLVANE_GetBitmapWidth(bitmap);
        const int height = FOLVANE_GetBitmapHeight(bitmap);
        EXPECT_LE(width, box.first);
        EXPECT_LE(height, box.second);
        EXPECT_TRUE(width == box.first || height == box.second) << width << "x" << height;
        // The bitmap belongs to the caller and has no owning wrapper here, so it is released at
        // the end of each round.
        FOLVANE_DestroyBitmap(bitmap);
    }
    // A form placed at a fraction of a point: its thumbnail is the size asked, not a pixel more.
    fzdoctest::TempDir dir;
    // The matrix moves the form by 10.5 and 20.25 points. If the fractions entered the pixel size,
    // the form would touch one more column or row than its own size needs.
    const std::string content = "q 1 0 0 1 10.5 20.25 cm /Fx Do Q";
    const std::string path = dir.File("form.pdf");
    // The five bodies become objects 1 to 5, in the order their references assume, so the red form
    // of 100 by 50 is object 5. The content's length is computed; the form's 24 is the byte count
    // of its short stream and must change with it.
    fzdoctest::WriteFile(path, fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /XObject << /Fx 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Length 24 >>\nstream\n1 0 0 rg 0 0 100 50 re f\nendstream"}));
    Doc doc(Open(path));
    FOLVANE_OBJECT_ID_s id = {5, 0};
    // The form is twice as wide as high. In 64 by 64 it becomes 64 by 32, in 64 by 32 it fits
    // exactly, and 33 and 101 give heights of 16.5 and 50.5, where rounding matters.
    for (const auto& box : std::vector<std::pair<int, int>>{{64, 64}, {64, 32}, {33, 200}, {101, 101}}) {
        SCOPED_TRACE(std::to_string(box.first) + "x" + std::to_string(box.second));
        FOLVANE_DEVICE_SIZE_s size = {box.first, box.second};
        folvane_bitmap bitmap = FOLVANE_CreateXObjectThumbnail(doc.get(), 0, &id, &size);
        ASSERT_NE(nullptr, bitmap);
        const int width = FOLVANE_GetBitmapWidth(bitmap);
        const int height = FOLVANE_GetBitmapHeight(bitmap);
        EXPECT_LE(width, box.first);
        EXPECT_LE(height, box.second);
        EXPECT_TRUE(width == box.first || height == box.second) << width << "x" << height;
        FOLVANE_DestroyBitmap(bitmap);
    }
}

// Counts layout calls to prove that a slot with the same text on every page is laid out once and
// reused, while a slot with the page number is laid out per page. The saved text then shows that
// reuse did not bring back old content.
TEST(FolvaneDecorationHandleTest, ASharedHeaderIsLaidOutOncePerChange)
{
    fzdoctest::TempDir dir;
    constexpr int kPages = 12;
    Doc doc(Open(BlankPages(dir, "many.pdf", kPages)));
    HeaderFooter header = MakeHeaderFooter({{1, "Same on every page"}, {4, "<<page_index>>"}});
    // Taken as a starting value because the counter covers the whole process; just the difference
    // is compared. For 12 pages that is 1 for the fixed header and 12 for the numbers, 13 in all.
    const uint64_t before = folvane::LayoutDecorationTextCalls();
    for (int page = 0; page < kPages; ++page)
        ASSERT_EQ(1, FOLVANE_AddHeaderFooter(doc.get(), page, header.get(), 1));
    // The shared header once, the page number on every page.
    EXPECT_EQ(static_cast<uint64_t>(1 + kPages), folvane::LayoutDecorationTextCalls() - before);
    // A change is laid out again, once.
    ASSERT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(header.get(), 1, "Changed on every page"));
    // A second starting value, read before the updates, so the 13 calls of the first round are not
    // counted again.
    const uint64_t changed = folvane::LayoutDecorationTextCalls();
    for (int page = 0; page < kPages; ++page)
        ASSERT_EQ(1, FOLVANE_UpdateHeaderFooter(doc.get(), page, header.get()));
    // Again 13: the changed header once, and the page number anew on each of the 12 pages. Laying
    // the header out per page would give 24.
    EXPECT_EQ(static_cast<uint64_t>(1 + kPages), folvane::LayoutDecorationTextCalls() - changed);
    const std::string saved = Saved(doc, dir, "many-out.pdf");
    const std::vector<std::string> texts = decotest::PageTexts(saved);
    ASSERT_EQ(static_cast<size_t>(kPages), texts.size());
    for (int page = 0; page < kPages; ++page) {
        EXPECT_EQ(1, CountMatches(texts[page], "Changed on every page")) << texts[page];
        EXPECT_EQ(0, CountMatches(texts[page], "Same on every page")) << texts[page];
        // The header text has no digits, so a match for the number has to come from the other
        // slot. Index 0 shows 1, because page numbers start at 1.
        EXPECT_NE(std::string::npos, texts[page].find(std::to_string(page + 1))) << texts[page];
    }
}

TEST(FolvaneDecorationHandleTest, ReadBackAndUpdateOnFilesOfOtherProducers)
{
    // LibreOffice, a page turned by 90 degrees, a turned and cropped page.
    for (const char* name : {"libreoffice-form.pdf", "makeindex-rot90.pdf", "pic-rot90-crop.pdf"}) {
        SCOPED_TRACE(name);
        fzdoctest::TempDir dir;
        const std::string source = fzdoctest::CorpusFile(name);
        // Taken from the untouched file, before any decoration, as the reference for the line by
        // line comparison at the end.
        const std::string before = PageText(source, 1);
        Doc doc(Open(source));
        // Language code 1 again gives the \"Seite ... von\" wording. The total is left out of the
        // check below because it depends on the file.
        HeaderFooter header = MakeHeaderFooter({{2, "Kopf eins"}, {3, "<<page_page_index_of_page_total_num>>"}}, 1);
        Watermark watermark = TextWatermark("ENTWURF");
        Background background = ColourBackground(0.9f, 0.9f, 1.0f);
        ASSERT_EQ(1, FOLVANE_AddHeaderFooter(doc.get(), 0, header.get(), 1));
        ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), 0, watermark.get(), 1));
        ASSERT_EQ(1, FOLVANE_AddBackground(doc.get(), 0, background.get(), 1));
        EXPECT_EQ(1, FOLVANE_HasWatermark(doc.get(), 0));
        Doc reopened(Open(Saved(doc, dir, "first.pdf")));
        HeaderFooter readHeader(FOLVANE_LoadFirstHeaderFooterSettings(reopened.get()));
        Watermark readMark(FOLVANE_LoadFirstWatermarkSettings(reopened.get()));
        Background readBackground(FOLVANE_LoadFirstBackgroundSettings(reopened.get()));
        ASSERT_NE(nullptr, readHeader);
        ASSERT_NE(nullptr, readMark);
        ASSERT_NE(nullptr, readBackground);
        ASSERT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(readHeader.get(), 2, "Kopf zwei"));
        ASSERT_EQ(1, FOLVANE_SetWatermarkSettingsText(readMark.get(), "FREIGABE"));
        ASSERT_EQ(1, FOLVANE_UpdateHeaderFooter(reopened.get(), 0, readHeader.get()));
        ASSERT_EQ(1, FOLVANE_UpdateWatermark(reopened.get(), 0, readMark.get()));
        // The background goes back with the settings exactly as they were read. An update without
        // a change must succeed as well.
        ASSERT_EQ(1, FOLVANE_UpdateBackground(reopened.get(), 0, readBackground.get()));
        const std::string saved = Saved(reopened, dir, "second.pdf");
        const std::string text = PageText(saved, 1);
        EXPECT_EQ(1, CountMatches(text, "Kopf zwei")) << text;
        EXPECT_EQ(0, CountMatches(text, "Kopf eins")) << text;
        EXPECT_EQ(1, CountMatches(text, "FREIGABE")) << text;
        EXPECT_EQ(0, CountMatches(text, "ENTWURF")) << text;
        EXPECT_EQ(1, CountMatches(text, "Seite 1 von")) << text;
        // The page's own text is all still there.
        std::istringstream lines(before);
        std::string line;
        // Each original line must appear somewhere in the new text; order is not compared, since
        // decorations add lines of their own. Lines of up to 3 bytes are passed over, as they
        // would match almost anywhere.
        while (std::getline(lines, line)) {
            if (line.size() > 3)
                EXPECT_NE(std::string::npos, text.find(line)) << line;
        }
        EXPECT_EQ(std::string::npos, MutoolComplaints(saved).find("cannot find"));
    }
}
