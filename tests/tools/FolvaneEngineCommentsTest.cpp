// The comment family through the facade on a file with one comment of each common kind, and a
// note with a reply that goes through saving, checked with qpdf.

#include <gtest/gtest.h>

#include "FacadeTestSupport.h"
#include "FolvaneEngine.h"

using namespace facadetest;

namespace {

// The comments of the first page as "/Subtype|/Contents|/IRT-or-empty" lines, from qpdf's
// JSON read by python (another reader than ours).
std::string AnnotationsOnFirstPage(const std::string& path)
{
    // The path arrives as sys.argv[1], the first argument after the -c script. In qpdf's version 2
    // JSON an indirect reference is a string such as "7 0 R", looked up under "obj:7 0 R"; /Annots
    // and each of its entries may be such a reference or a direct value, so both forms are
    // handled. Text strings carry a "u:" prefix, which is cut so that callers can compare plain
    // text.
    const char* script = R"(
import json, subprocess, sys
d = json.loads(subprocess.check_output(['qpdf', '--json=2', '--json-key=qpdf', sys.argv[1]]))
objs = d['qpdf'][1]
pages = json.loads(subprocess.check_output(['qpdf', '--json', '--json-key=pages', sys.argv[1]]))['pages']
page = objs['obj:' + pages[0]['object']]['value']
annots = page.get('/Annots', [])
if isinstance(annots, str):
    annots = objs['obj:' + annots]['value']
for a in annots:
    o = objs['obj:' + a]['value'] if isinstance(a, str) else a
    contents = o.get('/Contents', '')
    if contents.startswith('u:'):
        contents = contents[2:]
    print('%s|%s|%s' % (o.get('/Subtype'), contents, 'irt' if o.get('/IRT') else ''))
)";
    std::string output;
    // check_output raises when qpdf exits with a nonzero code, so a qpdf failure also ends up
    // here, with the traceback in the returned text.
    if (RunProgram({"python3", "-c", script, path}, &output) != 0)
        return "failed: " + output;
    return output;
}

// The id stays zeroed here; AddComment fills it in.
FOLVANE_COMMENT_INFO_s Note(const char* contents)
{
    FOLVANE_COMMENT_INFO_s info{};
    info.kind = FOLVANE_COMMENT_TEXT;
    info.rect = FOLVANE_DEVICE_RECT_F_s{500, 40, 520, 60};
    info.color = FOLVANE_RGB_s{1, 1, 0};
    info.opacity = 1;
    info.iconIndex = -1;
    info.contents = contents;
    info.userName = "Reviewer";
    return info;
}

} // namespace

TEST(FolvaneEngineComments, ListsFollowThePagesComments)
{
    FolvaneEngine engine(true);
    ASSERT_EQ(engine.LoadFile(CorpusFile("annotated.pdf").c_str(), ""), 0);
    const auto comments = engine.GetCommentInfoList(0);
    ASSERT_GT(comments.size(), 0u);
    EXPECT_EQ(static_cast<int>(comments.size()), engine.GetCommentCount(0));

    // Points into `comments`, so that list has to stay alive and unchanged while `ink` is used.
    const FOLVANE_COMMENT_INFO_s* ink = nullptr;
    for (const FOLVANE_COMMENT_INFO_s& c : comments)
        if (c.kind == FOLVANE_COMMENT_INK)
            ink = &c;
    ASSERT_NE(ink, nullptr);
    EXPECT_EQ(engine.GetSpecificTypeCommentInfoList(0, FOLVANE_COMMENT_INK).size(), 1u);
    // /InkList [[100 492 150 442 200 492 250 442]] on a 792 pt high page, in device space.
    const auto strokes = engine.GetCommentInkListArray(0, &ink->id);
    ASSERT_EQ(strokes.size(), 1u);
    ASSERT_EQ(strokes[0].size(), 4u);
    const float xs[] = {100, 150, 200, 250};
    // Device y runs down from the top of the page: 792 - 492 = 300 and 792 - 442 = 350. The x
    // values stay as they are.
    const float ys[] = {300, 350, 300, 350};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(strokes[0][i].x, xs[i], 0.01) << i;
        EXPECT_NEAR(strokes[0][i].y, ys[i], 0.01) << i;
    }
    for (const FOLVANE_COMMENT_INFO_s& c : comments) {
        if (c.kind == FOLVANE_COMMENT_TEXT) {
            EXPECT_EQ(engine.GetCommentContents(0, &c.id), "A sticky note");
        }
    }

    // The second page has none.
    EXPECT_EQ(engine.GetCommentCount(1), 0);
    EXPECT_TRUE(engine.GetCommentInfoList(1).empty());
    // The ink id belongs to page 0; asked for on page 1 it must give empty lists, not the other
    // page's data.
    EXPECT_TRUE(engine.GetCommentInkListArray(1, &ink->id).empty());
    EXPECT_TRUE(engine.GetCommentVerticesPoints(1, &ink->id).empty());
    EXPECT_TRUE(engine.GetCommentTextReplyInfoList(1, &ink->id).empty());
    // Reading changed nothing; redaction is not done by this engine and never reported so.
    EXPECT_FALSE(engine.ApplyAllRedactComments(0));
    EXPECT_FALSE(engine.IsDocDirty());
}

TEST(FolvaneEngineComments, NoteWithReplySurvivesSavingAndDeletingUndoes)
{
    TempDir dir;
    const std::string saved = dir.File("note.pdf");
    {
        // The inner block destroys this engine before qpdf and the second engine open the saved
        // file.
        FolvaneEngine engine(true);
        ASSERT_EQ(engine.LoadFile(CorpusFile("annotated.pdf").c_str(), ""), 0);
        const int before = engine.GetCommentCount(0);
        FOLVANE_COMMENT_INFO_s note = Note("Check this figure");
        ASSERT_TRUE(engine.AddComment(0, &note));
        // The later calls find the note through this id, so a failed add has to stop the test
        // here.
        ASSERT_GT(note.id.objNum, 0);
        FOLVANE_COMMENT_REPLY_INFO_s reply{};
        reply.contents = "Looks right to me";
        reply.userName = "Author";
        ASSERT_TRUE(engine.AddCommentTextReply(0, &note.id, &reply));
        EXPECT_EQ(engine.GetCommentReplyContents(0, &reply.id), "Looks right to me");
        ASSERT_TRUE(engine.UpdateCommentTextReply(0, &reply.id, "Looks right", "Author"));
        EXPECT_EQ(engine.GetCommentReplyContents(0, &reply.id), "Looks right");
        EXPECT_EQ(engine.GetCommentReplyUserName(0, &reply.id), "Author");

        // Deleting, then undoing, brings the note back before anything is saved.
        ASSERT_TRUE(engine.DeleteComment(0, &note.id));
        // With a null output pointer the call only tells whether the comment exists.
        EXPECT_FALSE(engine.GetCommentInfo(0, &note.id, nullptr));
        EXPECT_TRUE(engine.Undo());
        FOLVANE_COMMENT_INFO_s back{};
        EXPECT_TRUE(engine.GetCommentInfo(0, &note.id, &back));
        EXPECT_EQ(engine.GetCommentContents(0, &note.id), "Check this figure");
        // A single Undo has to bring back the reply together with its note.
        EXPECT_EQ(engine.GetCommentTextReplyInfoList(0, &note.id).size(), 1u);
        // Only a lower bound, which holds whether or not the reply counts as a comment of its own.
        EXPECT_GT(engine.GetCommentCount(0), before);
        ASSERT_EQ(engine.SaveAs(saved.c_str()), 0);
    }
    EXPECT_TRUE(QpdfChecks(saved));
    const std::string annots = AnnotationsOnFirstPage(saved);
    // The empty last field shows that the note answers no other annotation.
    EXPECT_NE(annots.find("/Text|Check this figure|\n"), std::string::npos) << annots;
    // The closing bar keeps the text from before the update, "Looks right to me", from matching.
    EXPECT_NE(annots.find("|Looks right|irt"), std::string::npos) << annots;

    const std::string again = dir.File("again.pdf");
    {
        FolvaneEngine engine(true);
        ASSERT_EQ(engine.LoadFile(saved.c_str(), ""), 0);
        const FOLVANE_COMMENT_INFO_s* note = nullptr;
        const auto comments = engine.GetCommentInfoList(0);
        // The corpus file has a sticky note of its own, so the kind alone does not identify the
        // added one; the contents do.
        for (const FOLVANE_COMMENT_INFO_s& c : comments)
            if (c.kind == FOLVANE_COMMENT_TEXT && engine.GetCommentContents(0, &c.id) == "Check this figure")
                note = &c;
        ASSERT_NE(note, nullptr);
        const auto replies = engine.GetCommentTextReplyInfoList(0, &note->id);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(engine.GetCommentReplyContents(0, &replies[0].id), "Looks right");
        EXPECT_EQ(engine.GetCommentUserName(0, &note->id), "Reviewer");
        // Only the note is deleted; the checks below expect its reply to go with it.
        ASSERT_TRUE(engine.DeleteComment(0, &note->id));
        ASSERT_EQ(engine.SaveAs(again.c_str()), 0);
    }
    EXPECT_TRUE(QpdfChecks(again));
    const std::string left = AnnotationsOnFirstPage(again);
    EXPECT_EQ(left.find("Check this figure"), std::string::npos) << left;
    EXPECT_EQ(left.find("Looks right"), std::string::npos) << left;
    // Shows that the deletion spared the original note, and fails if the script did, since an
    // error text could pass the two absence checks above.
    EXPECT_NE(left.find("A sticky note"), std::string::npos) << left;
}
