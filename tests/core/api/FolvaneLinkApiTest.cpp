// Link functions of the engine interface: the links of TeX output read against qpdf and poppler,
// the record rules on a page of hand-written links, and edits of a page that is never loaded,
// each undone and redone, read back from the saved file.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../TestFiles.h"
#include "FolvaneApiTestSupport.h"
#include "api/FolvaneActionApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneLinkApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "undo/PdfUndoRedoManager.h"

using fzdoctest::TempDir;

using apitest::DocPtr;
using apitest::ActionPtr;
using apitest::UndoCount;
using apitest::RedoCount;
using apitest::Undo;
using apitest::Redo;

namespace {

DocPtr Open(const std::string& path)
{
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
    if (doc)
        FOLVANE_InitPageList(doc.get());
    return doc;
}

// One link as tests/scripts/link-targets.py prints it from qpdf's and poppler's reading.
struct Link {
    int page = -1;
    int number = 0;
    float rect[4] = {0, 0, 0, 0};
    std::string target;
};

std::vector<Link> ReadLinks(const std::string& pdf)
{
    const fzdoctest::RunResult r =
        fzdoctest::Run({"python3", std::string(TAVRIN_TEST_DATA) + "/../scripts/link-targets.py", pdf});
    EXPECT_EQ(0, r.status) << r.output;
    std::vector<Link> links;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Link link;
        fields >> link.page >> link.number >> link.rect[0] >> link.rect[1] >> link.rect[2] >> link.rect[3];
        std::getline(fields >> std::ws, link.target);
        links.push_back(link);
    }
    return links;
}

// The link's target in the script's words, from the engine's action handle.
std::string TargetOf(folvane_document doc, int page, const FOLVANE_OBJECT_ID_s& id)
{
    ActionPtr action(FOLVANE_GetLinkAction(doc, page, &id));
    if (!action)
        return "<no handle>";
    const int32_t type = FOLVANE_GetActionType(action.get());
    if (type == 0)
        return "none";
    if (type == 1) {
        FOLVANE_DESTINATION_s dest;
        if (!FOLVANE_GetActionDestination(action.get(), &dest))
            return "goto -1";
        return "goto " + std::to_string(dest.pageIndex);
    }
    if (type == 18) {
        std::string url(FOLVANE_GetActionUrl(action.get(), nullptr, 0), '\0');
        FOLVANE_GetActionUrl(action.get(), &url[0], static_cast<uint32_t>(url.size()));
        return "uri " + url;
    }
    return "type " + std::to_string(type);
}

std::vector<FOLVANE_LINK_INFO_s> InfoList(folvane_document doc, int page)
{
    const int32_t n = FOLVANE_GetLinkInfoList(doc, page, nullptr, 0);
    std::vector<FOLVANE_LINK_INFO_s> infos(static_cast<size_t>(n));
    if (n > 0)
        EXPECT_EQ(n, FOLVANE_GetLinkInfoList(doc, page, infos.data(), static_cast<uint32_t>(n)));
    return infos;
}

bool AnyPageLoaded(folvane_document doc)
{
    for (int i = 0; i < FOLVANE_GetPageCount(doc); ++i) {
        if (FOLVANE_IsPageLoaded(doc, i))
            return true;
    }
    return false;
}

// Page 0 (200 x 300) holds one link of each way of pointing somewhere, and a note that is no
// link; page 1 has no links.
std::string WriteLinkPage(TempDir& dir)
{
    const std::string path = dir.File("links.pdf");
    fzdoctest::WriteFile(
        path, fzdoctest::MakePdf({
                  "<< /Type /Catalog /Pages 2 0 R >>",
                  "<< /Type /Pages /Kids [3 0 R 11 0 R] /Count 2 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R "
                  "10 0 R] >>",
                  "<< /Type /Annot /Subtype /Link /Rect [10 10 50 30] /C [0 0 1] /Border [0 0 2 [3 2]] "
                  "/Dest [11 0 R /XYZ 10 250 0] >>",
                  "<< /Type /Annot /Subtype /Link /Rect [60 10 90 30] /A << /S /URI /URI (http://example.com/a) >> >>",
                  "<< /Type /Annot /Subtype /Link /Rect [10 40 50 60] /AA << /D << /S /URI /URI (http://d.example) >> "
                  "/U << /S /URI /URI (http://u.example) >> >> >>",
                  "<< /Type /Annot /Subtype /Link /Rect [60 40 90 60] /AA << /D << /S /Named /N /NextPage >> >> >>",
                  "<< /Type /Annot /Subtype /Link /Rect [10 70 50 90] >>",
                  "<< /Type /Annot /Subtype /Link /Rect [60 70 90 90] /A << /S /JavaScript /JS (app.alert\\(1\\)) >> >>",
                  "<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] /Contents (no link) >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>",
              }));
    return path;
}

} // namespace

// Every Link annotation of three TeX-made files, page by page: count, rectangle in device
// space and target as qpdf and pdfinfo -dests give them; no page is loaded to read them. The
// page lists its links by object number.
TEST(FolvaneLinkApi, CorpusLinksMatchQpdfAndPoppler)
{
    for (const char* name : {"dvipdfmx.pdf", "byrne-latex.pdf", "luaharfbuzz.pdf"}) {
        SCOPED_TRACE(name);
        const std::string path = fzdoctest::CorpusFile(name);
        const std::vector<Link> expected = ReadLinks(path);
        ASSERT_FALSE(expected.empty());
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        size_t seen = 0;
        for (int page = 0; page < FOLVANE_GetPageCount(doc.get()); ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            std::vector<Link> wanted;
            for (const Link& link : expected) {
                if (link.page == page)
                    wanted.push_back(link);
            }
            std::sort(wanted.begin(), wanted.end(), [](const Link& a, const Link& b) { return a.number < b.number; });
            const std::vector<FOLVANE_LINK_INFO_s> infos = InfoList(doc.get(), page);
            EXPECT_EQ(static_cast<int32_t>(infos.size()), FOLVANE_GetLinkCount(doc.get(), page));
            ASSERT_EQ(wanted.size(), infos.size());
            for (size_t i = 0; i < infos.size(); ++i) {
                const FOLVANE_LINK_INFO_s& info = infos[i];
                const Link& want = wanted[i];
                SCOPED_TRACE("link " + std::to_string(info.id.objNum));
                EXPECT_EQ(want.number, info.id.objNum);
                const float got[4] = {info.rect.x0, info.rect.y0, info.rect.x1, info.rect.y1};
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(want.rect[k], got[k], 0.01f) << k;
                EXPECT_EQ(want.target, TargetOf(doc.get(), page, info.id));
            }
            seen += infos.size();
        }
        EXPECT_EQ(expected.size(), seen);
        EXPECT_FALSE(AnyPageLoaded(doc.get()));
    }
}

TEST(FolvaneLinkApi, RecordsAndActionsOfEachKindOfLink)
{
    TempDir dir;
    DocPtr doc = Open(WriteLinkPage(dir));
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    // A Link annotation that leads nowhere is no link of the page.
    ASSERT_EQ(5, FOLVANE_GetLinkCount(d, 0));
    EXPECT_EQ(0, FOLVANE_GetLinkCount(d, 1));
    EXPECT_EQ(0, FOLVANE_GetLinkCount(d, 2));

    // Size-then-fill: one entry short writes nothing at all, not even the first.
    FOLVANE_LINK_INFO_s infos[5];
    FOLVANE_LINK_INFO_s pristine[5];
    std::memset(infos, 0x5A, sizeof infos);
    std::memset(pristine, 0x5A, sizeof pristine);
    EXPECT_EQ(5, FOLVANE_GetLinkInfoList(d, 0, infos, 4));
    EXPECT_EQ(0, std::memcmp(infos, pristine, sizeof infos));
    EXPECT_EQ(0, FOLVANE_GetLinkInfoList(d, 1, infos, 5));
    EXPECT_EQ(0, std::memcmp(infos, pristine, sizeof infos));
    ASSERT_EQ(5, FOLVANE_GetLinkInfoList(d, 0, infos, 5));

    // The first link: Dest to page 1, blue, a dash; device space has y down from the top.
    EXPECT_EQ(4, infos[0].id.objNum);
    EXPECT_EQ(3, infos[0].pageId.objNum);
    EXPECT_FLOAT_EQ(10, infos[0].rect.x0);
    EXPECT_FLOAT_EQ(270, infos[0].rect.y0);
    EXPECT_FLOAT_EQ(50, infos[0].rect.x1);
    EXPECT_FLOAT_EQ(290, infos[0].rect.y1);
    EXPECT_FLOAT_EQ(1, infos[0].color.b);
    EXPECT_FLOAT_EQ(3, infos[0].border.dash[0]);
    EXPECT_FLOAT_EQ(2, infos[0].border.dash[1]);
    EXPECT_FLOAT_EQ(-1, infos[0].border.dash[2]);
    // No C reads black, no dash array ten empty slots.
    EXPECT_EQ(0, infos[1].color.r + infos[1].color.g + infos[1].color.b);
    for (float dash : infos[1].border.dash)
        EXPECT_FLOAT_EQ(-1.0f, dash);

    struct Case {
        int32_t number;
        std::string target;
    };
    const Case cases[] = {
        {4, "goto 1"},                  // Dest only
        {5, "uri http://example.com/a"}, // A
        {6, "uri http://u.example"},    // AA: U before D
        {7, "type 10"},                 // AA with D only
        {9, "type 7"},                  // a script: the kind only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(c.target, TargetOf(d, 0, FOLVANE_OBJECT_ID_s{c.number, 0}));
        // A null out record tests existence; the generation is not compared.
        const FOLVANE_OBJECT_ID_s otherGeneration{c.number, 7};
        EXPECT_EQ(1, FOLVANE_GetLinkInfo(d, 0, &otherGeneration, nullptr));
        FOLVANE_LINK_INFO_s one;
        ASSERT_EQ(1, FOLVANE_GetLinkInfo(d, 0, &otherGeneration, &one));
        EXPECT_EQ(c.number, one.id.objNum);
        EXPECT_EQ(0, one.id.genNum);
    }
    // The link to nowhere, the note, the page and ids without a number are no links of page 0.
    for (const FOLVANE_OBJECT_ID_s& id : {FOLVANE_OBJECT_ID_s{8, 0}, FOLVANE_OBJECT_ID_s{10, 0}, FOLVANE_OBJECT_ID_s{3, 0}, FOLVANE_OBJECT_ID_s{0, 0},
                                          FOLVANE_OBJECT_ID_s{-4, 0}}) {
        EXPECT_EQ(0, FOLVANE_GetLinkInfo(d, 0, &id, nullptr)) << id.objNum;
        EXPECT_EQ(nullptr, FOLVANE_GetLinkAction(d, 0, &id)) << id.objNum;
        EXPECT_EQ(0, FOLVANE_DeleteLink(d, 0, &id)) << id.objNum;
    }
    const FOLVANE_OBJECT_ID_s first{4, 0};
    EXPECT_EQ(0, FOLVANE_GetLinkInfo(d, 1, &first, nullptr));
    EXPECT_FALSE(AnyPageLoaded(d));
    EXPECT_EQ(0u, UndoCount(d));
}

// Add, update and delete on a page that is never loaded, each undone and redone; the saved
// file shows each state to qpdf, the page stays unloaded and the steps do what they say.
TEST(FolvaneLinkApi, EditsOfAPageNeverLoadedUndoAndRedo)
{
    TempDir dir;
    DocPtr doc = Open(WriteLinkPage(dir));
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    int saves = 0;
    // The links of page 1 in the saved file, as "x0 y0 x1 y1 target".
    auto savedPage1 = [&]() {
        const std::string path = dir.File("saved-" + std::to_string(++saves) + ".pdf");
        EXPECT_EQ(0, FOLVANE_SaveDoc(d, path.c_str()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(path));
        std::vector<std::string> out;
        for (const Link& link : ReadLinks(path)) {
            if (link.page != 1)
                continue;
            char text[96];
            std::snprintf(text, sizeof text, "%.0f %.0f %.0f %.0f ", link.rect[0], link.rect[1], link.rect[2],
                          link.rect[3]);
            out.push_back(text + link.target);
        }
        return out;
    };
    using Lines = std::vector<std::string>;

    ActionPtr toFirst(FOLVANE_CreateAction(1));
    FOLVANE_DESTINATION_s dest = {};
    dest.pageIndex = 0;
    dest.kind = 2; // Fit
    ASSERT_EQ(1, FOLVANE_SetActionDestination(toFirst.get(), &dest));
    FOLVANE_LINK_INFO_s info = {};
    info.rect = FOLVANE_DEVICE_RECT_F_s{20, 30, 120, 50};
    info.border.width = 1;
    for (float& dash : info.border.dash)
        dash = -1;
    info.color = FOLVANE_RGB_s{1, 0, 0};

    // Refusals first: nothing is added and nothing recorded.
    EXPECT_EQ(0, FOLVANE_AddLink(d, 1, &info, nullptr, nullptr));
    EXPECT_EQ(0, FOLVANE_AddLink(d, 1, nullptr, toFirst.get(), nullptr));
    EXPECT_EQ(0, FOLVANE_AddLink(d, 5, &info, toFirst.get(), nullptr));
    EXPECT_EQ(0u, UndoCount(d));

    FOLVANE_OBJECT_ID_s id = {};
    ASSERT_EQ(1, FOLVANE_AddLink(d, 1, &info, toFirst.get(), &id));
    ASSERT_GT(id.objNum, 0);
    EXPECT_EQ(1u, UndoCount(d));
    EXPECT_FALSE(AnyPageLoaded(d));
    const Lines added = {"20 30 120 50 goto 0"};
    EXPECT_EQ(added, savedPage1());

    Undo(d);
    EXPECT_EQ(Lines{}, savedPage1());
    EXPECT_EQ(0, FOLVANE_GetLinkInfo(d, 1, &id, nullptr));
    Redo(d);
    EXPECT_EQ(added, savedPage1());
    EXPECT_EQ(1, FOLVANE_GetLinkInfo(d, 1, &id, nullptr));

    // Only an action: the rectangle stays.
    ActionPtr web(FOLVANE_CreateAction(18));
    ASSERT_EQ(1, FOLVANE_SetActionUrl(web.get(), "https://example.org/x"));
    ASSERT_EQ(1, FOLVANE_UpdateLink(d, 1, &id, nullptr, web.get()));
    const Lines retargeted = {"20 30 120 50 uri https://example.org/x"};
    EXPECT_EQ(retargeted, savedPage1());
    // Only an info: the action stays.
    FOLVANE_LINK_INFO_s moved = info;
    moved.rect = FOLVANE_DEVICE_RECT_F_s{40, 100, 90, 140};
    ASSERT_EQ(1, FOLVANE_UpdateLink(d, 1, &id, &moved, nullptr));
    const Lines movedLines = {"40 100 90 140 uri https://example.org/x"};
    EXPECT_EQ(movedLines, savedPage1());
    Undo(d);
    EXPECT_EQ(retargeted, savedPage1());
    Undo(d);
    EXPECT_EQ(added, savedPage1());
    Redo(d);
    Redo(d);
    EXPECT_EQ(movedLines, savedPage1());

    ASSERT_EQ(1, FOLVANE_DeleteLink(d, 1, &id));
    EXPECT_EQ(0, FOLVANE_DeleteLink(d, 1, &id)) << "gone already";
    EXPECT_EQ(Lines{}, savedPage1());
    Undo(d);
    EXPECT_EQ(movedLines, savedPage1());
    Redo(d);
    EXPECT_EQ(Lines{}, savedPage1());
    EXPECT_FALSE(AnyPageLoaded(d));
    EXPECT_EQ(0u, RedoCount(d));
    EXPECT_EQ(4u, UndoCount(d));
}

// A rectangle change with the handle the link itself gave leaves a script the record cannot
// carry as it was written.
TEST(FolvaneLinkApi, UpdateWithTheLinksOwnActionKeepsAScript)
{
    TempDir dir;
    DocPtr doc = Open(WriteLinkPage(dir));
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    const FOLVANE_OBJECT_ID_s script{9, 0};
    ActionPtr own(FOLVANE_GetLinkAction(d, 0, &script));
    ASSERT_TRUE(own);
    FOLVANE_LINK_INFO_s info;
    ASSERT_EQ(1, FOLVANE_GetLinkInfo(d, 0, &script, &info));
    info.rect.x0 -= 5;
    ASSERT_EQ(1, FOLVANE_UpdateLink(d, 0, &script, &info, own.get()));
    const std::string path = dir.File("script.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, path.c_str()));
    const std::string shown = fzdoctest::Run({"qpdf", "--show-object=9", "--", path}).output;
    EXPECT_NE(std::string::npos, shown.find("app.alert")) << shown;
    EXPECT_NE(std::string::npos, shown.find("/Rect [ 55 ")) << shown;
}

// Every link of a page goes in one step: one undo brings them all back, and the step before
// it stays in the history.
TEST(FolvaneLinkApi, DeleteAllLinksIsOneStep)
{
    TempDir dir;
    DocPtr doc = Open(WriteLinkPage(dir));
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    EXPECT_EQ(0, FOLVANE_DeleteLinksInPage(d, 1));
    EXPECT_EQ(0u, UndoCount(d));

    // An earlier, unrelated step: a link on the other page.
    ActionPtr none(FOLVANE_CreateAction(18));
    FOLVANE_LINK_INFO_s info = {};
    info.rect = FOLVANE_DEVICE_RECT_F_s{10, 10, 30, 30};
    for (float& dash : info.border.dash)
        dash = -1;
    FOLVANE_OBJECT_ID_s other = {};
    ASSERT_EQ(1, FOLVANE_AddLink(d, 1, &info, none.get(), &other));

    TempDir pristine;
    const std::vector<Link> before = ReadLinks(WriteLinkPage(pristine));
    ASSERT_EQ(6u, before.size());
    EXPECT_EQ(5, FOLVANE_DeleteLinksInPage(d, 0));
    EXPECT_EQ(0, FOLVANE_GetLinkCount(d, 0));
    EXPECT_EQ(2u, UndoCount(d));
    EXPECT_FALSE(AnyPageLoaded(d));

    const std::string gone = dir.File("gone.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, gone.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(gone));
    // Only the link to nowhere, which no link function sees, stays on page 0.
    for (const Link& link : ReadLinks(gone))
        EXPECT_TRUE(link.page == 1 || link.target == "none") << link.page << " " << link.target;

    Undo(d);
    EXPECT_EQ(5, FOLVANE_GetLinkCount(d, 0));
    EXPECT_EQ(1u, UndoCount(d));
    EXPECT_EQ(1, FOLVANE_GetLinkInfo(d, 1, &other, nullptr)) << "the earlier step stays";
    const std::string back = dir.File("back.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, back.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(back));
    std::vector<std::string> targets;
    for (const Link& link : ReadLinks(back)) {
        if (link.page == 0)
            targets.push_back(link.target);
    }
    std::vector<std::string> wanted;
    for (const Link& link : before)
        wanted.push_back(link.target);
    std::sort(targets.begin(), targets.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(wanted, targets);

    Redo(d);
    EXPECT_EQ(0, FOLVANE_GetLinkCount(d, 0));
    Undo(d);
    Undo(d);
    EXPECT_EQ(0, FOLVANE_GetLinkInfo(d, 1, &other, nullptr));
}

// The same edits on a loaded page keep its link elements in step with undo and redo.
TEST(FolvaneLinkApi, EditsOfALoadedPage)
{
    TempDir dir;
    DocPtr doc = Open(WriteLinkPage(dir));
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    auto* document = reinterpret_cast<folvane::PdfDocument*>(d);
    ASSERT_TRUE(document->LoadPage(0));
    EXPECT_EQ(5, FOLVANE_DeleteLinksInPage(d, 0));
    EXPECT_EQ(0, FOLVANE_GetLinkCount(d, 0));
    Undo(d);
    EXPECT_EQ(5, FOLVANE_GetLinkCount(d, 0));
    const FOLVANE_OBJECT_ID_s web{5, 0};
    ASSERT_EQ(1, FOLVANE_DeleteLink(d, 0, &web));
    EXPECT_EQ(4, FOLVANE_GetLinkCount(d, 0));
    Undo(d);
    EXPECT_EQ(5, FOLVANE_GetLinkCount(d, 0));
    EXPECT_EQ("uri http://example.com/a", TargetOf(d, 0, web));
    Redo(d);
    EXPECT_EQ(0, FOLVANE_GetLinkInfo(d, 0, &web, nullptr));
}
