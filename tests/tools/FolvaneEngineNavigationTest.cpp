// Outlines, links, attachments and images through the facade on real files, checked with
// qpdf and poppler.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "FacadeTestSupport.h"
#include "FolvaneEngine.h"

using namespace facadetest;

namespace {

// The titles of the top-level outline items, walking the family records.
std::vector<std::string> TopLevelTitles(FolvaneEngine& engine)
{
    std::vector<std::string> titles;
    FOLVANE_OBJECT_ID_s id{};
    // A failed call gives an empty list, and so does a document without outline items, where the
    // call succeeds but the id is not positive and the loop below never starts.
    if (!engine.GetFirstOutlineItemId(&id))
        return titles;
    std::set<int> seen;
    // Stops at the first id that is not positive, which marks the end of the chain. The set of
    // seen numbers also ends the walk if a next link leads back to an earlier item, which would
    // otherwise loop forever.
    while (id.objNum > 0 && seen.insert(id.objNum).second) {
        titles.push_back(engine.GetOutlineItemTitle(&id));
        FOLVANE_OUTLINE_FAMILY_s family{};
        // When the family cannot be read the walk ends early, and the titles collected so far are
        // still returned.
        if (!engine.GetOutlineItemFamily(&id, &family))
            break;
        id = family.next;
    }
    return titles;
}

// Builds an action of kind 18, the kind the link tests read back together with an address. The
// holder is returned by value, so the caller ends up owning the action, and Get() only lends it to
// the calls that use it.
ActionHolder UriAction(const char* url)
{
    ActionHolder action(FOLVANE_CreateAction(18));
    FOLVANE_SetActionUrl(action.Get(), url);
    return action;
}

// Describes a link by its rectangle in device space, with a border of width 1 and a blue colour.
// The id stays zero, since the real one is only known once AddLink returns it.
FOLVANE_LINK_INFO_s LinkAt(float x0, float y0, float x1, float y1)
{
    FOLVANE_LINK_INFO_s info{};
    info.rect = FOLVANE_DEVICE_RECT_F_s{x0, y0, x1, y1};
    info.border.width = 1;
    // Zeroing the struct left the dash entries at 0, so they are set to -1 one by one.
    for (float& dash : info.border.dash)
        dash = -1;
    info.color = FOLVANE_RGB_s{0, 0, 1};
    return info;
}

} // namespace

TEST(FolvaneEngineNavigation, OutlineWalkGivesTheTopLevelTitles)
{
    FolvaneEngine engine(true);
    ASSERT_EQ(engine.LoadFile(CorpusFile("dvipdfmx.pdf").c_str(), ""), 0);
    EXPECT_TRUE(engine.HasOutlines());
    // As `qpdf --json --json-key=outlines` lists them.
    EXPECT_EQ(TopLevelTitles(engine),
              (std::vector<std::string>{"1 Getting Started", "2 Auxiliary Files", "3 Graphics", "4 Specials",
                                        "5 Fonts and Encodings", "6 Encryption", "7 Compatibility",
                                        "A GNU Free Documentation License"}));
    // Walking the outline is pure reading and must not mark the document as changed.
    EXPECT_FALSE(engine.IsDocDirty());

    // A document without outline items still has a first id to ask for: none.
    TempDir dir;
    FolvaneEngine plain;
    const std::string path = dir.File("plain.pdf");
    ASSERT_TRUE(WriteFile(path, TwoPagePdf()));
    ASSERT_EQ(plain.LoadFile(path.c_str(), ""), 0);
    // Starts at 99 so that a value of 0 or less proves the call wrote the id; an untouched
    // variable would fail the check.
    FOLVANE_OBJECT_ID_s first{99, 0};
    EXPECT_TRUE(plain.GetFirstOutlineItemId(&first));
    EXPECT_LE(first.objNum, 0);
    EXPECT_FALSE(plain.HasOutlines());
    EXPECT_TRUE(TopLevelTitles(plain).empty());
}

TEST(FolvaneEngineNavigation, LinkListsMatchThePagesLinkAnnotations)
{
    FolvaneEngine engine(true);
    ASSERT_EQ(engine.LoadFile(CorpusFile("dvipdfmx.pdf").c_str(), ""), 0);
    // /Link entries of each page's /Annots, counted with qpdf --json=2.
    const std::pair<int, size_t> pages[] = {{0, 0}, {1, 32}, {2, 16}, {4, 5}, {46, 8}};
    for (const auto& page : pages) {
        const auto links = engine.GetLinkInfoList(page.first);
        EXPECT_EQ(links.size(), page.second) << "page " << page.first;
        std::set<int> ids;
        for (const FOLVANE_LINK_INFO_s& link : links) {
            // Collecting the object numbers in a set catches repeats: page 1 must give 32 links
            // and also 32 different numbers. The size of the list alone would accept the same link
            // listed twice.
            ids.insert(link.id.objNum);
            FOLVANE_LINK_INFO_s one{};
            // Looks the link up again by its own id, so the list and the single lookup have to
            // agree.
            EXPECT_TRUE(engine.GetLinkInfo(page.first, &link.id, &one));
            EXPECT_EQ(one.id.objNum, link.id.objNum);
        }
        EXPECT_EQ(ids.size(), page.second);
    }
    EXPECT_TRUE(engine.GetLinkInfoList(999).empty());
    // The list is a temporary that dies at the end of this statement, so the entry is copied out,
    // not referenced.
    const auto first = engine.GetLinkInfoList(1).front();
    EXPECT_TRUE(engine.GetLinkAction(1, &first.id));
    // The id belongs to page 1, and asking page 0 for it must find nothing: a link is looked up
    // within its page.
    EXPECT_FALSE(engine.GetLinkAction(0, &first.id));
    EXPECT_FALSE(engine.IsDocDirty());
}

// What a user adds comes back in a new facade over the saved file, which other readers accept;
// what the user then deletes is gone from the next save.
TEST(FolvaneEngineNavigation, AddedOutlineLinkAndAttachmentSurviveSaving)
{
    TempDir dir;
    const std::string attached = dir.File("notes.txt");
    ASSERT_TRUE(WriteFile(attached, "attached bytes\n"));
    const std::string saved = dir.File("saved.pdf");
    FOLVANE_OBJECT_ID_s attachmentId{};
    {
        // The inner block ends the facade's life before qpdf, pdfdetach and the second facade open
        // the saved file.
        FolvaneEngine engine(true);
        ASSERT_EQ(engine.LoadFile(CorpusFile("dvipdfmx.pdf").c_str(), ""), 0);
        // One action serves both the outline item and the link, so adding the first must leave it
        // usable for the second. The holder keeps it alive for the whole block.
        ActionHolder toSite = UriAction("https://example.org/manual");
        // Left zeroed, the family names no neighbour for the new item, which then lands last on
        // the top level, as the reopened file shows. The call fills in place.item with the new id.
        FOLVANE_OUTLINE_FAMILY_s place{};
        ASSERT_TRUE(engine.AddOutlineItem(&place, "Added Chapter", toSite.Get(), nullptr));
        EXPECT_GT(place.item.objNum, 0);
        EXPECT_EQ(engine.GetOutlineItemTitle(&place.item), "Added Chapter");
        ActionHolder back = engine.GetOutlineItemAction(&place.item);
        ASSERT_TRUE(back);
        EXPECT_EQ(FOLVANE_GetActionType(back.Get()), 18);

        const FOLVANE_LINK_INFO_s info = LinkAt(50, 50, 200, 80);
        const FOLVANE_OBJECT_ID_s link = engine.AddLink(0, &info, toSite.Get());
        EXPECT_GT(link.objNum, 0);
        // Page 0 had no links of its own, as the link list test shows, so the only entry is the
        // one just added.
        EXPECT_EQ(engine.GetLinkInfoList(0).size(), 1u);

        ASSERT_TRUE(engine.AddAttachment(attached, "notes.txt", "Reader notes", &attachmentId));
        EXPECT_EQ(engine.GetAttachmentName(&attachmentId), "notes.txt");
        EXPECT_EQ(engine.GetAttachmentDescription(&attachmentId), "Reader notes");
        ASSERT_EQ(engine.SaveAs(saved.c_str()), 0);
    }
    EXPECT_TRUE(QpdfChecks(saved));
    std::string listing;
    EXPECT_EQ(RunProgram({"pdfdetach", "-list", saved}, &listing), 0);
    EXPECT_NE(listing.find("notes.txt"), std::string::npos) << listing;

    const std::string again = dir.File("again.pdf");
    {
        FolvaneEngine engine(true);
        ASSERT_EQ(engine.LoadFile(saved.c_str(), ""), 0);
        const auto titles = TopLevelTitles(engine);
        // The eight titles of the manual and the added one.
        ASSERT_EQ(titles.size(), 9u);
        EXPECT_EQ(titles.back(), "Added Chapter");
        const auto links = engine.GetLinkInfoList(0);
        ASSERT_EQ(links.size(), 1u);
        FolvaneEngine::LinkAction action;
        ASSERT_TRUE(engine.ReadLinkAction(0, links[0].id, &action));
        EXPECT_EQ(action.url, "https://example.org/manual");

        // The manual's own two files (dvipdfmx.tex, fdl-1.3.txt) and ours.
        const auto attachments = engine.GetAttachmentInfoList();
        ASSERT_EQ(attachments.size(), 3u);
        const FOLVANE_ATTACHMENT_INFO_s* notes = nullptr;
        // Searches by name, so the test does not depend on the order of the attachments. The
        // pointer found refers into the local list, which has to stay alive as long as notes is
        // used.
        for (const FOLVANE_ATTACHMENT_INFO_s& a : attachments)
            if (engine.GetAttachmentName(&a.id) == "notes.txt")
                notes = &a;
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(engine.GetAttachmentDescription(&notes->id), "Reader notes");
        char bytes[64] = {};
        // The file holds 15 bytes including the line break. They come without a promise of a
        // closing zero, so the string is built from the returned size.
        const unsigned int size = engine.GetAttachmentData(&notes->id, bytes, sizeof bytes);
        ASSERT_EQ(size, 15u);
        EXPECT_EQ(std::string(bytes, size), "attached bytes\n");
        // A buffer too small only learns the size.
        char small[4] = {'x', 'x', 'x', 'x'};
        EXPECT_EQ(engine.GetAttachmentData(&notes->id, small, sizeof small), 15u);
        EXPECT_EQ(std::string(small, 4), "xxxx");

        // The id is read from the local list, which still holds three entries; only a new call to
        // GetAttachmentInfoList shows the two that are left.
        ASSERT_TRUE(engine.DeleteAttachment(&notes->id));
        EXPECT_EQ(engine.GetAttachmentInfoList().size(), 2u);
        ASSERT_EQ(engine.SaveAs(again.c_str()), 0);
    }
    EXPECT_TRUE(QpdfChecks(again));
    // The same string takes the new output. It held notes.txt from the first listing, so the check
    // below relies on it being replaced, not appended to.
    EXPECT_EQ(RunProgram({"pdfdetach", "-list", again}, &listing), 0);
    EXPECT_EQ(listing.find("notes.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("fdl-1.3.txt"), std::string::npos) << listing;
}

TEST(FolvaneEngineNavigation, AddedImageIsSavedWhereItWasPut)
{
    TempDir dir;
    const std::string path = dir.File("two.pdf");
    ASSERT_TRUE(WriteFile(path, TwoPagePdf()));
    const std::string saved = dir.File("image.pdf");
    {
        FolvaneEngine engine(true);
        ASSERT_EQ(engine.LoadFile(path.c_str(), ""), 0);
        EXPECT_EQ(engine.GetImageCount(0), 0);
        const FOLVANE_DEVICE_RECT_F_s rect{100, 150, 300, 250};
        // The returned id is what the later calls take, and it is separate from the index: index 0
        // has to lead to this id.
        const unsigned int id =
            engine.AddImageFromFile(0, std::string(TAVRIN_TEST_DATA) + "/images/corpus-figure.png", &rect);
        ASSERT_GT(id, 0u);
        EXPECT_TRUE(engine.IsDocDirty());
        EXPECT_EQ(engine.GetImageCount(0), 1);
        EXPECT_EQ(engine.GetImageIdByIndex(0, 0), id);
        const FOLVANE_DEVICE_RECT_F_s got = engine.GetImageRect(0, &id);
        // Half a unit of tolerance allows for rounding on the way from device space to the page
        // and back.
        EXPECT_NEAR(got.x0, 100, 0.5);
        EXPECT_NEAR(got.y0, 150, 0.5);
        EXPECT_NEAR(got.x1, 300, 0.5);
        EXPECT_NEAR(got.y1, 250, 0.5);
        EXPECT_EQ(engine.GetImageOpacity(0, &id), 1.0f);
        EXPECT_GT(engine.GetImagePixelSize(0, &id).width, 0);
        EXPECT_GT(engine.GetImageObjectId(0, &id).objNum, 0);
        // The middle of the rectangle, which spans 100 to 300 across and 150 to 250 down.
        FOLVANE_POINT_s inside{200, 200};
        EXPECT_EQ(engine.GetImageIdAtPos(0, &inside), id);
        EXPECT_TRUE(engine.GetImageBitmap(0, &id));
        EXPECT_FALSE(engine.GetImageRenderedBitmap(0, &id));
        // A missing image: the defaults, not a failure of the caller.
        const unsigned int none = 99;
        EXPECT_EQ(engine.GetImageOpacity(0, &none), 1.0f);
        EXPECT_FALSE(engine.ReplaceImageFromFile(0, &none, "/nonexistent.png"));
        ASSERT_EQ(engine.SaveAs(saved.c_str()), 0);
    }
    EXPECT_TRUE(QpdfChecks(saved));
    std::string listing;
    // Poppler counts pages from 1, so this lists the images of page index 0.
    ASSERT_EQ(RunProgram({"pdfimages", "-list", "-f", "1", "-l", "1", saved}, &listing), 0);
    // The header, the rule and one image.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 3) << listing;

    FolvaneEngine reopened;
    ASSERT_EQ(reopened.LoadFile(saved.c_str(), ""), 0);
    ASSERT_EQ(reopened.GetImageCount(0), 1);
    // The id is asked for afresh, as one given out by the earlier facade need not hold in this
    // one.
    const unsigned int id = reopened.GetImageIdByIndex(0, 0);
    EXPECT_NEAR(reopened.GetImageRect(0, &id).x0, 100, 0.5);
    // The pdfimages listing covered the first page only; this shows that the second did not
    // receive the image as well.
    EXPECT_EQ(reopened.GetImageCount(1), 0);
}
