// The single-comment exports: counts and type lists, records, texts by the size-first rule,
// point lists, popups, adding, changing and deleting comments and replies with their undo steps,
// on loaded pages and on pages never loaded. Saved files are checked by qpdf and poppler.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "FolvaneApiTestSupport.h"
#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "api/FolvaneCommentApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"

using apitest::DocPtr;
using apitest::Undo;
using apitest::Redo;
using apitest::Engine;

namespace {

// Uses EXPECT because a function that returns a value cannot use ASSERT. A failed load therefore
// comes back as an empty DocPtr, which callers have to assert on.
DocPtr Open(const std::string& path)
{
    int32_t status = -1;
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, &status));
    EXPECT_TRUE(doc) << path;
    return doc;
}

// Generation 0 fits the fixture, whose references are all written as "n 0 R".
FOLVANE_OBJECT_ID_s Id(int32_t number)
{
    return FOLVANE_OBJECT_ID_s{number, 0};
}

// Object numbers of the fixture below.
enum : int32_t {
    // The numbers follow the order of the strings in FixturePdf, counted from 1, so a string
    // inserted there shifts those after it. Objects 13 and 14 are the attachment's file
    // specification and its stream.
    kNote = 5, kPopup = 6, kSquare = 7, kPolygon = 8, kCallout = 9, kHighlight = 10, kInk = 11,
    kAttachment = 12, kReply = 15, kGroup = 16, kEmptyNote = 17, kStateReply = 18,
};

// Page index 0 (object 3, 612 x 792) holds one annotation of each kind the tests read; page
// index 1 (object 4) is blank. Device y is 792 - y.
std::string FixturePdf()
{
    // The common start of both page dictionaries, left open: page 0 appends its annotation list,
    // page 1 only the closing brackets.
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] ";
    // Each string becomes one object, the first being object 1. The references inside the strings
    // rely on that numbering.
    return fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        page + "/Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 15 0 R 16 0 R 17 0 R 18 0 R] >>",
        page + ">>",
        // "Grüße" in UTF-16BE: 7 bytes of UTF-8.
        "<< /Type /Annot /Subtype /Text /Rect [50 700 70 720] /P 3 0 R /Popup 6 0 R "
        "/Contents <FEFF0047007200FC00DF0065> /T (Ann) /Subj (Topic) /NM (note-1) >>",
        "<< /Type /Annot /Subtype /Popup /Parent 5 0 R /Rect [100 600 300 700] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Square /Rect [100 100 200 150] /C [1 0 0] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Polygon /Rect [280 90 385 190] /P 3 0 R "
        "/Vertices [300 100 350 100 375 150 325 180 290 140] >>",
        "<< /Type /Annot /Subtype /FreeText /IT /FreeTextCallout /Rect [390 290 560 400] /P 3 0 R "
        "/CL [400 300 450 350 500 350] /DA (/Helv 12 Tf 0 0 0 rg) /Contents (Call) >>",
        "<< /Type /Annot /Subtype /Highlight /Rect [100 380 200 420] /P 3 0 R "
        "/QuadPoints [100 400 200 400 100 420 200 420 100 380 200 380 100 400 200 400] >>",
        "<< /Type /Annot /Subtype /Ink /Rect [95 495 205 555] /P 3 0 R "
        "/InkList [[100 500 150 520 200 500] [100 550 200 550]] >>",
        "<< /Type /Annot /Subtype /FileAttachment /Rect [500 700 520 720] /P 3 0 R /Name /PushPin "
        "/FS 13 0 R >>",
        "<< /Type /Filespec /F (notes.txt) /UF (notes.txt) /EF << /F 14 0 R >> >>",
        "<< /Type /EmbeddedFile /Length 5 >>\nstream\nhello\nendstream",
        "<< /Type /Annot /Subtype /Text /IRT 5 0 R /Rect [50 720 50 720] /P 3 0 R /F 28 "
        "/Contents (First reply) /T (Bob) /CreationDate (D:20240101000000Z) >>",
        "<< /Type /Annot /Subtype /Text /IRT 5 0 R /RT /Group /Rect [80 700 100 720] /P 3 0 R "
        "/Contents (grouped) >>",
        "<< /Type /Annot /Subtype /Text /Rect [20 20 40 40] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Text /IRT 5 0 R /Rect [50 720 50 720] /P 3 0 R /F 30 "
        "/StateModel /Review /State /Accepted /T (Bob) >>",
    });
}

// A private copy of the fixture in its own temporary folder, opened as a document. Each instance
// writes the file anew, so changes in one test cannot reach another.
class CommentDoc {
public:
    CommentDoc()
    {
        m_path = m_dir.File("comments.pdf");
        fzdoctest::WriteFile(m_path, FixturePdf());
        m_doc = Open(m_path);
    }
    // Borrowed, and null when the load failed, which is why the tests assert it first.
    folvane_document Get() const { return m_doc.get(); }
    // Saves under a new name beside the source, has qpdf check the result and returns the path.
    // Failures are recorded without stopping, so the caller still gets a path. The name must
    // differ from comments.pdf, the file the document was opened from.
    std::string Save(const std::string& name) const
    {
        const std::string out = m_dir.File(name);
        EXPECT_EQ(0, FOLVANE_SaveDoc(Get(), out.c_str()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        return out;
    }
    const fzdoctest::TempDir& Dir() const { return m_dir; }

private:
    // Declared before the document on purpose: members are destroyed in reverse order, so the
    // document is released before the folder that holds its file.
    fzdoctest::TempDir m_dir;
    std::string m_path;
    DocPtr m_doc;
};

using TextGetter = uint32_t (*)(folvane_document, int32_t, const FOLVANE_OBJECT_ID_s*, char*, uint32_t);

// Reads a text in two calls: a null buffer asks for the length, then a string of exactly that size
// is filled. No room for a NUL is needed, since the getters write none. An unknown id and an empty
// text both come back as an empty string, so use HasComment to tell them apart.
std::string Text(folvane_document doc, int32_t page, int32_t id, TextGetter get)
{
    const FOLVANE_OBJECT_ID_s ref = Id(id);
    const uint32_t n = get(doc, page, &ref, nullptr, 0);
    std::string text(n, '\0');
    if (n > 0) {
        // The second call has to report the same length as the first, or the string would hold
        // bytes that were not filled.
        EXPECT_EQ(n, get(doc, page, &ref, &text[0], n));
    }
    return text;
}

std::string Contents(folvane_document doc, int32_t page, int32_t id)
{
    return Text(doc, page, id, FOLVANE_GetCommentContents);
}

// A null record turns the info export into a test of presence. Replies have an info export of
// their own.
bool HasComment(folvane_document doc, int32_t page, int32_t id)
{
    const FOLVANE_OBJECT_ID_s ref = Id(id);
    return FOLVANE_GetCommentInfo(doc, page, &ref, nullptr) == 1;
}

// The comment type of an annotation subtype as the page lists it (no intent in these files).
int TypeOfSubtype(const std::string& name)
{
    // -1 marks a subtype that is known but not listed as a comment, the popup. A name absent from
    // the table gives 0, which the caller treats as an error in the test's own table.
    static const std::map<std::string, int> types = {
        {"/Text", 24}, {"/Square", 20}, {"/Circle", 3}, {"/Line", 10}, {"/Ink", 9}, {"/FreeText", 5},
        {"/Highlight", 8}, {"/Polygon", 13}, {"/Popup", -1},
    };
    auto it = types.find(name);
    return it == types.end() ? 0 : it->second;
}

std::string QpdfSubtype(const std::string& path, int object)
{
    // Asks qpdf for the object's dictionary as text and cuts the subtype out, leading slash
    // included, as the keys of TypeOfSubtype have it.
    const fzdoctest::RunResult r = fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(object), path});
    const size_t at = r.output.find("/Subtype /");
    if (at == std::string::npos)
        return std::string();
    // "/Subtype " is 9 characters long, so start lands on the slash of the value. The search for
    // the end begins one further on, or it would stop at that same slash.
    const size_t start = at + 9;
    const size_t end = r.output.find_first_of(" />\n", start + 1);
    return r.output.substr(start, end - start);
}

// Fills a record for a new red 20 x 20 note. The braces zero the id, so an add makes a new
// annotation. Contents is stored as a bare pointer, so the text must outlive the record's use.
FOLVANE_COMMENT_INFO_s Note(float x, float y, const char* contents)
{
    FOLVANE_COMMENT_INFO_s info{};
    info.kind = FOLVANE_COMMENT_TEXT;
    info.rect = FOLVANE_DEVICE_RECT_F_s{x, y, x + 20, y + 20};
    info.color = FOLVANE_RGB_s{1, 0, 0};
    info.opacity = 1;
    info.iconIndex = -1;
    info.contents = contents;
    info.userName = "Ann";
    return info;
}

} // namespace

// The expected list comes from qpdf, a reader independent of the library, so a mistake in the
// library's own annotation parsing cannot hide itself.
TEST(FolvaneCommentApiTest, TypeListsFollowTheAnnotationsQpdfLists)
{
    const std::string path = fzdoctest::CorpusFile("annotated.pdf");
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    const std::vector<int> pageObjects = fzdoctest::QpdfPageObjects(path);
    ASSERT_EQ(2u, pageObjects.size());
    int total = 0;
    for (int32_t page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        std::vector<int> want;
        for (int object : annottest::QpdfAnnotRefs(path, pageObjects[static_cast<size_t>(page)])) {
            const int type = TypeOfSubtype(QpdfSubtype(path, object));
            // Stops on a subtype the table does not know; leaving it out silently would make the
            // expected list too short.
            ASSERT_NE(0, type) << object;
            if (type > 0)
                want.push_back(type);
        }
        // A null buffer only asks for the number of entries.
        const int32_t n = FOLVANE_GetCommentTypeList(doc.get(), page, nullptr, 0);
        EXPECT_EQ(static_cast<int32_t>(want.size()), n);
        EXPECT_EQ(n, FOLVANE_GetCommentTypeCount(doc.get(), page));
        EXPECT_EQ(n, FOLVANE_GetCommentCount(doc.get(), page));
        // Filled with -7, which is no type of the table, so a write shows. The additional element
        // keeps the vector from being empty on a page without comments, where pop_back would
        // otherwise be undefined.
        std::vector<int32_t> got(want.size() + 1, -7);
        // Guards the n - 1 below: with n at 0 the cast to unsigned would turn it into a huge
        // capacity.
        if (n > 0) {
            // One short of the count: untouched.
            EXPECT_EQ(n, FOLVANE_GetCommentTypeList(doc.get(), page, got.data(), static_cast<uint32_t>(n - 1)));
            EXPECT_EQ(std::vector<int32_t>(got.size(), -7), got);
            EXPECT_EQ(n, FOLVANE_GetCommentTypeList(doc.get(), page, got.data(), static_cast<uint32_t>(n)));
        }
        got.pop_back();
        EXPECT_EQ(std::vector<int32_t>(want.begin(), want.end()), got);
        total += n;
    }
    EXPECT_EQ(8, total);
    EXPECT_EQ(1, FOLVANE_GetSpecificTypeCommentCount(doc.get(), 0, FOLVANE_COMMENT_SQUARE));
    // Type 0 stands for all kinds here. The result equals the total of both pages, so all eight
    // comments lie on page 0.
    EXPECT_EQ(8, FOLVANE_GetSpecificTypeCommentCount(doc.get(), 0, static_cast<FOLVANE_COMMENT_TYPE>(0)));
    // The document has pages 0 and 1; an index past them counts as empty.
    EXPECT_EQ(0, FOLVANE_GetCommentCount(doc.get(), 2));
    EXPECT_EQ(0, FOLVANE_GetCommentTypeCount(doc.get(), 2));
    // A presence test: one square, eight comments, no caret.
    EXPECT_EQ(1, FOLVANE_GetTotalCommentCount(doc.get(), 0));
    EXPECT_EQ(1, FOLVANE_GetTotalCommentCount(doc.get(), FOLVANE_COMMENT_SQUARE));
    EXPECT_EQ(0, FOLVANE_GetTotalCommentCount(doc.get(), 2));
    // 99 is no type of the table above, yet it gives 1 just as 0 does.
    EXPECT_EQ(1, FOLVANE_GetTotalCommentCount(doc.get(), 99));
    // Nothing of this loaded a page.
    EXPECT_EQ(0, FOLVANE_IsPageLoaded(doc.get(), 0));
    EXPECT_EQ(0, FOLVANE_IsPageLoaded(doc.get(), 1));
}

TEST(FolvaneCommentApiTest, TextGettersCopyOnlyIntoABufferBigEnough)
{
    CommentDoc doc;
    ASSERT_TRUE(doc.Get());
    struct Case {
        const char* name;
        // All getters share one signature, so one loop can apply the same buffer rules to comment
        // and reply texts alike.
        TextGetter get;
        int32_t id;
        std::string want; // empty: 0 and nothing written
    };
    // The first text is split before its last letter because e is a hex digit: written together,
    // the escape \x9F would swallow it.
    const std::vector<Case> cases = {
        {"contents", FOLVANE_GetCommentContents, kNote, "Gr\xC3\xBC\xC3\x9F" "e"},
        {"author", FOLVANE_GetCommentUserName, kNote, "Ann"},
        {"subject", FOLVANE_GetCommentSubject, kNote, "Topic"},
        {"unique name", FOLVANE_GetCommentUniqueName, kNote, "note-1"},
        {"file path", FOLVANE_GetCommentFilePath, kAttachment, "notes.txt"},
        {"reply contents", FOLVANE_GetCommentReplyContents, kReply, "First reply"},
        {"reply author", FOLVANE_GetCommentReplyUserName, kReply, "Bob"},
        {"empty contents", FOLVANE_GetCommentContents, kEmptyNote, ""},
        {"empty subject", FOLVANE_GetCommentSubject, kSquare, ""},
        {"unknown comment", FOLVANE_GetCommentContents, 99, ""},
        {"reply getter on a comment", FOLVANE_GetCommentReplyContents, kNote, ""},
        {"unknown reply", FOLVANE_GetCommentReplyUserName, 99, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FOLVANE_OBJECT_ID_s id = Id(c.id);
        const auto n = static_cast<uint32_t>(c.want.size());
        // A capacity given with a null buffer must not lead to a write; the call still just
        // reports the length.
        EXPECT_EQ(n, c.get(doc.Get(), 0, &id, nullptr, 100));
        char buffer[64];
        // No text in the table contains '#', so each byte that was written can be told from one
        // that was not.
        std::memset(buffer, '#', sizeof buffer);
        if (n > 0) {
            // One byte short: untouched, same length.
            EXPECT_EQ(n, c.get(doc.Get(), 0, &id, buffer, n - 1));
            EXPECT_EQ(std::string(sizeof buffer, '#'), std::string(buffer, sizeof buffer));
        }
        // Exactly long enough: the bytes and no NUL after them.
        EXPECT_EQ(n, c.get(doc.Get(), 0, &id, buffer, n));
        // Compares the entire buffer. For the contents that is 7 bytes of text and then 57
        // untouched '#'; for an empty text it is 64 '#'.
        EXPECT_EQ(c.want + std::string(sizeof buffer - n, '#'), std::string(buffer, sizeof buffer));
    }
    EXPECT_EQ(0, FOLVANE_IsPageLoaded(doc.Get(), 0));
}

TEST(FolvaneCommentApiTest, PointListsInDeviceSpace)
{
    CommentDoc doc;
    ASSERT_TRUE(doc.Get());
    folvane_document d = doc.Get();
    // Turns the points into pairs, which have the equality that EXPECT_EQ needs.
    auto Points = [](const std::vector<FOLVANE_POINT_s>& list) {
        std::vector<std::pair<float, float>> out;
        for (const FOLVANE_POINT_s& p : list)
            out.emplace_back(p.x, p.y);
        return out;
    };
    using Pairs = std::vector<std::pair<float, float>>;
    // No expected point has a negative coordinate, so a slot that still holds this value was not
    // written.
    const FOLVANE_POINT_s poison{-1, -1};

    // A square has no points: its device rectangle's two corners.
    FOLVANE_OBJECT_ID_s id = Id(kSquare);
    std::vector<FOLVANE_POINT_s> pts(6, poison);
    // Null with room for 0 asks for the count; the next call offers room for one point of two and
    // must leave the list alone.
    EXPECT_EQ(2, FOLVANE_GetCommentVerticesPoints(d, 0, &id, nullptr, 0));
    EXPECT_EQ(2, FOLVANE_GetCommentVerticesPoints(d, 0, &id, pts.data(), 1));
    EXPECT_EQ(Pairs(6, {-1.f, -1.f}), Points(pts));
    // The quad getter falls back on the rectangle too, since a square has no quads either.
    EXPECT_EQ(2, FOLVANE_GetCommentQuadPoints(d, 0, &id, pts.data(), 2));
    FOLVANE_COMMENT_INFO_s info{};
    ASSERT_EQ(1, FOLVANE_GetCommentInfo(d, 0, &id, &info));
    EXPECT_EQ((Pairs{{info.rect.x0, info.rect.y0}, {info.rect.x1, info.rect.y1}}),
              Points(std::vector<FOLVANE_POINT_s>{pts[0], pts[1]}));
    // The file's rectangle runs from y 100 to 150; turned over on a page 792 high that gives 692
    // and 642, so the upper edge comes first.
    EXPECT_EQ((Pairs{{100.f, 642.f}, {200.f, 692.f}}), Points(std::vector<FOLVANE_POINT_s>{pts[0], pts[1]}));
    // Callout points have no such fallback: a comment without them gives 0.
    EXPECT_EQ(0, FOLVANE_GetCommentCalloutPoints(d, 0, &id, pts.data(), 6));

    // Five vertices: room for four writes nothing.
    id = Id(kPolygon);
    pts.assign(5, poison);
    EXPECT_EQ(5, FOLVANE_GetCommentVerticesPoints(d, 0, &id, pts.data(), 4));
    EXPECT_EQ(Pairs(5, {-1.f, -1.f}), Points(pts));
    EXPECT_EQ(5, FOLVANE_GetCommentVerticesPoints(d, 0, &id, pts.data(), 5));
    // Order and x are kept and only y is turned over: the vertex (375, 150) becomes (375, 642).
    EXPECT_EQ((Pairs{{300, 692}, {350, 692}, {375, 642}, {325, 612}, {290, 652}}), Points(pts));

    id = Id(kCallout);
    pts.assign(3, poison);
    EXPECT_EQ(3, FOLVANE_GetCommentCalloutPoints(d, 0, &id, pts.data(), 3));
    EXPECT_EQ((Pairs{{400, 492}, {450, 442}, {500, 442}}), Points(pts));

    // Two quads: the third and the second point of each.
    id = Id(kHighlight);
    pts.assign(4, poison);
    EXPECT_EQ(4, FOLVANE_GetCommentQuadPoints(d, 0, &id, pts.data(), 4));
    // In the first quad the third point (100, 420) becomes (100, 372) and the second, (200, 400),
    // becomes (200, 392). The second quad lies 20 lower on the page, so its device y is 20 larger.
    EXPECT_EQ((Pairs{{100, 372}, {200, 392}, {100, 392}, {200, 412}}), Points(pts));

    id = Id(kInk);
    // The fixture has two strokes, the first of three points and the second of two.
    EXPECT_EQ(2, FOLVANE_GetCommentInkListCount(d, 0, &id));
    pts.assign(3, poison);
    struct InkCase {
        int32_t index;
        int32_t count;
        int32_t result;
        bool written;
    };
    // An index outside the strokes gives 0. A valid index gives the length of its stroke whatever
    // the room, and points are written only when all fit: stroke 1 with room for one reports 2 and
    // writes nothing.
    const InkCase inks[] = {{-1, 3, 0, false}, {2, 3, 0, false}, {0, 2, 3, false}, {0, -1, 3, false},
                            {1, 1, 2, false},  {0, 3, 3, true}};
    for (const InkCase& c : inks) {
        // Makes a different number for each row, for instance 23 for index 2 with count 3 and -7
        // for index -1 with count 3.
        SCOPED_TRACE(c.index * 10 + c.count);
        pts.assign(3, poison);
        EXPECT_EQ(c.result, FOLVANE_GetCommentInkListPointsByIndex(d, 0, &id, c.index, pts.data(), c.count));
        EXPECT_EQ(c.written ? (Pairs{{100, 292}, {150, 272}, {200, 292}}) : Pairs(3, {-1.f, -1.f}), Points(pts));
    }
    // Unknown ids.
    id = Id(99);
    EXPECT_EQ(0, FOLVANE_GetCommentInkListCount(d, 0, &id));
    // The rectangle fallback needs a comment that exists; an unknown id gives 0, not 2.
    EXPECT_EQ(0, FOLVANE_GetCommentVerticesPoints(d, 0, &id, pts.data(), 3));
    EXPECT_EQ(0, FOLVANE_GetCommentInfo(d, 0, &id, &info));
}

TEST(FolvaneCommentApiTest, PopupRectangles)
{
    CommentDoc doc;
    ASSERT_TRUE(doc.Get());
    folvane_document d = doc.Get();
    FOLVANE_DEVICE_RECT_F_s out{-1, -1, -1, -1};
    const FOLVANE_OBJECT_ID_s note = Id(kNote), square = Id(kSquare), unknown = Id(99);
    EXPECT_EQ(1, FOLVANE_GetCommentPopupRect(d, 0, &note, &out));
    EXPECT_EQ(100, out.x0);
    // The popup's rectangle in the file has its top at y 700, and 792 - 700 is 92; its bottom at
    // 600 gives 192.
    EXPECT_EQ(92, out.y0);
    EXPECT_EQ(300, out.x1);
    EXPECT_EQ(192, out.y1);
    // A comment without a popup and an id that does not exist are answered alike: success, with a
    // zero rectangle. Resetting out to -1 each time proves that the zeros were written by the
    // call.
    for (const FOLVANE_OBJECT_ID_s* id : {&square, &unknown}) {
        out = FOLVANE_DEVICE_RECT_F_s{-1, -1, -1, -1};
        EXPECT_EQ(1, FOLVANE_GetCommentPopupRect(d, 0, id, &out));
        EXPECT_EQ(0, out.x0);
        EXPECT_EQ(0, out.y0);
        EXPECT_EQ(0, out.x1);
        EXPECT_EQ(0, out.y1);
    }
    // The output may be null; the result stays the same.
    EXPECT_EQ(1, FOLVANE_GetCommentPopupRect(d, 0, &note, nullptr));
    // One unit above the page: refused, the popup stays.
    const FOLVANE_DEVICE_RECT_F_s above{100, -1, 300, 99};
    EXPECT_EQ(0, FOLVANE_SetCommentPopupRect(d, 0, &note, &above));
    EXPECT_EQ(0, FOLVANE_SetCommentPopupRect(d, 0, &square, &above));
    const FOLVANE_DEVICE_RECT_F_s moved{150, 200, 350, 300};
    EXPECT_EQ(1, FOLVANE_SetCommentPopupRect(d, 0, &note, &moved));
    EXPECT_EQ(1, FOLVANE_GetCommentPopupRect(d, 0, &note, &out));
    EXPECT_EQ(150, out.x0);
    EXPECT_EQ(200, out.y0);
    EXPECT_EQ(350, out.x1);
    EXPECT_EQ(300, out.y1);
    // Moving the popup succeeded and still left no undo step, unlike the changes to comments
    // further down.
    EXPECT_EQ(0, FOLVANE_CanUndo(d));
    EXPECT_EQ(0, FOLVANE_IsPageLoaded(d, 0));
}

TEST(FolvaneCommentApiTest, AddRefusesTypesWithoutAnAnnotation)
{
    CommentDoc doc;
    ASSERT_TRUE(doc.Get());
    // These kinds must be turned down before anything is made: no comment on the page, no undo
    // step.
    for (int32_t kind : {0, 26, -1}) {
        SCOPED_TRACE(kind);
        FOLVANE_COMMENT_INFO_s info = Note(100, 100, "x");
        info.kind = kind;
        FOLVANE_COMMENT_INFO_s before = info;
        EXPECT_EQ(0, FOLVANE_AddComment(doc.Get(), 1, &info));
        // The whole record is compared, so a refused add may not leave an id or an adjusted
        // rectangle behind.
        EXPECT_EQ(0, std::memcmp(&before, &info, sizeof info));
    }
    EXPECT_EQ(0, FOLVANE_GetCommentCount(doc.Get(), 1));
    EXPECT_EQ(0, FOLVANE_CanUndo(doc.Get()));
    FOLVANE_COMMENT_INFO_s info = Note(100, 100, "x");
    // Index 5 lies past the two pages of the fixture, so even a valid note is refused.
    EXPECT_EQ(0, FOLVANE_AddComment(doc.Get(), 5, &info));
}

// A note added to a page never loaded: the page stays unloaded, the file is sound, the note is
// read back after reopening, and poppler draws it inside its device rectangle and nowhere else.
TEST(FolvaneCommentApiTest, NoteOnAPageNeverLoadedIsSavedAndDrawn)
{
    CommentDoc doc;
    ASSERT_TRUE(doc.Get());
    FOLVANE_COMMENT_INFO_s info = Note(200, 300, "Unloaded note");
    // A negative object number names no annotation, so the add makes a new one and writes its id
    // over this value.
    info.id = FOLVANE_OBJECT_ID_s{-3, 0};
    // The byte FF cannot occur in valid UTF-8. The add must still succeed, with only that byte
    // replaced.
    info.subject = "half \xFF a sign";
    ASSERT_EQ(1, FOLVANE_AddComment(doc.Get(), 1, &info));
    EXPECT_EQ(0, FOLVANE_IsPageLoaded(doc.Get(), 1));
    EXPECT_GT(info.id.objNum, 17);
    EXPECT_EQ(1, FOLVANE_CanUndo(doc.Get()));
    EXPECT_EQ("Unloaded note", Contents(doc.Get(), 1, info.id.objNum));
    // Taken from the record after the add, which may have written the final rectangle back; the
    // drawing is measured against it.
    const FOLVANE_DEVICE_RECT_F_s rect = info.rect;
    EXPECT_LT(rect.x0, rect.x1);
    EXPECT_LT(rect.y0, rect.y1);

    const std::string saved = doc.Save("unloaded-note.pdf");
    DocPtr again = Open(saved);
    ASSERT_TRUE(again);
    // The object number from before the save still finds the note in the reopened file.
    EXPECT_EQ("Unloaded note", Contents(again.get(), 1, info.id.objNum));
    EXPECT_EQ("Ann", Text(again.get(), 1, info.id.objNum, FOLVANE_GetCommentUserName));
    // A malformed sequence is kept as U+FFFD.
    EXPECT_EQ("half \xEF\xBF\xBD a sign", Text(again.get(), 1, info.id.objNum, FOLVANE_GetCommentSubject));
    int32_t got[1] = {0};
    EXPECT_EQ(1, FOLVANE_GetCommentTypeList(again.get(), 1, got, 1));
    EXPECT_EQ(FOLVANE_COMMENT_TEXT, got[0]);

    // Poppler counts pages from 1, so 2 is page index 1. At 72 dpi one pixel is one device unit,
    // which is why the raster measures 612 x 792 and can be compared with the rectangle directly.
    const imagetest::Raster raster = imagetest::PopplerRender(saved, doc.Dir().File("note"), 2, 72);
    ASSERT_EQ(612, raster.width);
    ASSERT_EQ(792, raster.height);
    int inside = 0, outside = 0;
    for (int y = 0; y < raster.height; ++y) {
        for (int x = 0; x < raster.width; ++x) {
            const unsigned char* p = raster.At(x, y);
            // Skips paper and near-white pixels; whatever is darker counts as drawn.
            if (p[0] > 240 && p[1] > 240 && p[2] > 240)
                continue;
            // One pixel of slack on each side allows for antialiased edges.
            const bool in = x >= rect.x0 - 1 && x <= rect.x1 + 1 && y >= rect.y0 - 1 && y <= rect.y1 + 1;
            ++(in ? inside : outside);
        }
    }
    EXPECT_GT(inside, 20);
    // The page was blank before, so a mark outside the rectangle could only come from the added
    // note.
    EXPECT_EQ(0, outside);
}

TEST(FolvaneCommentApiTest, FileAttachmentFromALocalFile)
{
    CommentDoc doc;
    ASSERT_TRUE(doc.Get());
    const std::string file = doc.Dir().File("report.txt");
    ASSERT_TRUE(fzdoctest::WriteFile(file, "attached bytes\n"));
    FOLVANE_COMMENT_INFO_s info = Note(300, 300, "see file");
    info.kind = FOLVANE_COMMENT_FILE_ATTACHMENT;
    // The record keeps just the pointer, so the string has to live until the add has read the
    // file.
    info.filePath = file.c_str();
    ASSERT_EQ(1, FOLVANE_AddComment(doc.Get(), 0, &info));
    EXPECT_GT(info.attachmentId.objNum, 0);
    // The path given was a full one; the comment keeps the file name without its folder.
    EXPECT_EQ("report.txt", Text(doc.Get(), 0, info.id.objNum, FOLVANE_GetCommentFilePath));
    // A file that is not there adds nothing.
    FOLVANE_COMMENT_INFO_s missing = Note(300, 350, "gone");
    missing.kind = FOLVANE_COMMENT_FILE_ATTACHMENT;
    // Held in a variable because the pointer from c_str on a temporary would dangle by the time of
    // the add.
    const std::string gone = doc.Dir().File("gone.txt");
    missing.filePath = gone.c_str();
    EXPECT_EQ(0, FOLVANE_AddComment(doc.Get(), 0, &missing));

    const std::string saved = doc.Save("attachment.pdf");
    // pdfdetach, a poppler tool, shows that the file can be found as an embedded file by another
    // reader.
    const fzdoctest::RunResult list = fzdoctest::Run({"pdfdetach", "-list", saved});
    EXPECT_EQ(0, list.status);
    EXPECT_NE(std::string::npos, list.output.find("report.txt")) << list.output;
    // The attachment id written back by the add has to name the file specification object, not the
    // annotation or the stream.
    const fzdoctest::RunResult spec =
        fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(info.attachmentId.objNum), saved});
    EXPECT_NE(std::string::npos, spec.output.find("/Filespec")) << spec.output;
}

TEST(FolvaneCommentApiTest, UpdateChangesTheCommentAsOneStep)
{
    CommentDoc doc;
    ASSERT_TRUE(doc.Get());
    folvane_document d = doc.Get();
    FOLVANE_COMMENT_INFO_s info{};
    const FOLVANE_OBJECT_ID_s square = Id(kSquare);
    // Starts from the record as read, so the id and the fields the test does not touch go back
    // unchanged.
    ASSERT_EQ(1, FOLVANE_GetCommentInfo(d, 0, &square, &info));
    EXPECT_EQ(FOLVANE_COMMENT_SQUARE, info.kind);
    info.contents = "now with text";
    info.rect = FOLVANE_DEVICE_RECT_F_s{100, 500, 250, 600};
    ASSERT_EQ(1, FOLVANE_UpdateComment(d, 0, &info));
    EXPECT_EQ(kSquare, info.id.objNum);
    // The update writes the rectangle back into the record, and the tolerance leaves room for a
    // small adjustment there.
    EXPECT_NEAR(100, info.rect.x0, 1.5);
    EXPECT_NEAR(600, info.rect.y1, 1.5);
    EXPECT_EQ("now with text", Contents(d, 0, kSquare));
    EXPECT_EQ(1, FOLVANE_CanUndo(d));
    Undo(d);
    EXPECT_EQ("", Contents(d, 0, kSquare));
    FOLVANE_COMMENT_INFO_s back{};
    ASSERT_EQ(1, FOLVANE_GetCommentInfo(d, 0, &square, &back));
    // The same single undo that removed the text also restored the rectangle: its old top was at
    // 150 in the file, and 792 - 150 is 642. Text and place therefore belong to one step.
    EXPECT_NEAR(642, back.rect.y0, 0.5);
    Redo(d);
    EXPECT_EQ("now with text", Contents(d, 0, kSquare));

    // An id that names no comment of the page: 0, info as it was, no step.
    FOLVANE_ClearUndo(d);
    FOLVANE_COMMENT_INFO_s stray = info;
    // Only the id is wrong; the rest is the record that was accepted above.
    stray.id = Id(99);
    const FOLVANE_COMMENT_INFO_s before = stray;
    EXPECT_EQ(0, FOLVANE_UpdateComment(d, 0, &stray));
    EXPECT_EQ(0, std::memcmp(&before, &stray, sizeof stray));
    // The id is valid now, but the square is on page 0: a comment is looked up on the given page
    // alone.
    stray.id = Id(kSquare);
    EXPECT_EQ(0, FOLVANE_UpdateComment(d, 1, &stray));
    // The history was cleared before the refused updates, so a step found here could only come
    // from one of them.
    EXPECT_EQ(0, FOLVANE_CanUndo(d));
    EXPECT_EQ(0, FOLVANE_IsPageLoaded(d, 0));
    doc.Save("updated.pdf");
}

// Every change is one undo step on a loaded page and on a page not loaded: undo gives the state
// before, redo the state after, and the page that was not loaded stays so.
TEST(FolvaneCommentApiTest, UndoAndRedoOfEveryChange)
{
    // One row of the test: a change, and a way to express the state it affects as text. The loop
    // below needs no knowledge of what was changed, it only compares the texts before, after,
    // undone, redone and reloaded.
    struct Step {
        const char* name;
        // The change; the id it made or names comes back (0 on failure).
        std::function<int32_t(folvane_document)> change;
        // What the tests compare: before the change, after it.
        std::function<std::string(folvane_document, int32_t)> observe;
    };
    // Joins the counts of text and state replies, so that a change to one which disturbed the
    // other would show too. The fixture gives 1/1; a text reply added makes it 2/1, a state reply
    // 1/2.
    auto replies = [](folvane_document d, int32_t) {
        const FOLVANE_OBJECT_ID_s note = Id(kNote);
        return std::to_string(FOLVANE_GetCommentTextReplyCount(d, 0, &note)) + "/" +
               std::to_string(FOLVANE_GetCommentStateReplyCount(d, 0, &note));
    };
    const std::vector<Step> steps = {
        {"add",
         [](folvane_document d) {
             FOLVANE_COMMENT_INFO_s info = Note(300, 300, "added");
             // The add writes the new id into the record, and the loop needs it to look the
             // comment up.
             return FOLVANE_AddComment(d, 0, &info) ? info.id.objNum : 0;
         },
         [](folvane_document d, int32_t id) { return std::to_string(HasComment(d, 0, id)) + Contents(d, 0, id); }},
        {"update",
         [](folvane_document d) {
             FOLVANE_COMMENT_INFO_s info{};
             const FOLVANE_OBJECT_ID_s id = Id(kSquare);
             // Reads the record first, so the text is the only difference the update carries.
             FOLVANE_GetCommentInfo(d, 0, &id, &info);
             info.contents = "changed";
             return FOLVANE_UpdateComment(d, 0, &info) ? kSquare : 0;
         },
         [](folvane_document d, int32_t) { return Contents(d, 0, kSquare); }},
        {"delete",
         [](folvane_document d) {
             const FOLVANE_OBJECT_ID_s id = Id(kPolygon);
             return FOLVANE_DeleteComment(d, 0, &id) ? kPolygon : 0;
         },
         [](folvane_document d, int32_t) {
             // Presence and the number of polygons side by side: "11" before the delete and "00"
             // after it.
             return std::to_string(HasComment(d, 0, kPolygon)) +
                    std::to_string(FOLVANE_GetSpecificTypeCommentCount(d, 0, FOLVANE_COMMENT_POLYGON));
         }},
        {"add text reply",
         [](folvane_document d) {
             FOLVANE_COMMENT_REPLY_INFO_s reply{};
             reply.contents = "second";
             reply.userName = "Cy";
             const FOLVANE_OBJECT_ID_s note = Id(kNote);
             return FOLVANE_AddCommentTextReply(d, 0, &note, &reply) ? reply.id.objNum : 0;
         },
         replies},
        {"update text reply",
         [](folvane_document d) {
             const FOLVANE_OBJECT_ID_s id = Id(kReply);
             return FOLVANE_UpdateCommentTextReply(d, 0, &id, "edited", "Dee") ? kReply : 0;
         },
         [](folvane_document d, int32_t) {
             // Contents and author are changed by one call, so both must go back with one undo:
             // from "First reply|Bob" to "edited|Dee" and back.
             return Text(d, 0, kReply, FOLVANE_GetCommentReplyContents) + "|" +
                    Text(d, 0, kReply, FOLVANE_GetCommentReplyUserName);
         }},
        {"delete text reply",
         [](folvane_document d) {
             const FOLVANE_OBJECT_ID_s id = Id(kReply);
             return FOLVANE_DeleteCommentTextReply(d, 0, &id) ? kReply : 0;
         },
         replies},
        {"add state reply",
         [](folvane_document d) {
             FOLVANE_COMMENT_REPLY_INFO_s reply{};
             reply.stateModel = 2;
             reply.state = 1;
             const FOLVANE_OBJECT_ID_s note = Id(kNote);
             return FOLVANE_AddCommentStateReply(d, 0, &note, &reply) ? reply.id.objNum : 0;
         },
         replies},
        {"delete state reply",
         [](folvane_document d) {
             const FOLVANE_OBJECT_ID_s id = Id(kStateReply);
             return FOLVANE_DeleteCommentStateReply(d, 0, &id) ? kStateReply : 0;
         },
         replies},
        {"delete group reply",
         [](folvane_document d) {
             const FOLVANE_OBJECT_ID_s id = Id(kGroup);
             return FOLVANE_DeleteComment(d, 0, &id) ? kGroup : 0;
         },
         [](folvane_document d, int32_t) {
             // Goes from "1grouped9" to "08": the group member counts as one of the page's nine
             // comments.
             return std::to_string(HasComment(d, 0, kGroup)) + Contents(d, 0, kGroup) +
                    std::to_string(FOLVANE_GetCommentCount(d, 0));
         }},
    };
    for (bool loaded : {true, false}) {
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.name) + (loaded ? " on a loaded page" : " on a page not loaded"));
            // A fresh document for each round, so the undo history starts empty and the object
            // numbers are those of the fixture.
            CommentDoc doc;
            ASSERT_TRUE(doc.Get());
            folvane_document d = doc.Get();
            if (loaded)
                ASSERT_TRUE(Engine(d)->LoadPage(0));
            // Before an add its id is not known: id 0 names no comment, as the undone add will not.
            const std::string before = step.observe(d, 0);
            const int32_t id = step.change(d);
            // Each change returns 0 when its export failed; going on would compare two equal
            // states.
            ASSERT_GT(id, 0);
            const std::string after = step.observe(d, id);
            // Makes sure the change can be seen in the observed text; otherwise the undo
            // comparison would pass without proving anything.
            EXPECT_NE(before, after);
            ASSERT_EQ(1, FOLVANE_CanUndo(d));
            Undo(d);
            // One undo has to empty the history, so the change cannot have been recorded as
            // several steps.
            EXPECT_EQ(0, FOLVANE_CanUndo(d));
            // Now observed with the real id. For an undone add this gives "0", the same as id 0
            // gave before.
            EXPECT_EQ(before, step.observe(d, id));
            Redo(d);
            EXPECT_EQ(after, step.observe(d, id));
            // Undone a second time so that the file saved below holds the original state, reached
            // after a redo as well.
            Undo(d);
            EXPECT_EQ(loaded ? 1 : 0, FOLVANE_IsPageLoaded(d, 0));
            const std::string saved = doc.Save("undone.pdf");
            DocPtr again = Open(saved);
            ASSERT_TRUE(again);
            // The undone state also has to be what was written to the file, not just what the open
            // document reports.
            EXPECT_EQ(before, step.observe(again.get(), id));
        }
    }
}

TEST(FolvaneCommentApiTest, RepliesCountsInfoAndTexts)
{
    CommentDoc doc;
    ASSERT_TRUE(doc.Get());
    folvane_document d = doc.Get();
    const FOLVANE_OBJECT_ID_s note = Id(kNote);
    EXPECT_EQ(1, FOLVANE_GetCommentTextReplyCount(d, 0, &note));
    EXPECT_EQ(1, FOLVANE_GetCommentStateReplyCount(d, 0, &note));

    FOLVANE_COMMENT_REPLY_INFO_s a{}, b{}, s{};
    a.contents = "two";
    a.userName = "Eve";
    // An id from the caller does not name the new reply: a new annotation is made.
    a.id = Id(kReply);
    // Malformed UTF-8 is stored as U+FFFD.
    b.contents = "bad \xC3 byte";
    s.stateModel = 1;
    s.state = 1;
    ASSERT_EQ(1, FOLVANE_AddCommentTextReply(d, 0, &note, &a));
    ASSERT_EQ(1, FOLVANE_AddCommentTextReply(d, 0, &note, &b));
    ASSERT_EQ(1, FOLVANE_AddCommentStateReply(d, 0, &note, &s));
    // The id asked for was 15, that of an existing reply; the number written back is a new and
    // higher one.
    EXPECT_GT(a.id.objNum, kEmptyNote);
    EXPECT_NE(a.id.objNum, b.id.objNum);
    // The add fills in where the reply belongs. This one answers the note directly, so parent and
    // root are the same.
    EXPECT_EQ(kNote, a.parentId.objNum);
    EXPECT_EQ(kNote, a.rootId.objNum);
    EXPECT_EQ(kNote, s.parentId.objNum);
    // The fixture's one text reply and the two new ones; the state reply is counted apart, which
    // gives 1 + 1 there.
    EXPECT_EQ(3, FOLVANE_GetCommentTextReplyCount(d, 0, &note));
    EXPECT_EQ(2, FOLVANE_GetCommentStateReplyCount(d, 0, &note));
    EXPECT_EQ("bad \xEF\xBF\xBD byte", Text(d, 0, b.id.objNum, FOLVANE_GetCommentReplyContents));
    EXPECT_EQ("Eve", Text(d, 0, a.id.objNum, FOLVANE_GetCommentReplyUserName));

    FOLVANE_COMMENT_REPLY_INFO_s info{};
    ASSERT_EQ(1, FOLVANE_GetCommentReplyInfo(d, 0, &s.id, &info));
    EXPECT_EQ(s.id.objNum, info.id.objNum);
    EXPECT_EQ(1, info.stateModel);
    EXPECT_EQ(1, info.state);
    EXPECT_EQ(nullptr, info.contents);
    // A comment's id is no reply: a record without id, and still 1.
    std::memset(&info, 0x5A, sizeof info);
    // The record was filled with 0x5A first, so the zeros below show that the call cleared it.
    EXPECT_EQ(1, FOLVANE_GetCommentReplyInfo(d, 0, &note, &info));
    EXPECT_EQ(0, info.id.objNum);
    EXPECT_EQ(0, info.stateModel);
    EXPECT_EQ(1, FOLVANE_GetCommentReplyInfo(d, 0, &note, nullptr));
    // A page that does not exist gives 0, while an unknown reply on an existing page gives 1 with
    // an empty record.
    EXPECT_EQ(0, FOLVANE_GetCommentReplyInfo(d, 7, &note, nullptr));

    // Null contents: the reply's Contents goes.
    ASSERT_EQ(1, FOLVANE_UpdateCommentTextReply(d, 0, &a.id, nullptr, "Eve"));
    EXPECT_EQ("", Text(d, 0, a.id.objNum, FOLVANE_GetCommentReplyContents));
    // A state reply or a comment is no text reply: refused, no step.
    FOLVANE_ClearUndo(d);
    // The text reply calls check the kind of the reply, not just that the id exists: s is a reply,
    // but one that carries a state.
    EXPECT_EQ(0, FOLVANE_UpdateCommentTextReply(d, 0, &s.id, "x", "y"));
    EXPECT_EQ(0, FOLVANE_UpdateCommentTextReply(d, 0, &note, "x", "y"));
    EXPECT_EQ(0, FOLVANE_DeleteCommentTextReply(d, 0, &note));
    EXPECT_EQ(0, FOLVANE_DeleteCommentStateReply(d, 0, &note));
    EXPECT_EQ(0, FOLVANE_CanUndo(d));
    // A reply to an unknown comment: 0, the caller's record unchanged.
    FOLVANE_COMMENT_REPLY_INFO_s lost{};
    lost.contents = "x";
    const FOLVANE_COMMENT_REPLY_INFO_s pristine = lost;
    const FOLVANE_OBJECT_ID_s unknown = Id(99);
    EXPECT_EQ(0, FOLVANE_AddCommentTextReply(d, 0, &unknown, &lost));
    // As with a refused comment, no id, parent or root may be written into the record.
    EXPECT_EQ(0, std::memcmp(&pristine, &lost, sizeof lost));
    EXPECT_EQ(0, FOLVANE_CanUndo(d));

    const std::string saved = doc.Save("replies.pdf");
    const fzdoctest::RunResult shown =
        fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(a.id.objNum), saved});
    // The key itself has to be gone from the saved object; an empty string would read back the
    // same through the getter. The link to note 5 must remain.
    EXPECT_EQ(std::string::npos, shown.output.find("/Contents")) << shown.output;
    EXPECT_NE(std::string::npos, shown.output.find("/IRT 5 0 R")) << shown.output;
}

// A Text annotation in a group with a note is a note itself: listed, counted and deleted.
TEST(FolvaneCommentApiTest, GroupReplyIsANote)
{
    CommentDoc doc;
    ASSERT_TRUE(doc.Get());
    folvane_document d = doc.Get();
    // Note, square, polygon, callout, highlight, ink, attachment, group member, empty note.
    EXPECT_EQ(9, FOLVANE_GetCommentCount(d, 0));
    EXPECT_EQ(9, FOLVANE_GetCommentTypeCount(d, 0));
    // The note, the group member and the empty note. The two plain replies are Text annotations as
    // well, but are not counted here.
    EXPECT_EQ(3, FOLVANE_GetSpecificTypeCommentCount(d, 0, FOLVANE_COMMENT_TEXT));
    EXPECT_TRUE(HasComment(d, 0, kGroup));
    EXPECT_EQ("grouped", Contents(d, 0, kGroup));
    const FOLVANE_OBJECT_ID_s group = Id(kGroup);
    EXPECT_EQ(1, FOLVANE_DeleteComment(d, 0, &group));
    EXPECT_EQ(8, FOLVANE_GetCommentCount(d, 0));
    // Once deleted, the comment cannot be deleted again, and the second call leaves no step: the
    // single undo below restores the comment.
    EXPECT_EQ(0, FOLVANE_DeleteComment(d, 0, &group));
    Undo(d);
    EXPECT_EQ(9, FOLVANE_GetCommentCount(d, 0));
    EXPECT_EQ("grouped", Contents(d, 0, kGroup));
}

TEST(FolvaneCommentApiTest, StubsDoNothing)
{
    CommentDoc doc;
    ASSERT_TRUE(doc.Get());
    const FOLVANE_OBJECT_ID_s id = Id(kSquare);
    // These exports return 0 for an existing comment and change nothing, as the count of nine and
    // the empty undo history show.
    EXPECT_EQ(0, FOLVANE_CloneComment(doc.Get(), 0, &id));
    EXPECT_EQ(0, FOLVANE_ApplyRedactComment(doc.Get(), 0, &id));
    EXPECT_EQ(0, FOLVANE_ApplyAllRedactComments(doc.Get(), 0));
    EXPECT_EQ(9, FOLVANE_GetCommentCount(doc.Get(), 0));
    EXPECT_EQ(0, FOLVANE_CanUndo(doc.Get()));
}

// An add that names an annotation puts that one back only on its own page, and never twice.
TEST(FolvaneCommentApiTest, AddWithTheIdOfAnotherPagesCommentIsRefused)
{
    CommentDoc doc;
    ASSERT_TRUE(doc.Get());
    folvane_document d = doc.Get();
    FOLVANE_COMMENT_INFO_s info{};
    const FOLVANE_OBJECT_ID_s square = Id(kSquare);
    // The record read here carries the id of the square, which is what makes the adds below name
    // an existing annotation.
    ASSERT_EQ(1, FOLVANE_GetCommentInfo(d, 0, &square, &info));
    EXPECT_EQ(0, FOLVANE_AddComment(d, 1, &info));
    // The right page this time, but the square is still on it; adding it would list the same
    // object twice.
    EXPECT_EQ(0, FOLVANE_AddComment(d, 0, &info));
    EXPECT_EQ(0, FOLVANE_GetCommentCount(d, 1));
    EXPECT_EQ(0, FOLVANE_CanUndo(d));
    // Deleted, it may come back where it was.
    ASSERT_EQ(1, FOLVANE_DeleteComment(d, 0, &square));
    // Being deleted does not free the id for other pages: page 1 still refuses it, and only page 0
    // takes it back.
    EXPECT_EQ(0, FOLVANE_AddComment(d, 1, &info));
    EXPECT_EQ(1, FOLVANE_AddComment(d, 0, &info));
    // The same object returns under its old number; no new annotation is made in its place.
    EXPECT_EQ(kSquare, info.id.objNum);
    EXPECT_TRUE(HasComment(d, 0, kSquare));
    // Popups and replies are no comments to delete.
    const FOLVANE_OBJECT_ID_s popup = Id(kPopup), reply = Id(kReply);
    EXPECT_EQ(0, FOLVANE_DeleteComment(d, 0, &popup));
    EXPECT_EQ(0, FOLVANE_DeleteComment(d, 0, &reply));
    const std::string saved = doc.Save("put-back.pdf");
    // Object 4 is the blank page 1. Its empty annotation list in the saved file shows that the
    // refused adds left nothing there.
    EXPECT_EQ((std::vector<int>{}), annottest::QpdfAnnotRefs(saved, 4));
}
