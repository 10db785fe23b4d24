/*
 * Reads link actions, page text and action strings out of one shared links.pdf, by way of the
 * facade and of the plain document functions. LinkAt goes from a device point to a page element
 * and hands that element's id to ReadLinkAction, so hit testing and action reading are checked
 * together. The last test leaves the facade out: it holds the raw document and action handles
 * itself, and must destroy its actions before it closes the document. Wrong pages, unknown ids and
 * a facade without a document have to give false or an empty result.
 */
#include <gtest/gtest.h>

#include "FacadeTestSupport.h"
#include "FolvaneActionApi.h"
#include "FolvaneDocumentApi.h"
#include "FolvaneEngine.h"
#include "FolvaneLinkApi.h"

using namespace facadetest;

namespace {

const std::string kLinksPdf = TAVRIN_TEST_DATA "/links.pdf";

// The element and the action of the link at a device point of page 0.
bool LinkAt(FolvaneEngine& engine, float x, float y, FolvaneEngine::LinkAction* action)
{
    // Only an element of kind 5 goes on to ReadLinkAction. Over anything else the answer is false
    // and the action passed in is left untouched.
    FOLVANE_PAGE_ELEMENT_s element{};
    if (!engine.GetPageElementAtPos(0, FOLVANE_POINT_s{x, y}, &element) || element.kind != 5)
        return false;
    return engine.ReadLinkAction(0, element.objectId, action);
}

} // namespace

TEST(FolvaneEngineLinksTest, LinkActionsComeWhole)
{
    FolvaneEngine engine(true);
    ASSERT_EQ(engine.LoadFile(kLinksPdf.c_str(), nullptr), 0);
    struct Case {
        int link;
        int kind;
        int page; // of the destination, -1 for none
        const char* url;
        const char* named;
    } cases[] = {
        {0, 1, 2, "", ""},
        // A named destination comes resolved to its page.
        {1, 1, 1, "", ""},
        {2, 18, -1, "https://example.invalid/docs?q=1", ""},
        {3, 18, -1, "file:///etc/passwd", ""},
        {4, 7, -1, "", ""},
        {5, 8, -1, "", ""},
        {6, 18, -1, "javascript:alert(1)", ""},
        {7, 10, -1, "", "NextPage"},
    };
    for (const Case& c : cases) {
        FolvaneEngine::LinkAction action;
        // The links lie one below the other, 50 units apart: link 0 is hit at y = 77, link 7 at 77
        // + 50 * 7 = 427.
        ASSERT_TRUE(LinkAt(engine, 150.0f, 77.0f + 50.0f * c.link, &action)) << c.link;
        EXPECT_EQ(action.kind, c.kind) << c.link;
        // The page index is read only when hasDestination is set, and -1 takes its place
        // otherwise, which is what the table holds for links that lead to no page.
        EXPECT_EQ(action.hasDestination ? action.destination.pageIndex : -1, c.page) << c.link;
        EXPECT_EQ(action.url, c.url) << c.link;
        EXPECT_EQ(action.namedAction, c.named) << c.link;
    }
    // Beside the links, and with an id no link of the page has.
    FolvaneEngine::LinkAction none;
    EXPECT_FALSE(LinkAt(engine, 400.0f, 77.0f, &none));
    EXPECT_FALSE(engine.ReadLinkAction(0, FOLVANE_OBJECT_ID_s{9999, 0}, &none));
    // Ids follow the order of the links (12 is link 2 and 17 is link 7 elsewhere in these tests),
    // so 10 fits link 0 of page 0. Asked for on page 1, or on page 7, it must not be found.
    EXPECT_FALSE(engine.ReadLinkAction(1, FOLVANE_OBJECT_ID_s{10, 0}, &none));
    EXPECT_FALSE(engine.ReadLinkAction(7, FOLVANE_OBJECT_ID_s{10, 0}, &none));
    // On a page not loaded (the temporary page path), the same answer.
    FolvaneEngine fresh(true);
    ASSERT_EQ(fresh.LoadFile(kLinksPdf.c_str(), nullptr), 0);
    FolvaneEngine::LinkAction first;
    ASSERT_TRUE(fresh.ReadLinkAction(0, FOLVANE_OBJECT_ID_s{12, 0}, &first));
    EXPECT_EQ(first.url, "https://example.invalid/docs?q=1");
}

TEST(FolvaneEngineLinksTest, PageTextComesAsLinesOfGlyphs)
{
    FolvaneEngine engine(true);
    ASSERT_EQ(engine.LoadFile(kLinksPdf.c_str(), nullptr), 0);
    const auto lines = engine.GetPageText(2);
    ASSERT_EQ(lines.size(), 1u);
    std::string text;
    // Taking the first code of a glyph as a char is enough because the expected text is plain
    // ASCII.
    for (const FOLVANE_PAGE_TEXT_GLYPH_s& glyph : lines[0])
        text += static_cast<char>(glyph.unicode[0]);
    EXPECT_EQ(text.find("Page three"), 0u) << text;
    // Device space: y grows down from the top of the page (the line sits at 700 from its foot).
    EXPECT_GT(lines[0][0].rect.y0, 60.0f);
    EXPECT_LT(lines[0][0].rect.y1, 100.0f);
    EXPECT_TRUE(engine.GetPageText(99).empty());
    // A facade that never loaded a document answers like one asked for a page out of range: no
    // lines and no action.
    FolvaneEngine empty;
    EXPECT_TRUE(empty.GetPageText(0).empty());
    FolvaneEngine::LinkAction action;
    EXPECT_FALSE(empty.ReadLinkAction(0, FOLVANE_OBJECT_ID_s{10, 0}, &action));
}

TEST(FolvaneEngineLinksTest, ActionTextsAreSizeThenFill)
{
    int32_t status = -1;
    folvane_document doc = FOLVANE_LoadFile(kLinksPdf.c_str(), nullptr, &status);
    ASSERT_TRUE(doc);
    const FOLVANE_OBJECT_ID_s https{12, 0};
    EXPECT_EQ(FOLVANE_GetLinkAction(nullptr, 0, &https), nullptr);
    EXPECT_EQ(FOLVANE_GetLinkAction(doc, 0, nullptr), nullptr);
    EXPECT_EQ(FOLVANE_GetLinkAction(doc, -1, &https), nullptr);
    folvane_action action = FOLVANE_GetLinkAction(doc, 0, &https);
    ASSERT_TRUE(action);
    const std::string url = "https://example.invalid/docs?q=1";
    const auto length = static_cast<uint32_t>(url.size());
    // A null buffer of size 0 asks for the length alone, 32 bytes for this address.
    EXPECT_EQ(FOLVANE_GetActionUrl(action, nullptr, 0), length);
    // One byte short: nothing written, the same length.
    std::string shortBuffer(length - 1, '#');
    EXPECT_EQ(FOLVANE_GetActionUrl(action, &shortBuffer[0], length - 1), length);
    EXPECT_EQ(shortBuffer, std::string(length - 1, '#'));
    // Exactly the length: filled, no terminating zero after it.
    std::string exact(length + 1, '#');
    EXPECT_EQ(FOLVANE_GetActionUrl(action, &exact[0], length), length);
    EXPECT_EQ(exact, url + "#");
    EXPECT_EQ(FOLVANE_GetNamedAction(action, nullptr, 0), 0u);
    EXPECT_EQ(FOLVANE_GetActionUrl(nullptr, &exact[0], length), 0u);
    FOLVANE_DestroyAction(action);

    const FOLVANE_OBJECT_ID_s nextPage{17, 0};
    folvane_action named = FOLVANE_GetLinkAction(doc, 0, &nextPage);
    ASSERT_TRUE(named);
    // NextPage fills the 8 bytes exactly and leaves no room for a zero, so the string below is
    // built with an explicit length.
    char name[8] = {};
    EXPECT_EQ(FOLVANE_GetNamedAction(named, name, sizeof name), 8u);
    EXPECT_EQ(std::string(name, 8), "NextPage");
    EXPECT_EQ(FOLVANE_GetActionUrl(named, nullptr, 0), 0u);
    FOLVANE_DestroyAction(named);
    FOLVANE_CloseDoc(doc);
}
