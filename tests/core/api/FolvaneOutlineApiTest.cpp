// Outline functions of the engine interface: walking and reading items, and every kind of edit
// with its undo and redo, each saved file read back by qpdf and mutool with its Count values.

#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "../../TestFiles.h"
#include "api/FolvaneActionApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneOutlineApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "fz/FzObject.h"

using fzdoctest::TempDir;

namespace {

// Handles are held in DocPtr, so a test that stops at a failed ASSERT still closes its document.
// The tests declare the TempDir before the DocPtr, and since locals are destroyed in reverse
// order, the document closes before the directory object goes.
struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

// Handles made by FOLVANE_CreateAction and handles returned by FOLVANE_GetOutlineItemAction both
// go through this deleter, so the tests own either kind in the same way. unique_ptr skips the
// deleter for a null handle.
struct ActionDeleter {
    void operator()(folvane_action_s* action) const { FOLVANE_DestroyAction(action); }
};
using ActionPtr = std::unique_ptr<folvane_action_s, ActionDeleter>;

// A failed load gives an empty DocPtr and reports nothing here, which is why callers assert on the
// result before they use it.
DocPtr Open(const std::string& path)
{
    return DocPtr(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
}

// The generation is fixed at 0, as in the objects the test files refer to. Number 0 names no item,
// and Place uses it for an absent neighbour or for the top level.
FOLVANE_OBJECT_ID_s Id(int32_t number)
{
    return FOLVANE_OBJECT_ID_s{number, 0};
}

// Describes where an item goes, by object numbers. Place(7, 10, 0) means under item 7, right after
// item 10, with no next sibling named, and parent 0 means the top level. The whole record is
// zeroed first, so item starts as 0 and a test can tell whether an add wrote the new id into it.
FOLVANE_OUTLINE_FAMILY_s Place(int32_t parent, int32_t prev, int32_t next)
{
    FOLVANE_OUTLINE_FAMILY_s place;
    std::memset(&place, 0, sizeof place);
    place.parent = Id(parent);
    place.prev = Id(prev);
    place.next = Id(next);
    return place;
}

// Asks for the size first and then fills a string of exactly that size. The size is in UTF-8 bytes
// without a terminator, so three CJK characters give 9. An id that names no item has size 0 and
// yields an empty string.
std::string Title(folvane_document doc, const FOLVANE_OBJECT_ID_s& id)
{
    const uint32_t n = FOLVANE_GetOutlineItemTitle(doc, &id, nullptr, 0);
    std::string title(n, '\0');
    if (n)
        FOLVANE_GetOutlineItemTitle(doc, &id, &title[0], n);
    return title;
}

// The tree as "A+(A1 A2) B-(B1) C": a sign after an item with children, + open, - closed.
void Write(folvane_document doc, FOLVANE_OBJECT_ID_s id, std::string& out, std::unordered_set<int>& seen)
{
    // Local to each call, so every level of children starts without a leading space, while seen is
    // shared by the whole recursion.
    bool firstSibling = true;
    // The insert is part of the condition: an id met a second time, at this level or another, ends
    // the loop, so a tree with a cycle still terminates. Number 0 marks the end of a sibling
    // chain.
    while (id.objNum > 0 && seen.insert(id.objNum).second && seen.size() < 10000) {
        FOLVANE_OUTLINE_FAMILY_s family;
        if (FOLVANE_GetOutlineItemFamily(doc, &id, &family) != 1)
            break;
        out += (firstSibling ? "" : " ") + Title(doc, id);
        if (family.first.objNum > 0) {
            // Only an item with children gets a sign. A1 in TreeFile is open by its Count of 0 but
            // prints as plain "A1", which keeps the form comparable with MutoolTree.
            out += FOLVANE_IsOutlineItemOpen(doc, &id) ? "+(" : "-(";
            Write(doc, family.first, out, seen);
            out += ")";
        }
        firstSibling = false;
        id = family.next;
    }
}

std::string EngineTree(folvane_document doc)
{
    // Starts at -1 so that an id the getter left unwritten is rejected by the check in Write. An
    // outline without items still returns 1 but gives number 0, and the result is then an empty
    // string.
    FOLVANE_OBJECT_ID_s first{-1, -1};
    EXPECT_EQ(1, FOLVANE_GetFirstOutlineItemId(doc, &first));
    std::string out;
    std::unordered_set<int> seen;
    Write(doc, first, out, seen);
    return out;
}

// One line of mutool's outline listing, with the sign already turned into the convention of these
// tests and the page counted from 1.
struct MutoolItem {
    int depth;
    char sign; // + open, - closed, | no Count
    std::string title;
    int page; // 0 without a page target
};

std::vector<MutoolItem> MutoolItems(const std::string& path)
{
    const fzdoctest::RunResult r = fzdoctest::Run({"mutool", "show", path, "outline"});
    std::vector<MutoolItem> items;
    // Groups: the mark, the tabs, the quoted title and the page number. The title group is greedy,
    // so quotes inside a title stay part of it, and the closing .* accepts whatever follows the
    // page number. Lines of another shape are skipped by the loop below.
    const std::regex line("^([-+|])(\\t+)\"(.*)\"\\t?(?:#page=(\\d+))?.*$");
    std::istringstream in(r.output);
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (!std::regex_match(text, m, line))
            continue;
        // mutool marks an open item "-" (it can be folded) and a closed one "+".
        const char mark = m[1].str()[0];
        // One tab is depth 0, hence the minus one. A line with mark "-", one tab, the title "A"
        // and #page=1 becomes depth 0, sign '+', title A, page 1.
        items.push_back({static_cast<int>(m[2].length()) - 1, mark == '-' ? '+' : mark == '+' ? '-' : '|', m[3],
                         m[4].matched ? std::stoi(m[4]) : 0});
    }
    return items;
}

// The same form from mutool's listing, whose marks follow the sign of Count.
std::string MutoolTree(const std::string& path)
{
    const std::vector<MutoolItem> items = MutoolItems(path);
    std::string out;
    // The listing is flat, so nesting is rebuilt by comparing each depth with its neighbours. A
    // deeper item directly follows an opening bracket and gets no space; an equal or shallower one
    // is separated by a space.
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0 && items[i].depth <= items[i - 1].depth)
            out += " ";
        out += items[i].title;
        const bool hasKids = i + 1 < items.size() && items[i + 1].depth > items[i].depth;
        // An item with children but no Count prints "?(", which no expected tree contains, so a
        // missing Count makes the comparison fail.
        if (hasKids)
            out += items[i].sign == '+' ? "+(" : items[i].sign == '-' ? "-(" : "?(";
        // After the last item the depth counts as 0, so the remaining brackets get closed. Between
        // A3 at depth 1 and B at depth 0 the loop writes one ")", and the space before B comes
        // from the next round.
        const int nextDepth = i + 1 < items.size() ? items[i + 1].depth : 0;
        for (int d = items[i].depth; d > nextDepth; --d)
            out += ")";
    }
    return out;
}

// Checks every Count of a saved file against the tree it describes: an item with children has
// the number of its visible descendants, negative when closed; the root has all visible items.
// Returns the root's Count (0 when it has none).
int VisibleBelow(folvane::PdfDocument& doc, uint64_t first, std::vector<std::string>& faults, int depth)
{
    // Counts the siblings of one level plus what shows below the open ones. For TreeFile, A gives
    // 1 + 3, B gives 1 because its child is hidden, and C gives 1, so the result is 6, with A's
    // Count 3 and B's Count -1.
    int visible = 0;
    std::unordered_set<uint64_t> seen;
    // The object number sits in the low 32 bits of an id, and a zero there ends the chain. The set
    // covers only this level, so the depth limit is what stops a cycle that runs through children.
    for (uint64_t id = first; (id & 0xFFFFFFFFu) != 0 && seen.insert(id).second && depth < 100;) {
        const folvane::PdfOutlineItemInfo item = doc.GetOutlineItem(id);
        // The raw dictionary entry is read because the number itself is under test; the item
        // record is used here only for links, title and open state.
        const folvane::FzObject count =
            folvane::FzObject::LoadObject(doc.GetLibraryDocument(), static_cast<int>(id & 0xFFFFFFFFu), 0)
                .DictGet("Count");
        visible += 1;
        if (item.first) {
            // The children of a closed item are walked too, so wrong values deeper down are found
            // although those items add nothing to the visible total. Leaves are not checked, which
            // lets A1 keep its Count of 0.
            const int below = VisibleBelow(doc, item.first, faults, depth + 1);
            const int want = item.open ? below : -below;
            if (!count.IsInt() || count.ToInt() != want)
                faults.push_back(item.title + " Count " + (count.IsInt() ? std::to_string(count.ToInt()) : "none") +
                                 ", want " + std::to_string(want));
            if (item.open)
                visible += below;
        }
        id = item.next;
    }
    return visible;
}

::testing::AssertionResult CountsHold(const std::string& path, int rootCount)
{
    // Opens the saved file as a document of its own, so the check sees what was written and not
    // the state of the document that was edited.
    std::unique_ptr<folvane::PdfDocument> doc(folvane::PdfDocument::OpenFile(path));
    if (!doc)
        return ::testing::AssertionFailure() << "cannot open " << path;
    doc->InitPageList();
    std::vector<std::string> faults;
    const int visible = VisibleBelow(*doc, doc->GetFirstOutlineItemId(), faults, 0);
    const folvane::FzObject root = doc->GetCatalog().DictGet("Outlines").DictGet("Count");
    const int stored = root.IsInt() ? root.ToInt() : 0;
    // With visible items the root must store exactly their number. With none the entry must be
    // absent altogether; a stored 0 is also a fault.
    if (visible > 0 ? stored != visible : !root.IsEmpty())
        faults.push_back("root Count " + std::to_string(stored) + ", want " + std::to_string(visible));
    // A second check against the caller's number: a file can be consistent in itself and still
    // hold a different tree from the one the edit should give.
    if (stored != rootCount)
        faults.push_back("root Count " + std::to_string(stored) + ", expected " + std::to_string(rootCount));
    if (faults.empty())
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (const std::string& f : faults)
        failure << f << "; ";
    return failure;
}

// Uses EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
// function that returns a string. The path comes back even when a check failed.
std::string Save(folvane_document doc, TempDir& dir, const std::string& name)
{
    const std::string path = dir.File(name);
    EXPECT_EQ(0, FOLVANE_SaveDoc(doc, path.c_str())) << name;
    EXPECT_TRUE(fzdoctest::QpdfChecks(path)) << name;
    return path;
}

// Takes FOLVANE_Undo or FOLVANE_Redo as the function to run. A null info means that no step was
// taken, and any info received is released here, so callers only see true or false.
bool Step(folvane_undo_info (*step)(folvane_document), folvane_document doc)
{
    folvane_undo_info info = step(doc);
    FOLVANE_DestroyUndoInfo(info);
    return info != nullptr;
}

// Three pages (3, 4, 5), the root (6) and items from 7:
//   A (7, open, Dest page 1): A1 (8, an open leaf), A2 (9), A3 (10)
//   B (11, closed, JavaScript): B1 (12)
//   C (13, Dest page 2 /XYZ)
std::string TreeFile(TempDir& dir)
{
    // MakePdf numbers the objects by their position in the list, so inserting one shifts every
    // reference and every id used in the tests. The root's Count of 6 covers A, A1, A2, A3, B and
    // C, while B1 is hidden in the closed B. The last object is 13, so an added item gets a higher
    // number.
    const std::string path = dir.File("tree.pdf");
    EXPECT_TRUE(fzdoctest::WriteFile(
        path, fzdoctest::MakePdf({
                  "<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R >>",
                  "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                  "<< /Type /Outlines /First 7 0 R /Last 13 0 R /Count 6 >>",
                  "<< /Title (A) /Parent 6 0 R /Next 11 0 R /First 8 0 R /Last 10 0 R /Count 3 /Dest [3 0 R /Fit] >>",
                  "<< /Title (A1) /Parent 7 0 R /Next 9 0 R /Count 0 >>",
                  "<< /Title (A2) /Parent 7 0 R /Prev 8 0 R /Next 10 0 R >>",
                  "<< /Title (A3) /Parent 7 0 R /Prev 9 0 R >>",
                  "<< /Title (B) /Parent 6 0 R /Prev 7 0 R /Next 13 0 R /First 12 0 R /Last 12 0 R /Count -1 "
                  "/A << /S /JavaScript /JS (app.alert\\(1\\)) >> >>",
                  "<< /Title (B1) /Parent 11 0 R >>",
                  "<< /Title (C) /Parent 6 0 R /Prev 11 0 R /Dest [4 0 R /XYZ 10 150 0] >>",
              })));
    return path;
}

// The state of TreeFile before any edit and after each undo. It must be changed together with the
// objects in TreeFile.
const char* const kTree = "A+(A1 A2 A3) B-(B1) C";

} // namespace

TEST(FolvaneOutlineApi, WalkAgreesWithQpdfAndMutool)
{
    const std::string path = fzdoctest::CorpusFile("dvipdfmx.pdf");
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(1, FOLVANE_HasOutlines(doc.get()));

    // Depth first: an item, its children, then its next sibling.
    struct Entry {
        // Fields match MutoolItem, so both lists can be compared index by index; page counts from
        // 1 and is 0 without a target.
        int depth;
        std::string title;
        int page;
        bool open;
        bool kids;
    };
    std::vector<Entry> entries;
    // A std::function, because the lambda calls itself. An ASSERT inside leaves only the current
    // call of the lambda, so the size checks after the walk are needed to catch a walk that was
    // cut short.
    std::function<void(FOLVANE_OBJECT_ID_s, int)> walk = [&](FOLVANE_OBJECT_ID_s id, int depth) {
        // Each round adds an entry, so the limit ends both the loop and the recursion if the
        // outline should contain a cycle.
        for (; id.objNum > 0 && entries.size() < 1000;) {
            FOLVANE_OUTLINE_FAMILY_s family;
            ASSERT_EQ(1, FOLVANE_GetOutlineItemFamily(doc.get(), &id, &family));
            EXPECT_EQ(id.objNum, family.item.objNum);
            ActionPtr action(FOLVANE_GetOutlineItemAction(doc.get(), &id));
            ASSERT_TRUE(action);
            FOLVANE_DESTINATION_s dest;
            std::memset(&dest, 0, sizeof dest);
            // The result of the getter below is not tested. An index left at -1 becomes page 0,
            // the value MutoolItem holds for an item without a page target.
            dest.pageIndex = -1;
            FOLVANE_GetActionDestination(action.get(), &dest);
            entries.push_back({depth, Title(doc.get(), id), dest.pageIndex + 1,
                               FOLVANE_IsOutlineItemOpen(doc.get(), &id) == 1, family.first.objNum > 0});
            walk(family.first, depth + 1);
            id = family.next;
        }
    };
    FOLVANE_OBJECT_ID_s first{0, 0};
    ASSERT_EQ(1, FOLVANE_GetFirstOutlineItemId(doc.get(), &first));
    walk(first, 0);

    const std::vector<MutoolItem> mutool = MutoolItems(path);
    // The fixed number keeps the test from passing when both readers return equally short or empty
    // lists.
    ASSERT_EQ(48u, entries.size());
    ASSERT_EQ(mutool.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(mutool[i].depth, entries[i].depth) << i;
        EXPECT_EQ(mutool[i].title, entries[i].title) << i;
        EXPECT_EQ(mutool[i].page, entries[i].page) << entries[i].title;
        const char sign = entries[i].kids ? (entries[i].open ? '+' : '-') : '|';
        EXPECT_EQ(mutool[i].sign, sign) << entries[i].title;
    }
    // qpdf lists destpageposfrom1 before an item's kids, so in the same order as the walk.
    const fzdoctest::RunResult json = fzdoctest::Run({"qpdf", "--json=2", "--json-key=outlines", path});
    // Matches numbers only, so an item for which qpdf gives no page is missing from the list and
    // the comparison fails on length.
    const std::regex page("\"destpageposfrom1\": (\\d+)");
    std::vector<int> qpdfPages;
    for (auto it = std::sregex_iterator(json.output.begin(), json.output.end(), page); it != std::sregex_iterator(); ++it)
        qpdfPages.push_back(std::stoi((*it)[1]));
    std::vector<int> pages;
    for (const Entry& e : entries)
        pages.push_back(e.page);
    EXPECT_EQ(qpdfPages, pages);
}

TEST(FolvaneOutlineApi, ReadersOfOneItem)
{
    TempDir dir;
    // One row is a set of raw dictionary entries for the single item and what each reader must
    // return for it. The defaultColor value is compared with the style's open field, which here is
    // 1 when the colour is the default.
    struct Case {
        const char* entries;
        int32_t open;
        FOLVANE_RGB_s color;
        int32_t defaultColor;
        int32_t bold;
        int32_t italic;
        int32_t actionKind;
    };
    // The rows cover the edge values. A Count of 0 or more reads as open even without children,
    // while a negative, missing or non-integer one (2.5) reads as closed. A C with two numbers is
    // ignored and the colour stays the default black. F 1 is italic and F 2 is bold. The last
    // column is the action type: 1 for a Dest, 18 for a URI, 0 without a target.
    const Case cases[] = {
        {"/Count -3", 0, {0, 0, 0}, 1, 0, 0, 0},
        {"/Count 0 /C [0 0 1]", 1, {0, 0, 1}, 0, 0, 0, 0},
        {"/Count 5 /F 2 /Dest [3 0 R /Fit]", 1, {0, 0, 0}, 1, 1, 0, 1},
        {"/Count 2.5 /F 1 /C [1 0]", 0, {0, 0, 0}, 1, 0, 1, 0},
        {"/A << /S /URI /URI (https://example.org/) >>", 0, {0, 0, 0}, 1, 0, 0, 18},
    };
    for (const Case& c : cases) {
        // Each round writes the same file again; the document of the previous round has been
        // closed at the end of the loop body. The file of the last round is opened once more after
        // the loop.
        const std::string path = dir.File("item.pdf");
        // Title: three CJK characters as UTF-16BE.
        ASSERT_TRUE(fzdoctest::WriteFile(
            path, fzdoctest::MakePdf({"<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
                                      "<< /Type /Outlines /First 5 0 R /Last 5 0 R >>",
                                      std::string("<< /Title <FEFF65E5672C8A9E> /Parent 4 0 R ") + c.entries + " >>"})));
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc) << c.entries;
        const FOLVANE_OBJECT_ID_s id = Id(5);
        const std::string cjk = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
        EXPECT_EQ(9u, FOLVANE_GetOutlineItemTitle(doc.get(), &id, nullptr, 0)) << c.entries;
        std::string buffer(9, '#');
        // A buffer one byte short still returns the needed size of 9 but receives nothing, not
        // even part of the title, so the '#' fill must survive.
        EXPECT_EQ(9u, FOLVANE_GetOutlineItemTitle(doc.get(), &id, &buffer[0], 8)) << c.entries;
        EXPECT_EQ(std::string(9, '#'), buffer) << c.entries;
        EXPECT_EQ(cjk, Title(doc.get(), id)) << c.entries;

        EXPECT_EQ(c.open, FOLVANE_IsOutlineItemOpen(doc.get(), &id)) << c.entries;
        FOLVANE_OUTLINE_STYLE_s style;
        // The fill makes a field that the reader does not set fail the comparisons below, where a
        // zeroed record would hide it.
        std::memset(&style, 0x7f, sizeof style);
        ASSERT_EQ(1, FOLVANE_GetOutlineItemStyle(doc.get(), &id, &style)) << c.entries;
        EXPECT_EQ(1, FOLVANE_GetOutlineItemStyle(doc.get(), &id, nullptr));
        EXPECT_FLOAT_EQ(c.color.r, style.color.r) << c.entries;
        EXPECT_FLOAT_EQ(c.color.g, style.color.g) << c.entries;
        EXPECT_FLOAT_EQ(c.color.b, style.color.b) << c.entries;
        EXPECT_EQ(c.defaultColor, style.open) << c.entries;
        EXPECT_EQ(c.bold, style.bold) << c.entries;
        EXPECT_EQ(c.italic, style.italic) << c.entries;
        ActionPtr action(FOLVANE_GetOutlineItemAction(doc.get(), &id));
        ASSERT_TRUE(action) << c.entries << ": a handle also without a target";
        EXPECT_EQ(c.actionKind, FOLVANE_GetActionType(action.get())) << c.entries;

        FOLVANE_OUTLINE_FAMILY_s family;
        ASSERT_EQ(1, FOLVANE_GetOutlineItemFamily(doc.get(), &id, &family));
        EXPECT_EQ(0, family.parent.objNum) << "the root is never a parent";
    }

    // Ids that name no item, and null arguments.
    DocPtr doc = Open(dir.File("item.pdf"));
    const FOLVANE_OBJECT_ID_s root = Id(4);
    const FOLVANE_OBJECT_ID_s none = Id(999);
    const FOLVANE_OBJECT_ID_s zero = Id(0);
    // Four kinds of bad id: an existing object that is the outline root and no item, a number the
    // file does not have, number 0, and a null pointer. The cast gives the braced list one element
    // type, without which the loop would not compile. Readers and edits must both refuse them, and
    // no undo step may appear.
    for (const FOLVANE_OBJECT_ID_s* id : {&root, &none, &zero, static_cast<const FOLVANE_OBJECT_ID_s*>(nullptr)}) {
        FOLVANE_OUTLINE_FAMILY_s family;
        EXPECT_EQ(0, FOLVANE_GetOutlineItemFamily(doc.get(), id, &family));
        EXPECT_EQ(0u, FOLVANE_GetOutlineItemTitle(doc.get(), id, nullptr, 0));
        EXPECT_EQ(nullptr, FOLVANE_GetOutlineItemAction(doc.get(), id));
        EXPECT_EQ(0, FOLVANE_GetOutlineItemStyle(doc.get(), id, nullptr));
        EXPECT_EQ(0, FOLVANE_IsOutlineItemOpen(doc.get(), id));
        EXPECT_EQ(0, FOLVANE_DeleteOutlineItem(doc.get(), id));
        EXPECT_EQ(0, FOLVANE_UpdateOutlineItemTitle(doc.get(), id, "x"));
    }
    EXPECT_EQ(0, FOLVANE_CanUndo(doc.get()));
    EXPECT_EQ(0, FOLVANE_HasOutlines(nullptr));
    EXPECT_EQ(0, FOLVANE_GetFirstOutlineItemId(nullptr, nullptr));
    EXPECT_EQ(1, FOLVANE_GetFirstOutlineItemId(doc.get(), nullptr));
}

TEST(FolvaneOutlineApi, EditsKeepTheTreeAndItsCounts)
{
    ActionPtr goTo(FOLVANE_CreateAction(1));
    FOLVANE_DESTINATION_s fit;
    std::memset(&fit, 0, sizeof fit);
    fit.pageIndex = 2;
    fit.kind = 2;
    ASSERT_EQ(1, FOLVANE_SetActionDestination(goTo.get(), &fit));
    auto add = [&](int32_t parent, int32_t prev, int32_t next) {
        // The numbers are copied into the returned lambda, but the action is captured by
        // reference, since a unique_ptr cannot be copied and std::function needs a copyable
        // target. goTo therefore has to outlive the table of cases.
        return [=, &goTo](folvane_document doc) {
            FOLVANE_OUTLINE_FAMILY_s place = Place(parent, prev, next);
            const int32_t done = FOLVANE_AddOutlineItem(doc, &place, "N", goTo.get(), nullptr);
            // Checks both directions: a successful add must put a number above 13 into place.item,
            // and a refused one must leave it at the 0 set by Place.
            EXPECT_EQ(done == 1, place.item.objNum > 13) << "the new id is written back";
            return done;
        };
    };
    auto move = [](int32_t item, int32_t parent, int32_t prev, int32_t next) {
        return [=](folvane_document doc) {
            const FOLVANE_OBJECT_ID_s id = Id(item);
            const FOLVANE_OUTLINE_FAMILY_s place = Place(parent, prev, next);
            return FOLVANE_MoveOutlineItem(doc, &id, &place);
        };
    };
    auto remove = [](int32_t item) {
        return [=](folvane_document doc) {
            const FOLVANE_OBJECT_ID_s id = Id(item);
            return FOLVANE_DeleteOutlineItem(doc, &id);
        };
    };
    struct Case {
        const char* what;
        std::function<int32_t(folvane_document)> edit;
        const char* tree; // null: refused
        // The root's Count after the edit; for a refused edit it is the unchanged 6.
        int rootCount;
    };
    // Visible items decide the numbers. A child under the open leaf A1 raises A1 from 0 to 1, A
    // from 3 to 4 and the root from 6 to 7. A first child of C gives C a Count of -1, and the root
    // stays at 6. Moving A3 from A into the closed B takes the root to 5 and B from -1 to -2.
    // Moving all of A into B hides four items: the root falls to 2 and B becomes -5, for B1, A and
    // A's three children.
    const Case cases[] = {
        {"append at the top", add(0, 13, 0), "A+(A1 A2 A3) B-(B1) C N", 7},
        {"insert before the first", add(0, 0, 7), "N A+(A1 A2 A3) B-(B1) C", 7},
        {"only prev, not the last: right after it", add(0, 7, 0), "A+(A1 A2 A3) N B-(B1) C", 7},
        {"neither sibling under a parent with children", add(7, 0, 0), "A+(A1 A2 A3 N) B-(B1) C", 7},
        {"neither sibling at the top", add(0, 0, 0), "A+(A1 A2 A3) B-(B1) C N", 7},
        {"first child of a leaf starts closed", add(13, 0, 0), "A+(A1 A2 A3) B-(B1) C-(N)", 6},
        {"under an open leaf: parent, grandparent and root", add(8, 0, 0), "A+(A1+(N) A2 A3) B-(B1) C", 7},
        {"into a closed parent", add(11, 12, 0), "A+(A1 A2 A3) B-(B1 N) C", 6},
        {"delete the middle of three", remove(9), "A+(A1 A3) B-(B1) C", 5},
        {"delete the only child", remove(12), "A+(A1 A2 A3) B C", 6},
        {"delete a subtree", remove(7), "B-(B1) C", 2},
        {"move from an open into a closed parent", move(10, 11, 12, 0), "A+(A1 A2) B-(B1 A3) C", 5},
        {"move the JavaScript item first", move(11, 0, 0, 7), "B-(B1) A+(A1 A2 A3) C", 6},
        {"move the Dest item under A", move(13, 7, 10, 0), "A+(A1 A2 A3 C) B-(B1)", 6},
        {"move a subtree into a closed parent", move(7, 11, 0, 12), "B-(A+(A1 A2 A3) B1) C", 2},
        {"add beside a sibling of another parent", add(11, 8, 0), nullptr, 6},
        {"add between siblings that are not neighbours", add(0, 7, 13), nullptr, 6},
        {"move under its own child", move(7, 8, 0, 0), nullptr, 6},
        {"move beside siblings of another parent", move(13, 0, 8, 0), nullptr, 6},
        {"move between siblings that are not neighbours", move(13, 7, 8, 10), nullptr, 6},
    };
    // Every case starts from a freshly written file, because the ids in the table are only valid
    // for the untouched tree and the undo history has to be empty.
    for (const Case& c : cases) {
        TempDir dir;
        DocPtr doc = Open(TreeFile(dir));
        ASSERT_TRUE(doc) << c.what;
        ASSERT_EQ(kTree, EngineTree(doc.get()));
        // A refusal has to leave no trace: the tree in memory, the undo history and the saved file
        // must all be as before.
        if (!c.tree) {
            EXPECT_EQ(0, c.edit(doc.get())) << c.what;
            EXPECT_EQ(kTree, EngineTree(doc.get())) << c.what;
            EXPECT_EQ(0, FOLVANE_CanUndo(doc.get())) << c.what << ": a refused edit is no step";
            const std::string saved = Save(doc.get(), dir, "refused.pdf");
            EXPECT_EQ(kTree, MutoolTree(saved)) << c.what;
            EXPECT_TRUE(CountsHold(saved, c.rootCount)) << c.what;
            continue;
        }
        ASSERT_EQ(1, c.edit(doc.get())) << c.what;
        EXPECT_EQ(c.tree, EngineTree(doc.get())) << c.what;
        // The result is read three ways: the engine's own walk, mutool's listing of the saved
        // file, and the stored Count values. A wrong Count could go unnoticed in the titles and
        // nesting alone.
        std::string saved = Save(doc.get(), dir, "edited.pdf");
        EXPECT_EQ(c.tree, MutoolTree(saved)) << c.what;
        EXPECT_TRUE(CountsHold(saved, c.rootCount)) << c.what;

        ASSERT_TRUE(Step(FOLVANE_Undo, doc.get())) << c.what;
        // One undo has to empty the history, although an edit touches several objects: the item,
        // its neighbours, its parents and the root.
        EXPECT_EQ(0, FOLVANE_CanUndo(doc.get())) << c.what << ": one step";
        EXPECT_EQ(kTree, EngineTree(doc.get())) << c.what;
        saved = Save(doc.get(), dir, "undone.pdf");
        EXPECT_EQ(kTree, MutoolTree(saved)) << c.what;
        EXPECT_TRUE(CountsHold(saved, 6)) << c.what;

        ASSERT_TRUE(Step(FOLVANE_Redo, doc.get())) << c.what;
        EXPECT_EQ(c.tree, EngineTree(doc.get())) << c.what;
        saved = Save(doc.get(), dir, "redone.pdf");
        EXPECT_EQ(c.tree, MutoolTree(saved)) << c.what;
        EXPECT_TRUE(CountsHold(saved, c.rootCount)) << c.what;
    }
}

TEST(FolvaneOutlineApi, MovedItemsKeepTheirContent)
{
    TempDir dir;
    DocPtr doc = Open(TreeFile(dir));
    ASSERT_TRUE(doc);
    // C keeps its Dest (/XYZ with its left and top), B its JavaScript, A its title and style.
    const FOLVANE_OBJECT_ID_s b = Id(11), c = Id(13);
    // Puts C last under A, right after A3. The next call puts B first at the top level by naming
    // only A as its next sibling.
    FOLVANE_OUTLINE_FAMILY_s place = Place(7, 10, 0);
    ASSERT_EQ(1, FOLVANE_MoveOutlineItem(doc.get(), &c, &place));
    place = Place(0, 0, 7);
    ASSERT_EQ(1, FOLVANE_MoveOutlineItem(doc.get(), &b, &place));
    // Undo and redo act on the second move only, so the file saved below shows B's content after a
    // replayed move and C's after a plain one.
    ASSERT_TRUE(Step(FOLVANE_Undo, doc.get()));
    ASSERT_TRUE(Step(FOLVANE_Redo, doc.get()));
    const std::string saved = Save(doc.get(), dir, "moved.pdf");
    const fzdoctest::RunResult cObject = fzdoctest::Run({"qpdf", "--show-object=13", saved});
    EXPECT_NE(std::string::npos, cObject.output.find("/Dest [ 4 0 R /XYZ 10 150 0 ]")) << cObject.output;
    // C must not have gained an action entry: the move has to leave the original Dest in place and
    // not rewrite it as an action.
    EXPECT_EQ(std::string::npos, cObject.output.find("/A ")) << cObject.output;
    const fzdoctest::RunResult bObject = fzdoctest::Run({"qpdf", "--show-object=11", saved});
    EXPECT_NE(std::string::npos, bObject.output.find("/JS (app.alert\\(1\\))")) << bObject.output;
    EXPECT_EQ("B-(B1) A+(A1 A2 A3 C)", MutoolTree(saved));
    ActionPtr action(FOLVANE_GetOutlineItemAction(doc.get(), &c));
    FOLVANE_DESTINATION_s dest;
    ASSERT_EQ(1, FOLVANE_GetActionDestination(action.get(), &dest));
    // Page object 4 is the second entry in Kids, hence index 1; kind 1 is the /XYZ view.
    EXPECT_EQ(1, dest.pageIndex);
    EXPECT_EQ(1, dest.kind);
}

TEST(FolvaneOutlineApi, ActionUpdatesKeepWhatTheHandleCannotCarry)
{
    TempDir dir;
    DocPtr doc = Open(TreeFile(dir));
    ASSERT_TRUE(doc);
    const FOLVANE_OBJECT_ID_s b = Id(11), c = Id(13);
    // Saves the whole document on each call, to the same path, and searches qpdf's print of one
    // object. The checks therefore concern what reaches the file, not what the getters report.
    auto shows = [&](int32_t number, const std::string& text) {
        const std::string saved = Save(doc.get(), dir, "actions.pdf");
        return fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(number), saved}).output.find(text) !=
               std::string::npos;
    };
    // Handed back as the getter gave them: nothing is written.
    for (const FOLVANE_OBJECT_ID_s* id : {&b, &c}) {
        ActionPtr own(FOLVANE_GetOutlineItemAction(doc.get(), id));
        ASSERT_EQ(1, FOLVANE_UpdateOutlineItemAction(doc.get(), id, own.get()));
    }
    EXPECT_TRUE(shows(11, "/JS (app.alert\\(1\\))"));
    EXPECT_TRUE(shows(13, "/Dest [ 4 0 R /XYZ 10 150 0 ]"));

    // A new action replaces the JavaScript; its undo brings the JavaScript back.
    ActionPtr uri(FOLVANE_CreateAction(18));
    FOLVANE_SetActionUrl(uri.get(), "https://example.org/");
    ASSERT_EQ(1, FOLVANE_UpdateOutlineItemAction(doc.get(), &b, uri.get()));
    EXPECT_TRUE(shows(11, "/URI (https://example.org/)"));
    ASSERT_TRUE(Step(FOLVANE_Undo, doc.get()));
    EXPECT_TRUE(shows(11, "/JS (app.alert\\(1\\))"));
    ASSERT_TRUE(Step(FOLVANE_Redo, doc.get()));
    EXPECT_TRUE(shows(11, "/URI (https://example.org/)"));

    // A handle of kind 0 cannot reach an item.
    ActionPtr none(FOLVANE_GetOutlineItemAction(doc.get(), &b));
    ASSERT_TRUE(none);
    const FOLVANE_OBJECT_ID_s b1 = Id(12);
    // B1 has neither Dest nor A, so its handle is of kind 0. Such a handle is accepted from the
    // getter but refused by the update, as is a null one.
    ActionPtr empty(FOLVANE_GetOutlineItemAction(doc.get(), &b1));
    EXPECT_EQ(0, FOLVANE_GetActionType(empty.get()));
    EXPECT_EQ(0, FOLVANE_UpdateOutlineItemAction(doc.get(), &b, empty.get()));
    EXPECT_EQ(0, FOLVANE_UpdateOutlineItemAction(doc.get(), &b, nullptr));
}

TEST(FolvaneOutlineApi, TitleAndStyleUpdates)
{
    TempDir dir;
    DocPtr doc = Open(TreeFile(dir));
    ASSERT_TRUE(doc);
    const FOLVANE_OBJECT_ID_s a = Id(7);
    // A malformed byte, a UTF-8 surrogate and a value past U+10FFFF each become U+FFFD.
    ASSERT_EQ(1, FOLVANE_UpdateOutlineItemTitle(doc.get(), &a, "x\xFFy\xED\xA0\x80z\xF7\xBF\xBF\xBF"));
    // One replacement character stands for a whole bad sequence: one byte, then three, then four.
    // The letters between the escapes are not hex digits; a letter from a to f there would be read
    // as part of the escape before it.
    EXPECT_EQ("x\xEF\xBF\xBDy\xEF\xBF\xBDz\xEF\xBF\xBD", Title(doc.get(), a));
    const std::string saved = Save(doc.get(), dir, "titled.pdf");
    // The title is stored as UTF-16BE with a byte order mark: feff, then x, fffd, y, fffd, z, fffd
    // as two bytes each.
    EXPECT_NE(std::string::npos,
              fzdoctest::Run({"qpdf", "--show-object=7", saved}).output.find("/Title <feff0078fffd0079fffd007afffd>"));
    ASSERT_EQ(1, FOLVANE_UpdateOutlineItemTitle(doc.get(), &a, ""));
    EXPECT_EQ("x\xEF\xBF\xBDy\xEF\xBF\xBDz\xEF\xBF\xBD", Title(doc.get(), a)) << "an empty title changes nothing";
    // Two undos are needed and both must succeed: the update with the empty title returned 1 and
    // took a step of its own, although the title stayed the same.
    ASSERT_TRUE(Step(FOLVANE_Undo, doc.get()));
    ASSERT_TRUE(Step(FOLVANE_Undo, doc.get()));
    EXPECT_EQ("A", Title(doc.get(), a));

    // Bold is given as 2 to show that the field is not a plain truth value; italic is given as 1
    // and is kept.
    FOLVANE_OUTLINE_STYLE_s style{{1, 0, 0}, 0, 2, 1};
    ASSERT_EQ(1, FOLVANE_UpdateOutlineItemStyle(doc.get(), &a, &style));
    FOLVANE_OUTLINE_STYLE_s out;
    ASSERT_EQ(1, FOLVANE_GetOutlineItemStyle(doc.get(), &a, &out));
    EXPECT_EQ(0, out.bold) << "bold counts only as 1";
    EXPECT_EQ(1, out.italic);
    EXPECT_EQ(0, out.open);
    EXPECT_FLOAT_EQ(1.0f, out.color.r);
    ASSERT_TRUE(Step(FOLVANE_Undo, doc.get()));
    ASSERT_EQ(1, FOLVANE_GetOutlineItemStyle(doc.get(), &a, &out));
    // With the colour entry undone, the item reads as having the default colour again.
    EXPECT_EQ(1, out.open);
    EXPECT_EQ(0, out.italic);
}

TEST(FolvaneOutlineApi, FirstItemOnlyItemAndDeleteAll)
{
    TempDir dir;
    const std::string path = dir.File("bare.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, fzdoctest::MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                               "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"})));
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    // Starts with a non-zero id, so the check below proves that the getter writes 0 for a document
    // without an outline.
    FOLVANE_OBJECT_ID_s first{7, 7};
    EXPECT_EQ(1, FOLVANE_GetFirstOutlineItemId(doc.get(), &first));
    EXPECT_EQ(0, first.objNum);
    EXPECT_EQ(0, FOLVANE_HasOutlines(doc.get()));
    EXPECT_EQ(0, FOLVANE_DeleteAllOutlineItems(doc.get()));
    EXPECT_EQ(0, FOLVANE_CanUndo(doc.get()));

    ActionPtr none(FOLVANE_CreateAction(5)); // Hide: only its kind
    FOLVANE_OUTLINE_FAMILY_s place = Place(0, 0, 0);
    EXPECT_EQ(0, FOLVANE_AddOutlineItem(doc.get(), &place, nullptr, none.get(), nullptr));
    EXPECT_EQ(0, FOLVANE_AddOutlineItem(doc.get(), &place, "Only", nullptr, nullptr));
    // The two calls above are refused for a null title and a null action. This one writes the new
    // id into place.item, and the delete further down uses it after an undo and a redo, so the
    // redo has to bring the item back under the same number.
    ASSERT_EQ(1, FOLVANE_AddOutlineItem(doc.get(), &place, "Only", none.get(), nullptr));
    EXPECT_EQ(1, FOLVANE_HasOutlines(doc.get()));
    std::string saved = Save(doc.get(), dir, "one.pdf");
    EXPECT_EQ("Only", MutoolTree(saved));
    EXPECT_TRUE(CountsHold(saved, 1));
    ASSERT_TRUE(Step(FOLVANE_Undo, doc.get()));
    EXPECT_EQ(0, FOLVANE_HasOutlines(doc.get()));
    saved = Save(doc.get(), dir, "none.pdf");
    EXPECT_EQ("", MutoolTree(saved));
    EXPECT_TRUE(CountsHold(saved, 0));
    ASSERT_TRUE(Step(FOLVANE_Redo, doc.get()));

    // Deleting the only item leaves a root without First, Last and Count.
    ASSERT_EQ(1, FOLVANE_DeleteOutlineItem(doc.get(), &place.item));
    EXPECT_EQ(0, FOLVANE_HasOutlines(doc.get()));
    saved = Save(doc.get(), dir, "deleted.pdf");
    EXPECT_TRUE(CountsHold(saved, 0));
    EXPECT_EQ(0, FOLVANE_DeleteAllOutlineItems(doc.get()));

    // Delete-all of a full outline, and its undo.
    DocPtr tree = Open(TreeFile(dir));
    // However many items there are, the removal is one step, as the CanUndo check after a single
    // undo shows.
    ASSERT_EQ(1, FOLVANE_DeleteAllOutlineItems(tree.get()));
    EXPECT_EQ("", EngineTree(tree.get()));
    EXPECT_TRUE(CountsHold(Save(tree.get(), dir, "all.pdf"), 0));
    ASSERT_TRUE(Step(FOLVANE_Undo, tree.get()));
    EXPECT_EQ(0, FOLVANE_CanUndo(tree.get()));
    saved = Save(tree.get(), dir, "back.pdf");
    EXPECT_EQ(kTree, MutoolTree(saved));
    EXPECT_TRUE(CountsHold(saved, 6));
}

TEST(FolvaneOutlineApi, ExtractionFromTheContentsPages)
{
    TempDir dir;
    // A copy of the manual without its outline items.
    const std::string bare = dir.File("bare.pdf");
    {
        // The inner block closes this document before the saved copy is opened under the same
        // variable name.
        DocPtr doc = Open(fzdoctest::CorpusFile("dvipdfmx.pdf"));
        ASSERT_TRUE(doc);
        EXPECT_EQ(0, FOLVANE_ExtractOutlines(doc.get(), 5)) << "refused while the outline has items";
        ASSERT_EQ(1, FOLVANE_DeleteAllOutlineItems(doc.get()));
        ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), bare.c_str()));
    }
    // Read from the untouched corpus file, since the copy no longer has an outline to compare
    // with.
    const std::vector<MutoolItem> original = MutoolItems(fzdoctest::CorpusFile("dvipdfmx.pdf"));
    DocPtr doc = Open(bare);
    ASSERT_TRUE(doc);
    ASSERT_EQ(0, FOLVANE_HasOutlines(doc.get()));
    ASSERT_EQ(1, FOLVANE_ExtractOutlines(doc.get(), 5));
    const std::string saved = Save(doc.get(), dir, "extracted.pdf");
    const std::vector<MutoolItem> items = MutoolItems(saved);
    // The contents list every heading of the manual, so the flat list has the original's
    // titles and targets in the same order; the printed titles set logos in capitals (XETEX)
    // and print the hyphen as U+2010.
    auto letters = [](std::string text) {
        // U+2010 takes three bytes in UTF-8, hence the length of 3. The replacement does not
        // contain the searched text, so the loop ends.
        for (size_t at; (at = text.find("\xE2\x80\x90")) != std::string::npos;)
            text.replace(at, 3, "-");
        std::string out;
        // Spaces are dropped and letters lowered, so "XeTeX" and "XETEX" both become "xetex". The
        // cast matters because tolower is undefined for negative values, which the bytes of a
        // UTF-8 sequence can be in a signed char.
        for (char ch : text)
            if (ch != ' ')
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return out;
    };
    // Keeps the loop below from passing on an empty or nearly empty list.
    ASSERT_GT(items.size(), 10u);
    // A count, not a time: the loop below reads the original's item at each index.
    ASSERT_LE(items.size(), original.size());
    // A search backwards from position 0 can only match at the start, so this tests a prefix and
    // allows more text after it.
    EXPECT_EQ(0u, items[0].title.rfind("1 Getting Started", 0)) << items[0].title;
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(0, items[i].depth) << i;
        EXPECT_EQ(original[i].page, items[i].page) << items[i].title;
        EXPECT_EQ(letters(original[i].title), letters(items[i].title)) << items[i].title;
    }
    // The list is flat, so each item is visible and the root's Count equals the number of items.
    EXPECT_TRUE(CountsHold(saved, static_cast<int>(items.size())));
    // The whole extraction is one step, whatever the number of items it added, and a redo has to
    // restore the same Count.
    ASSERT_TRUE(Step(FOLVANE_Undo, doc.get()));
    EXPECT_EQ(0, FOLVANE_HasOutlines(doc.get()));
    EXPECT_EQ(0, FOLVANE_CanUndo(doc.get()));
    ASSERT_TRUE(Step(FOLVANE_Redo, doc.get()));
    EXPECT_TRUE(CountsHold(Save(doc.get(), dir, "again.pdf"), static_cast<int>(items.size())));
}
