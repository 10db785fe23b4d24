// Pages with thousands of annotations: the element under a point answers from boxes built once
// per page state (and follows every change), delete-all walks Annots once and is one undo step
// that puts the page's very Annots value back, and pages that share one Annots array keep it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "AnnotDocTestSupport.h"
#include "api/FolvaneElementApi.h"
#include "document/PdfDocument.h"
#include "fz/FzDocument.h"
#include "fz/FzObject.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"
#include "annot/PdfPageLink.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::FzObject;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageComment;
using folvane::PdfPoint;
using folvane::PdfRect;

namespace {

constexpr int kAnnots = 3000;
// Objects: 1 catalog, 2 pages, 3 the crowded page, 4 and 5 two pages sharing the Annots array 6,
// 7 the empty content, then the crowded page's annotations, then the shared array's three.
constexpr int kFirstAnnot = 8;
constexpr int kFirstShared = kFirstAnnot + kAnnots;

std::string Box(int x, int y, int w, int h)
{
    return "/Rect [" + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + w) + " " +
           std::to_string(y + h) + "]";
}

enum Kind { kRedact, kLink, kPopup, kReply, kShape };

// Mostly squares and circles, with redactions among them, and links, popups and replies, which
// a delete-all keeps.
Kind KindOf(int i)
{
    return i % 50 == 0 ? kRedact : i % 37 == 0 ? kLink : i % 97 == 0 ? kPopup : i % 89 == 0 ? kReply : kShape;
}

// Overlapping boxes of many sizes spread over the page.
std::string Annotation(int i)
{
    const int number = kFirstAnnot + i;
    const std::string rect = Box(10 + (i * 7) % 540, 10 + (i * 13) % 770, 20 + i % 23, 20 + i % 17);
    switch (KindOf(i)) {
    case kRedact:
        return "<< /Type /Annot /Subtype /Redact " + rect + " >>";
    case kLink:
        return "<< /Type /Annot /Subtype /Link " + rect + " /A << /S /URI /URI (https://example.org) >> >>";
    case kPopup:
        return "<< /Type /Annot /Subtype /Popup " + rect + " /Parent " + std::to_string(number - 1) + " 0 R >>";
    case kReply:
        return "<< /Type /Annot /Subtype /Text " + rect + " /IRT " + std::to_string(number - 1) + " 0 R /RT /R >>";
    default:
        return "<< /Type /Annot /Subtype /" + std::string(i % 2 ? "Square" : "Circle") + " " + rect + " /P 3 0 R >>";
    }
}

std::unique_ptr<PdfDocument> CrowdedDocument(fzdoctest::TempDir& dir)
{
    std::string refs;
    for (int i = 0; i < kAnnots; ++i)
        refs += std::to_string(kFirstAnnot + i) + " 0 R ";
    refs += std::to_string(kFirstAnnot + 1) + " 0 R << /Type /Annot /Subtype /Square /Rect [0 0 5 5] >> null";
    const std::string shared = std::to_string(kFirstShared);
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 7 0 R /Annots [" + refs + "] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Annots 6 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Annots 6 0 R >>",
        "[" + shared + " 0 R " + std::to_string(kFirstShared + 1) + " 0 R " + std::to_string(kFirstShared + 2) + " 0 R]",
        "<< /Length 0 >>\nstream\n\nendstream",
    };
    for (int i = 0; i < kAnnots; ++i)
        objects.push_back(Annotation(i));
    objects.push_back("<< /Type /Annot /Subtype /Square /Rect [10 10 60 60] >>");
    objects.push_back("<< /Type /Annot /Subtype /Circle /Rect [100 100 160 160] >>");
    objects.push_back("<< /Type /Annot /Subtype /Link /Rect [200 200 260 260] /A << /S /URI /URI (https://example.org) >> >>");
    const std::string path = dir.File("crowded.pdf");
    EXPECT_TRUE(fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects)));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (doc)
        doc->InitPageList();
    return doc;
}

folvane_document HandleOf(PdfDocument* doc)
{
    return reinterpret_cast<folvane_document>(doc);
}

bool Inside(const PdfRect& r, const PdfPoint& p)
{
    return std::min(r.x0, r.x1) <= p.x && p.x <= std::max(r.x0, r.x1) && std::min(r.y0, r.y1) <= p.y &&
           p.y <= std::max(r.y0, r.y1);
}

// What the element query answered before it had boxes, from the page's full records: the
// topmost Redact, else the topmost link, else the topmost other comment. Kind 0 for nothing.
struct Hit {
    int kind = 0;
    int id = 0;
};

Hit FromRecords(const std::vector<PdfPageComment::Data>& comments, const std::vector<folvane::PdfPageLink::Data>& links,
                const PdfPoint& q)
{
    int redaction = 0, comment = 0;
    for (auto it = comments.rbegin(); it != comments.rend(); ++it) {
        const int number = static_cast<int>(it->id & 0xffffffffu);
        if (number <= 0 || !Inside(it->rect, q))
            continue;
        if (it->subtype == PdfPageComment::kRedact)
            redaction = redaction ? redaction : number;
        else
            comment = comment ? comment : number;
    }
    if (redaction)
        return {1, redaction};
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        if (Inside(it->rect, q))
            return {5, static_cast<int>(it->id & 0xffffffffu)};
    }
    return comment ? Hit{1, comment} : Hit{};
}

Hit AtPoint(PdfDocument& doc, PdfPage& page, const PdfPoint& q)
{
    const PdfPoint device = page.RotatedToDevicePoint(q);
    const FOLVANE_POINT_s point{device.x, device.y};
    FOLVANE_PAGE_ELEMENT_s element{};
    if (!FOLVANE_GetPageElementAtPos(HandleOf(&doc), 0, &point, &element))
        return {};
    return {element.kind, element.elementId};
}

// Points between the whole-unit edges of the boxes, in rotated page space.
std::vector<PdfPoint> Probes(int step)
{
    std::vector<PdfPoint> points;
    for (int x = 3; x < 590; x += step) {
        for (int y = 3; y < 840; y += step)
            points.push_back(PdfPoint{x + 0.5f, y + 0.5f});
    }
    return points;
}

// "n" for a reference to n, "d" for a direct dictionary, "null" for a null.
std::vector<std::string> Entries(const FzObject& annots)
{
    std::vector<std::string> entries;
    for (int i = 0, n = annots.ArrayLength(); i < n; ++i) {
        const FzObject entry = annots.ArrayGet(i);
        entries.push_back(entry.IsIndirect() ? std::to_string(entry.GetObjectNumber()) : entry.IsDict() ? "d" : "null");
    }
    return entries;
}

} // namespace

TEST(PdfPageAnnotCost, ElementAtAPointAgreesWithTheRecordsAndBuildsNoRecordPerCall)
{
    fzdoctest::TempDir dir;
    auto doc = CrowdedDocument(dir);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_NE(nullptr, page);
    ASSERT_GT(page->GetAnnotManager()->GetCommentCount(), kAnnots * 9 / 10);
    const auto comments = page->GetAnnotManager()->GetCommentRecords(0);
    const auto links = page->GetAnnotManager()->GetLinkRecords();
    const std::vector<PdfPoint> probes = Probes(17);

    const uint64_t recordsBefore = PdfPageComment::Data::BuiltCount();
    const uint64_t buildsBefore = page->GetAnnotManager()->GetElementBoxBuilds();
    int found = 0;
    for (const PdfPoint& q : probes) {
        const Hit expected = FromRecords(comments, links, q);
        const Hit got = AtPoint(*doc, *page, q);
        EXPECT_EQ(expected.kind, got.kind) << q.x << " " << q.y;
        EXPECT_EQ(expected.id, got.id) << q.x << " " << q.y;
        found += got.kind != 0;
    }
    EXPECT_GT(found, static_cast<int>(probes.size()) / 2) << "most points lie on annotations";
    // One set of boxes for all the calls, and not a single record: a call used to build the
    // record of every comment on the page.
    EXPECT_EQ(0u, PdfPageComment::Data::BuiltCount() - recordsBefore);
    EXPECT_EQ(1u, page->GetAnnotManager()->GetElementBoxBuilds() - buildsBefore);
}

// Each change is followed by the query on points where it matters; the answers must be what
// fresh records give.
TEST(PdfPageAnnotCost, ElementBoxesFollowEveryChangeOfThePage)
{
    fzdoctest::TempDir dir;
    auto doc = CrowdedDocument(dir);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_NE(nullptr, page);
    folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
    const PdfPoint empty{570.5f, 800.5f};
    const int moved = kFirstAnnot + 1;
    const PdfPoint movedFrom = [&] {
        const PdfRect r = page->GetAnnotManager()->GetCommentRecordById(moved).rect;
        return PdfPoint{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    }();
    int added = 0;
    struct Step {
        const char* name;
        std::function<bool()> change;
    };
    const Step steps[] = {
        {"moved by an update", [&] {
             PdfPageComment::Data record = page->GetAnnotManager()->GetCommentRecordById(moved);
             record.rect = PdfRect{560, 790, 580, 810};
             return page->GetAnnotManager()->UpdateComment(record, true);
         }},
        {"update undone (through the annotation manager)", [&] { return undo->Undo() == 1; }},
        {"update redone", [&] { return undo->Redo() == 1; }},
        {"deleted", [&] { return page->GetAnnotManager()->DeleteComment(moved, true); }},
        {"delete undone", [&] { return undo->Undo() == 1; }},
        {"added", [&] {
             PdfPageComment::Data record;
             record.subtype = PdfPageComment::kSquare;
             record.rect = PdfRect{565, 795, 575, 805};
             record.color = folvane::PdfColor(0, 0, 1);
             const bool ok = page->GetAnnotManager()->AddComment(record, true);
             added = static_cast<int>(record.id & 0xffffffffu);
             return ok;
         }},
        {"add undone", [&] { return undo->Undo() == 1; }},
        {"crop box", [&] { return page->SetCropRect(PdfRect{20, 30, 500, 700}); }},
        {"all deleted", [&] {
             std::vector<int> changed;
             return doc->DeleteAllCommentsInPages({0}, changed) > 0;
         }},
        {"delete-all undone", [&] { return undo->Undo() == 1; }},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(step.change()) << step.name;
        const auto comments = page->GetAnnotManager()->GetCommentRecords(0);
        const auto links = page->GetAnnotManager()->GetLinkRecords();
        std::vector<PdfPoint> points = Probes(61);
        points.push_back(empty);
        points.push_back(movedFrom);
        for (const PdfPoint& q : points) {
            const Hit expected = FromRecords(comments, links, q);
            const Hit got = AtPoint(*doc, *page, q);
            EXPECT_EQ(expected.kind, got.kind) << step.name << " at " << q.x << " " << q.y;
            EXPECT_EQ(expected.id, got.id) << step.name << " at " << q.x << " " << q.y;
        }
    }
    EXPECT_GT(added, 0);
}

// Delete-all on the crowded page, loaded or through a temporary page: one walk over Annots (not
// one per comment), the links, replies to links, other popups and null stay in order (the direct square goes too), and
// undo puts back the very array with every entry; redo and a second undo keep to that, and the
// saved file has the entries again.
TEST(PdfPageAnnotCost, DeleteAllWalksAnnotsOnceAndUndoPutsTheSameArrayBack)
{
    for (const bool loaded : {true, false}) {
        SCOPED_TRACE(loaded ? "loaded page" : "temporary page");
        fzdoctest::TempDir dir;
        auto doc = CrowdedDocument(dir);
        ASSERT_TRUE(doc);
        PdfPage* page = loaded ? doc->LoadPage(0) : nullptr;
        const FzObject pageDict = doc->GetFzDocument()->GetPageDict(0);
        const FzObject before = pageDict.DictGet("Annots");
        const std::vector<std::string> entries = Entries(before);
        const int comments = doc->GetCommentCount(0, 0);
        ASSERT_EQ(static_cast<size_t>(kAnnots + 3), entries.size());

        // Then the repeated reference to a square, the direct square and the null.
        std::vector<std::string> kept;
        const auto deletable = [](int i) { return i >= 0 && (KindOf(i) == kRedact || KindOf(i) == kShape); };
        std::vector<bool> gone(kAnnots, false);
        for (int i = 0; i < kAnnots; ++i) {
            // A popup goes with the comment that is its parent, a reply with the one it answers
            // (a popup that goes too).
            gone[i] = deletable(i) || (KindOf(i) == kPopup && deletable(i - 1)) ||
                      (KindOf(i) == kReply && i > 0 && gone[i - 1]);
            if (!gone[i])
                kept.push_back(entries[static_cast<size_t>(i)]);
        }
        kept.push_back("null");

        const uint64_t reads = FzObject::ArrayGetCount();
        int deleted = 1; // the direct square
        for (int i = 0; i < kAnnots; ++i)
            deleted += deletable(i);
        std::vector<int> changed;
        EXPECT_EQ(deleted, doc->DeleteAllCommentsInPages({0}, changed));
        // Reading the page's records walks each entry a few times; one scan of Annots per
        // deleted comment made it millions.
        EXPECT_LT(FzObject::ArrayGetCount() - reads, static_cast<uint64_t>(20 * kAnnots));
        EXPECT_EQ(kept, Entries(pageDict.DictGet("Annots")));
        EXPECT_EQ(0, doc->GetCommentCount(0, 0)) << "the direct square went with the others";
        if (page)
            EXPECT_EQ(0, page->GetAnnotManager()->GetCommentCount());
        ASSERT_EQ(1u, doc->GetUndoRedoManager()->GetUndoCount());

        ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
        EXPECT_EQ(before.GetObject(), pageDict.DictGet("Annots").GetObject()) << "the page's own array";
        EXPECT_EQ(entries, Entries(pageDict.DictGet("Annots")));
        EXPECT_EQ(comments, doc->GetCommentCount(0, 0));
        if (page)
            EXPECT_EQ(deleted, page->GetAnnotManager()->GetCommentCount());
        ASSERT_EQ(1, doc->GetUndoRedoManager()->Redo());
        EXPECT_EQ(kept, Entries(pageDict.DictGet("Annots")));
        if (page)
            EXPECT_EQ(0, page->GetAnnotManager()->GetCommentCount());
        ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
        EXPECT_EQ(entries, Entries(pageDict.DictGet("Annots")));

        const std::string saved = dir.File("undone.pdf");
        ASSERT_TRUE(doc->Save(saved, folvane::PdfSaveOptions()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
        std::vector<int> refs;
        for (const std::string& e : entries) {
            if (e != "d" && e != "null")
                refs.push_back(std::stoi(e));
        }
        EXPECT_EQ(refs, annottest::QpdfAnnotRefs(saved, 3));
    }
}

// Pages 2 and 3 list one Annots array: deleting page 2's comments leaves page 3's, and the
// array itself, as they were; undo gives page 2 the shared array again.
TEST(PdfPageAnnotCost, DeleteAllOnAPageSharingItsAnnotsLeavesTheOtherPage)
{
    fzdoctest::TempDir dir;
    auto doc = CrowdedDocument(dir);
    ASSERT_TRUE(doc);
    PdfPage* third = doc->LoadPage(2);
    ASSERT_NE(nullptr, third);
    const FzObject shared = doc->GetFzDocument()->GetPageDict(1).DictGet("Annots");
    ASSERT_TRUE(shared.IsIndirect());
    const std::vector<std::string> entries = Entries(shared);
    ASSERT_EQ(2, doc->GetCommentCount(2, 0));

    std::vector<int> changed;
    EXPECT_EQ(2, doc->DeleteAllCommentsInPages({1}, changed));
    EXPECT_EQ(std::vector<int>{1}, changed);
    EXPECT_EQ(0, doc->GetCommentCount(1, 0));
    EXPECT_EQ(2, doc->GetCommentCount(2, 0));
    EXPECT_EQ(2, third->GetAnnotManager()->GetCommentCount());
    EXPECT_EQ(entries, Entries(shared));
    EXPECT_EQ(6, doc->GetFzDocument()->GetPageDict(2).DictGet("Annots").GetObjectNumber());
    EXPECT_EQ(std::vector<std::string>{std::to_string(kFirstShared + 2)},
              Entries(doc->GetFzDocument()->GetPageDict(1).DictGet("Annots")));

    const std::string saved = dir.File("shared.pdf");
    ASSERT_TRUE(doc->Save(saved, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    const std::string thirdPage = fzdoctest::Run({"qpdf", "--show-object=5", "--", saved}).output;
    EXPECT_NE(std::string::npos, thirdPage.find("/Annots 6 0 R")) << thirdPage;
    const std::string array = fzdoctest::Run({"qpdf", "--show-object=6", "--", saved}).output;
    EXPECT_NE(std::string::npos, array.find(std::to_string(kFirstShared) + " 0 R")) << array;

    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    const FzObject back = doc->GetFzDocument()->GetPageDict(1).DictGet("Annots");
    EXPECT_TRUE(back.IsIndirect());
    EXPECT_EQ(6, back.GetObjectNumber());
    EXPECT_EQ(2, doc->GetCommentCount(1, 0));
    EXPECT_EQ(2, doc->GetCommentCount(2, 0));
}
