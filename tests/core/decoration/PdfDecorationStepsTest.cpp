// The steps every decoration kind shares, run by a kind made for the test: placing a tagged form
// in its mark with its opacity state and the smallest free names, backup and restore, add,
// update and removal, failed builds, pages that share their content and resources, and the
// settings stream, checked on saved files by qpdf and poppler.

#include <gtest/gtest.h>

#include <tinyxml2.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "OnePageDocument.h"
#include "ZoneScope.h"
#include "content/PdfContentWriter.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfPageObject.h"
#include "decoration/PdfCompoundTypeManager.h"
#include "decoration/PdfDocSettings.h"
#include "document/PdfDocument.h"
#include "fz/FzObject.h"
#include "types/PdfDate.h"
#include "page/PdfPage.h"

using folvane::FzObject;
using folvane::PdfCompoundTypeManager;
using folvane::PdfDocSettings;
using folvane::PdfForm;
using folvane::PdfFormObject;
using folvane::PdfPageObject;
using folvane::PdfPageObjectHolder;

namespace {

// Ends up as the mark's Subtype and as the Private entry of the form's ADBE_CompoundType. The
// hand-written PDFs further down spell it out as /Stamp, so a new value here has to be made there
// too.
const char* const kType = "Stamp";

// The settings of the test kind.
class StampSettings : public PdfDocSettings {
public:
    // Returns false before any field is touched when the root is refused. A missing child does not
    // fail the read: the valid stream of the last test has no Color element and is still accepted.
    bool ReadXml(const std::string& text) override
    {
        // Owns the nodes that root points to, so it has to live until the last element is read.
        tinyxml2::XMLDocument document;
        const tinyxml2::XMLElement* root = ParseRoot(text, "StampSettings", document);
        if (!root)
            return false;
        ReadOpacityElement(Child(root, "Opacity"), opacity);
        ReadColorElement(Child(root, "Color"), rgb[0], rgb[1], rgb[2]);
        return true;
    }
    std::string WriteXml() const override
    {
        std::unique_ptr<tinyxml2::XMLDocument> document = NewDocument("StampSettings");
        WriteOpacityElement(document->RootElement(), opacity);
        WriteColorElement(document->RootElement(), rgb[0], rgb[1], rgb[2]);
        return PrintDocument(*document);
    }

    // May lie outside 0 to 1. The settings stream keeps the number as given, while the graphics
    // state gets it clamped: -0.5 is stored as -0.5 but drawn with /CA 0.
    float opacity = 1.0f;
    float rgb[3] = {1.0f, 0.0f, 0.0f};
    // False places the form at index 0, behind the page content, and true places it last. Like the
    // two fields below, it is not part of the XML, so reading settings does not change it.
    bool onTop = false;
    // Makes the build give up after it has emptied the form, which is how the tests reach the undo
    // steps of add and update.
    bool fail = false;
    // 0 means no form has been made yet. A successful Add writes the form's id here, and a later
    // Add or Update with that id works on the same form again. A failed Add leaves it at 0.
    uint64_t formObjectId = 0;
};

// A kind whose build draws a 100 x 50 rectangle in the settings' colour at (100, 100).
class StampManager : public PdfCompoundTypeManager {
public:
    using PdfCompoundTypeManager::PdfCompoundTypeManager;

    // The build holds the settings by reference, so the kind may only be used while they live. Add
    // and Update make a new kind for each call, which is why a change to the colour or to fail
    // between calls takes effect.
    folvane::PdfDecorationKind Kind(StampSettings& settings)
    {
        folvane::PdfDecorationKind kind;
        kind.typeName = kType;
        kind.build = [this, &settings](PdfPageObjectHolder* page, std::unique_ptr<PdfForm>& form) {
            // The form handed in can be an existing one, on an update or a second Add with the
            // same id. Without emptying it the new rectangle would be stacked on the old drawing.
            form->DeleteAllObjects();
            form->SetModified(true);
            // Returns with the form still owned by the caller's pointer and nothing yet added to
            // the page: no opacity state, no name and no object. The old drawing is already gone
            // at this point, though.
            if (settings.fail)
                return false;
            AddColorRectangle(form.get(), folvane::PdfColor(settings.rgb[0], settings.rgb[1], settings.rgb[2]),
                              {0, 0}, {100, 50});
            // In the form's own space. Together with the matrix below, the rectangle covers x 100
            // to 200 and y 100 to 150 on the page, which is why the tests sample the point (150,
            // 125).
            form->SetBBox({0, 0, 100, 50});
            // Taken before the move below, because form is empty afterwards and the settings still
            // have to be stored on the same form.
            PdfForm* raw = form.get();
            // The state is registered in the page's resources and its name kept, as the placed
            // object can refer to it only by that name.
            const std::string state = AddOpacityExtGState(page, settings.opacity);
            std::string name;
            PdfFormObject* object = InsertCompoundObject(page, std::move(form), kType, settings.onTop, name);
            folvane::PdfMatrix m;
            // Only the translation is set; the rest stays the identity, which gives "1 0 0 1 100
            // 100 cm" in the saved content.
            m.e = 100;
            m.f = 100;
            object->SetMatrix(m);
            object->SetExtGStateName(state);
            object->UpdateBounds(false);
            StoreDocSettings(raw, settings);
            return true;
        };
        return kind;
    }
    // With replace set, decorations already on the page give way to the new one, but only if the
    // build succeeds. The id in s is both read and written.
    bool Add(PdfPageObjectHolder* page, StampSettings& s, bool replace)
    {
        return AddDecoration(page, Kind(s), s.formObjectId, replace);
    }
    bool Update(PdfPageObjectHolder* page, StampSettings& s) { return UpdateDecoration(page, Kind(s), s.formObjectId); }
    // With backup set, the removed objects are kept in the manager for Restore; without it, a
    // backup still held from an earlier delete is dropped.
    bool Delete(PdfPageObjectHolder* page, bool backup) { return DeleteDecorations(page, kType, backup, true); }
    bool Restore(PdfPageObjectHolder* page) { return RestoreBackup(page); }
    // Takes away the placements of this one form and leaves other stamps alone. With free set, the
    // form object itself goes from the document too. Returns false when the page has no such
    // placement.
    bool Remove(PdfPageObjectHolder* page, const StampSettings& s, bool free)
    {
        return RemovePlacements(page, kType, s.formObjectId, free, true);
    }
    // The search ends at the first object for which the callback returns true, so with two stamps
    // on a page the one earlier in page order wins.
    bool LoadFirst(PdfPageObjectHolder* page, StampSettings& s, std::string* date)
    {
        return LoadFirstSettings(page, [&](PdfPageObject* object) {
            // Read into a fresh record so that an object which is refused halfway cannot leave
            // parts of its settings in s.
            StampSettings fresh;
            bool read = false;
            if (!ReadCompoundSettings(object, kType, fresh, &read, date))
                return false;
            // An object can be accepted without its settings having been read; s then keeps its
            // values instead of taking the defaults of the fresh record.
            if (read) {
                // Only what the XML holds is copied, so the caller's formObjectId, onTop and fail
                // survive.
                s.opacity = fresh.opacity;
                std::copy(fresh.rgb, fresh.rgb + 3, s.rgb);
            }
            return true;
        });
    }
    // Lets the tests see whether a backup is still held without using it up through Restore.
    size_t BackupCount() const { return m_backupObjects.size(); }
};

// QDF output has its streams uncompressed, and with object streams disabled each object stands as
// plain text, so a simple find can look for names and operators. The status check is an EXPECT
// because ASSERT macros cannot be used in a function that returns a value.
std::string Qdf(const std::string& path)
{
    const fzdoctest::RunResult r = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", path, "-"});
    EXPECT_EQ(0, r.status) << r.output;
    return r.output;
}

// The text with runs of blanks as one space and numbers without a zero fraction.
std::string Compact(const std::string& text)
{
    // For example "1.000000  0.000000\n" becomes "1 0 ". A number such as 0.500000 stays as it is,
    // since only a point followed by six zeros is dropped.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Near the end of the text compare looks at fewer than seven characters and so cannot
        // match, which keeps the skip inside the string. Adding 6 plus the loop's own step passes
        // over all seven.
        if (text.compare(i, 7, ".000000") == 0) {
            i += 6;
            continue;
        }
        const bool blank = text[i] == ' ' || text[i] == '\n' || text[i] == '\r';
        // Drops blanks at the start as well as repeated ones; a line break counts as a blank and
        // is written as a space.
        if (blank && (out.empty() || out.back() == ' '))
            continue;
        out += blank ? ' ' : text[i];
    }
    return out;
}

// Pages of `count` paths "0 0 1 1 re f" each, on an A4-ish page of 300 x 300.
std::string PathContent(int count)
{
    // A count of 2 gives "0 0 5 5 re f" and "10 0 5 5 re f". Each fill becomes one page object, so
    // the tests can work out object counts from it, and the squares lie at the bottom edge, clear
    // of the stamp at (100, 100).
    std::string content;
    for (int i = 0; i < count; ++i)
        content += std::to_string(i * 10) + " 0 5 5 re f\n";
    return content;
}

// Index of the first form among the page's objects, or -1 when none is left, which is how a
// complete delete is recognised.
int FormIndex(folvane::PdfPage* page)
{
    for (int i = 0; i < page->GetObjectCount(); ++i) {
        if (page->GetObject(i)->AsForm())
            return i;
    }
    return -1;
}

} // namespace

// Follows two stamps from Add through saving, rendering and reopening. The first lies behind the
// content and the second on top, with opacities below 0 and above 1 to show the clamping.
TEST(PdfDecorationStepsTest, PlacedFormCarriesTagMarkAndOpacityAndSurvivesSave)
{
    pagetest::OnePageDocument doc("stamp.pdf", "/MediaBox [0 0 300 300]", PathContent(2));
    ASSERT_NE(nullptr, doc.Page());
    StampManager manager(doc.Doc());
    StampSettings first;
    first.opacity = -0.5f;
    ASSERT_TRUE(manager.Add(doc.Page(), first, false));
    // The low 32 bits hold the object number, and object 0 is never a usable object in a PDF.
    EXPECT_GT(first.formObjectId & 0xFFFFFFFFu, 0u);
    // Not on top: the first object of the page.
    ASSERT_TRUE(doc.Page()->GetObject(0)->AsForm());
    EXPECT_EQ("VYX0", doc.Page()->GetObject(0)->AsForm()->GetXObjectName());
    EXPECT_EQ("VYGS0", doc.Page()->GetObject(0)->AsForm()->GetExtGStateName());

    StampSettings second;
    second.opacity = 1.7f;
    second.onTop = true;
    second.rgb[0] = 0.0f;
    second.rgb[2] = 1.0f;
    ASSERT_TRUE(manager.Add(doc.Page(), second, false));
    const int last = doc.Page()->GetObjectCount() - 1;
    ASSERT_TRUE(doc.Page()->GetObject(last)->AsForm());
    EXPECT_EQ("VYX1", doc.Page()->GetObject(last)->AsForm()->GetXObjectName());
    EXPECT_EQ("VYGS1", doc.Page()->GetObject(last)->AsForm()->GetExtGStateName());
    EXPECT_NE(first.formObjectId, second.formObjectId);

    const std::string saved = doc.File("saved.pdf");
    ASSERT_TRUE(doc.Save(saved));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    const std::string qdf = Qdf(saved);
    const std::string content = Compact(qdf);
    // The order matters: the state and matrix are set between q and Q, inside the mark, so neither
    // reaches the page content that follows, and the whole group can be recognised by its mark.
    EXPECT_NE(std::string::npos, content.find("/Artifact <</Type/Pagination/Subtype/Stamp>> BDC q /VYGS0 gs 1 0 0 1 100 "
                                              "100 cm /VYX0 Do Q EMC"))
        << content;
    EXPECT_NE(std::string::npos, content.find("/VYGS1 gs 1 0 0 1 100 100 cm /VYX1 Do Q EMC")) << content;
    // -0.5 was clamped to 0 and 1.7 to 1. The line break in the search text keeps a value such as
    // 0.5 from matching.
    EXPECT_NE(std::string::npos, qdf.find("/CA 0\n")) << qdf;
    EXPECT_NE(std::string::npos, qdf.find("/CA 1\n")) << qdf;
    EXPECT_NE(std::string::npos, qdf.find("/ADBE_CompoundType")) << qdf;
    EXPECT_NE(std::string::npos, qdf.find("/Private /Stamp")) << qdf;
    EXPECT_NE(std::string::npos, qdf.find("/LastModified (D:")) << qdf;
    EXPECT_NE(std::string::npos, qdf.find("/DocSettings")) << qdf;

    // The on-top blue stamp is drawn fully opaque over (150, 125); both readers agree.
    for (int reader = 0; reader < 2; ++reader) {
        SCOPED_TRACE(reader ? "mutool" : "pdftoppm");
        const imagetest::Raster r = reader ? imagetest::MutoolRender(saved, doc.File("m.ppm"))
                                           : imagetest::PopplerRender(saved, doc.File("p"));
        ASSERT_EQ(300, r.width);
        // Rows count from the top while PDF y counts from the bottom, so y 125 on a page 300 high
        // is row 175. The width check above makes sure that one pixel is one point.
        const unsigned char* inside = r.At(150, 300 - 125);
        // The thresholds leave room for small colour differences between the renderers. Little red
        // and much blue means the second stamp; the first one has opacity 0 and adds nothing.
        EXPECT_LT(inside[0], 30);
        EXPECT_GT(inside[2], 225);
        const unsigned char* outside = r.At(250, 300 - 250);
        EXPECT_GT(outside[0], 225);
    }

    // Reopened: both tests recognise it, the settings read back, and delete removes it.
    std::unique_ptr<folvane::PdfDocument> reopened(folvane::PdfDocument::OpenFile(saved));
    ASSERT_NE(nullptr, reopened);
    reopened->InitPageList();
    folvane::PdfPage* page = reopened->LoadPage(0);
    ASSERT_NE(nullptr, page);
    // A new manager on a newly opened document, so what it recognises comes from the file and not
    // from memory.
    StampManager again(reopened.get());
    PdfPageObject* placed = page->GetObject(page->GetObjectCount() - 1);
    EXPECT_TRUE(again.IsCompoundObject(placed, kType, true));
    EXPECT_TRUE(again.IsCompoundObject(placed, kType, false));
    StampSettings read;
    // Set away from the default of 1.0, so that reading 1.0 below proves the value came from the
    // stored settings.
    read.rgb[0] = 0.5f;
    std::string date;
    ASSERT_TRUE(again.LoadFirst(page, read, &date));
    // The first decoration in page order: the one behind the content, stored as it was given.
    EXPECT_EQ(-0.5f, read.opacity);
    EXPECT_EQ(1.0f, read.rgb[0]);
    EXPECT_EQ(0u, date.find("D:"));
    EXPECT_TRUE(again.Delete(page, false));
    EXPECT_EQ(-1, FormIndex(page));
    // Nothing is left to remove, and a delete that removes nothing reports false.
    EXPECT_FALSE(again.Delete(page, false));
}

// /VYX0 and /VYX2 are taken, so the form fills the gap as VYX1. Among the states only /VYGS1 is
// taken, so numbering starts at VYGS0. The two counters do not depend on each other.
TEST(PdfDecorationStepsTest, NamesTakeTheSmallestFreeNumber)
{
    pagetest::OnePageDocument doc("names.pdf", "/MediaBox [0 0 300 300]", PathContent(1),
                                  "<< /XObject << /VYX0 5 0 R /VYX2 5 0 R >> /ExtGState << /VYGS1 << >> >> >>",
                                  {"<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 0 >>\nstream\n\nendstream"});
    StampManager manager(doc.Doc());
    StampSettings s;
    ASSERT_TRUE(manager.Add(doc.Page(), s, false));
    EXPECT_EQ("VYX1", doc.Page()->GetObject(0)->AsForm()->GetXObjectName());
    EXPECT_EQ("VYGS0", doc.Page()->GetObject(0)->AsForm()->GetExtGStateName());
}

TEST(PdfDecorationStepsTest, BackupComesBackAtItsPositions)
{
    // Stamps at 0, 5 and 9 among seven paths.
    const std::string stamp = "/Artifact << /Type /Pagination /Subtype /Stamp >> BDC /Fx0 Do EMC\n";
    // Ten objects, one per piece: a stamp at each of the three positions and one path at each of
    // the other seven. The same form serves all three stamps.
    std::string content;
    for (int i = 0; i < 10; ++i)
        content += (i == 0 || i == 5 || i == 9) ? stamp : PathContent(1);
    pagetest::OnePageDocument doc(
        "backup.pdf", "/MediaBox [0 0 300 300]", content, "<< /XObject << /Fx0 5 0 R >> >>",
        {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /PieceInfo << /ADBE_CompoundType << /Private /Stamp >> >>"
         " /Length 11 >>\nstream\n0 0 9 9 re f\nendstream"});
    folvane::PdfPage* page = doc.Page();
    ASSERT_EQ(10, page->GetObjectCount());
    StampManager manager(doc.Doc());
    ASSERT_TRUE(manager.Delete(page, true));
    EXPECT_EQ(7, page->GetObjectCount());
    // Three placements are kept although they share one form, since the backup holds page objects
    // and not forms.
    EXPECT_EQ(3u, manager.BackupCount());
    // Another page (a form standing for one) is refused and the backup stays.
    std::unique_ptr<PdfForm> other(manager.CreateFormObjectForXObject(page, 5, kType));
    ASSERT_NE(nullptr, other);
    EXPECT_FALSE(manager.Restore(other.get()));
    EXPECT_EQ(3u, manager.BackupCount());
    ASSERT_TRUE(manager.Restore(page));
    ASSERT_EQ(10, page->GetObjectCount());
    // Putting the objects back in ascending order of their old index makes each index right again:
    // 0 first, then 5, then 9 in a list that has grown to nine objects.
    for (int i : {0, 5, 9})
        EXPECT_TRUE(manager.IsCompoundObject(page->GetObject(i), kType, false)) << i;
    // A successful restore uses up the backup, so it cannot insert the same objects twice.
    EXPECT_FALSE(manager.Restore(page));

    // Past the end of a shorter list the kept objects are appended.
    ASSERT_TRUE(manager.Delete(page, true));
    // RemoveObjectAt hands the object over to the caller, who has to delete it. Seven paths minus
    // four leaves three.
    for (int i = 0; i < 4; ++i)
        delete page->RemoveObjectAt(0);
    ASSERT_TRUE(manager.Restore(page));
    ASSERT_EQ(6, page->GetObjectCount());
    // The first stamp goes back to 0, making four objects. Old index 5 is past the end, so that
    // stamp lands at 4, and old index 9 lands at 5 in the same way.
    EXPECT_TRUE(manager.IsCompoundObject(page->GetObject(0), kType, true));
    EXPECT_TRUE(manager.IsCompoundObject(page->GetObject(4), kType, true));
    EXPECT_TRUE(manager.IsCompoundObject(page->GetObject(5), kType, true));

    // A delete without backup ends the backup, whatever its page.
    ASSERT_TRUE(manager.Delete(page, true));
    // The form holds no stamp, so the delete returns false, yet it still ends the backup taken
    // from the page.
    EXPECT_FALSE(manager.Delete(other.get(), false));
    EXPECT_EQ(0u, manager.BackupCount());
    EXPECT_FALSE(manager.Restore(page));
}

// A removed decoration's opacity state leaves the page's resources once no object left sets it:
// a placement of another form that sets the same state keeps it, the page's own content keeps
// its state, and a full save holds only the states still set.
TEST(PdfDecorationStepsTest, RemovedDecorationsTakeTheStatesOnlyTheySetWithThem)
{
    // The shared opening of a marked stamp; each use below adds its state, its form and the
    // closing Q EMC.
    const std::string stamp = "/Artifact << /Type /Pagination /Subtype /Stamp >> BDC q ";
    const std::string form = "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /PieceInfo << /ADBE_CompoundType "
                             "<< /Private /Stamp >> >> /Length 11 >>\nstream\n0 0 9 9 re f\nendstream";
    // Object 0 is a path under VYGS5, 1 is Fx0 under VYGS0, 2 is Fx1 under VYGS0 and 3 is Fx1
    // under VYGS1. So VYGS0 is shared by two forms, while VYGS1 belongs to one placement.
    pagetest::OnePageDocument doc("states.pdf", "/MediaBox [0 0 300 300]",
                                  "q /VYGS5 gs 0 0 10 10 re f Q\n" + stamp + "/VYGS0 gs /Fx0 Do Q EMC\n" + stamp +
                                      "/VYGS0 gs /Fx1 Do Q EMC\n" + stamp + "/VYGS1 gs /Fx1 Do Q EMC\n",
                                  "<< /XObject << /Fx0 5 0 R /Fx1 6 0 R >> /ExtGState << /VYGS0 << /ca 0.5 >> "
                                  "/VYGS1 << /ca 0.4 >> /VYGS5 << /ca 0.3 >> >> >>",
                                  {form, form});
    StampManager manager(doc.Doc());
    folvane::PdfPage* page = doc.Page();
    ASSERT_EQ(4, page->GetObjectCount());
    // Asks the page for its resources on each call, so the names are those after the last removal.
    // The IsDict test gives an empty list if the whole ExtGState dictionary is gone.
    auto states = [page]() {
        std::vector<std::string> names;
        const FzObject dict = page->GetResources().DictGet("ExtGState");
        for (int i = 0; dict.IsDict() && i < dict.DictLength(); ++i)
            names.push_back(dict.GetDictKeyName(i));
        return names;
    };
    // The first form's placement goes; the state it set is still set by the second form's.
    StampSettings first;
    // These stamps come from the file and not from Add, so the id has to be taken from the placed
    // form itself.
    first.formObjectId = page->GetObject(1)->AsForm()->GetForm()->GetObjectId();
    ASSERT_TRUE(manager.Remove(page, first, false));
    EXPECT_EQ((std::vector<std::string>{"VYGS0", "VYGS1", "VYGS5"}), states());
    // Every decoration goes: only the page's own state is left.
    ASSERT_TRUE(manager.Delete(page, false));
    EXPECT_EQ((std::vector<std::string>{"VYGS5"}), states());
    const std::string out = doc.File("states-out.pdf");
    ASSERT_TRUE(doc.Save(out));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    // The full save must not carry the dropped states along, neither as resource entries nor as
    // operators in the content.
    const std::string qdf = Qdf(out);
    EXPECT_EQ(std::string::npos, qdf.find("/VYGS0"));
    EXPECT_EQ(std::string::npos, qdf.find("/VYGS1"));
    EXPECT_NE(std::string::npos, qdf.find("/VYGS5 gs"));
    // Saved without the leading zero, so the search is for .3 and not 0.3.
    EXPECT_NE(std::string::npos, qdf.find("/ca .3"));
}

// Both ways a build can fail on a page that already has a stamp: an Add that would replace it, and
// an Update of the stamp itself. In either case page and saved file must look as they did before.
TEST(PdfDecorationStepsTest, FailedBuildsLeavePageAndDocument)
{
    pagetest::OnePageDocument doc("fail.pdf", "/MediaBox [0 0 300 300]", PathContent(2));
    StampManager manager(doc.Doc());
    StampSettings old;
    ASSERT_TRUE(manager.Add(doc.Page(), old, false));
    const std::string before = doc.File("before.pdf");
    ASSERT_TRUE(doc.Save(before));
    // Taken from a save made before the failures, so that the comparison below is between two
    // written files and not with the input.
    const std::vector<int> objectsBefore = fzdoctest::QpdfPageObjects(before);
    const std::string qdfBefore = Qdf(before);

    // Replace with a failing build: the old decoration stays, no object is added.
    StampSettings failing;
    failing.fail = true;
    EXPECT_FALSE(manager.Add(doc.Page(), failing, true));
    EXPECT_EQ(0u, failing.formObjectId);
    // Two paths and the old stamp: replacing must not remove the old decoration until the new
    // build has succeeded.
    ASSERT_EQ(3, doc.Page()->GetObjectCount());
    EXPECT_TRUE(manager.IsCompoundObject(doc.Page()->GetObject(0), kType, false));
    // Update with a failing build puts the placement back.
    old.fail = true;
    EXPECT_FALSE(manager.Update(doc.Page(), old));
    ASSERT_EQ(3, doc.Page()->GetObjectCount());
    EXPECT_EQ("VYX0", doc.Page()->GetObject(0)->AsForm()->GetXObjectName());
    const std::string after = doc.File("after.pdf");
    ASSERT_TRUE(doc.Save(after));
    EXPECT_EQ(objectsBefore, fzdoctest::QpdfPageObjects(after));
    const fzdoctest::RunResult objects = fzdoctest::Run({"qpdf", "--show-npages", after});
    EXPECT_EQ(0, objects.status);
    const std::string qdfAfter = Qdf(after);
    // Makes sure there is text to compare. With no output from qpdf both searches below would find
    // nothing and agree.
    EXPECT_EQ(std::count(qdfBefore.begin(), qdfBefore.end(), '\n') > 0, true);
    // The same offset for the first /XObject means that the text before it has kept its length.
    EXPECT_EQ(qdfBefore.find("/XObject"), qdfAfter.find("/XObject"));
    // The failing build returns before it asks for a state or a name, so a second number here
    // could only come from the steps around it.
    EXPECT_EQ(std::string::npos, qdfAfter.find("VYGS1"));
    EXPECT_EQ(std::string::npos, qdfAfter.find("VYX1"));
}

TEST(PdfDecorationStepsTest, UpdateRedrawsEveryPlacementAndRemovalFreesOnce)
{
    pagetest::OnePageDocument doc("update.pdf", "/MediaBox [0 0 300 300]", PathContent(1));
    StampManager manager(doc.Doc());
    StampSettings s;
    ASSERT_TRUE(manager.Add(doc.Page(), s, false));
    const uint64_t id = s.formObjectId;
    // A second placement of the same form on the page.
    ASSERT_TRUE(manager.Add(doc.Page(), s, false));
    EXPECT_EQ(id, s.formObjectId);
    s.rgb[0] = 0.0f;
    s.rgb[1] = 1.0f;
    ASSERT_TRUE(manager.Update(doc.Page(), s));
    EXPECT_EQ(id, s.formObjectId);
    int placements = 0;
    for (int i = 0; i < doc.Page()->GetObjectCount(); ++i)
        placements += manager.IsCompoundObject(doc.Page()->GetObject(i), kType, false) ? 1 : 0;
    // Two placements went in and one is left: the update takes both down, and its build inserts a
    // single object.
    EXPECT_EQ(1, placements);
    const std::string saved = doc.File("green.pdf");
    ASSERT_TRUE(doc.Save(saved));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    const imagetest::Raster r = imagetest::PopplerRender(saved, doc.File("g"));
    ASSERT_EQ(300, r.width);
    // The same point as before, (150, 125) counted from the top; white paper would fail the check
    // on red.
    EXPECT_LT(r.At(150, 175)[0], 30);
    EXPECT_GT(r.At(150, 175)[1], 225);

    // A form id that names something else is never opened: a new form is made.
    StampSettings stray;
    // Id 4 exists in the document but is not a form, so CreateFormObjectForXObject returns null
    // for it and Add falls back to a new form with its own id.
    stray.formObjectId = 4; // the content stream
    EXPECT_EQ(nullptr, manager.CreateFormObjectForXObject(doc.Page(), 4, kType));
    ASSERT_TRUE(manager.Add(doc.Page(), stray, false));
    EXPECT_NE(4u, stray.formObjectId);

    EXPECT_TRUE(manager.Remove(doc.Page(), s, true));
    // The first call removed the placement and freed the form. The second finds nothing and
    // reports false, so the object is not freed twice.
    EXPECT_FALSE(manager.Remove(doc.Page(), s, true));
    // A freed number may load as null or as something that is not a dictionary; either shows that
    // the form is gone.
    EXPECT_TRUE(FzObject::LoadObject(doc.Doc()->GetLibraryDocument(), static_cast<int>(id), 0).IsNull() ||
                !FzObject::LoadObject(doc.Doc()->GetLibraryDocument(), static_cast<int>(id), 0).IsDict());
    // The freed number is not trusted again.
    EXPECT_EQ(nullptr, manager.CreateFormObjectForXObject(doc.Page(), id, kType));
    const std::string removed = doc.File("removed.pdf");
    ASSERT_TRUE(doc.Save(removed));
    EXPECT_TRUE(fzdoctest::QpdfChecks(removed));
}

// Decorating page 1 must give it content and resources of its own, as writing into the shared
// objects would show the stamp on page 2 as well.
TEST(PdfDecorationStepsTest, PagesSharingContentAndResourcesStayApart)
{
    // Two pages over one content stream and one resources dictionary.
    const std::string content = "0 0 0 rg 10 10 20 20 re f";
    // Objects are numbered from 1 in list order, so the pages are 3 and 4, and both refer to
    // content 5 and resources 6.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 5 0 R /Resources 6 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 5 0 R /Resources 6 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /ExtGState << >> >>",
    };
    fzdoctest::TempDir dir;
    const std::string twin = dir.File("twin.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(twin, fzdoctest::MakePdf(objects)));
    // Drawn before any change. Since both pages start out the same, this picture is also what page
    // 1 must look like once its stamp is removed.
    const imagetest::Raster page2Before = imagetest::PopplerRender(twin, dir.File("before"), 2);
    std::unique_ptr<folvane::PdfDocument> doc(folvane::PdfDocument::OpenFile(twin));
    ASSERT_NE(nullptr, doc);
    doc->InitPageList();
    folvane::PdfPage* first = doc->LoadPage(0);
    ASSERT_NE(nullptr, first);
    StampManager manager(doc.get());
    StampSettings s;
    ASSERT_TRUE(manager.Add(first, s, false));
    folvane::PdfSaveOptions options;
    const std::string added = dir.File("added.pdf");
    ASSERT_TRUE(doc->Save(added, options));
    EXPECT_TRUE(fzdoctest::QpdfChecks(added));
    const imagetest::Raster page1 = imagetest::PopplerRender(added, dir.File("a1"), 1);
    ASSERT_EQ(300, page1.width);
    // The stamp is red, so green has to be low; red alone would prove nothing, as white paper has
    // full red too.
    EXPECT_GT(page1.At(150, 175)[0], 225);
    EXPECT_LT(page1.At(150, 175)[1], 30);
    EXPECT_EQ(0.0, imagetest::DifferingShare(page2Before, imagetest::PopplerRender(added, dir.File("a2"), 2), 0));
    // The second page's resources never learnt the decoration's names.
    const std::string qdf = Qdf(added);
    // Counts each /VYX0 in the file. Page 1 gives two, the resource entry and the Do, and 2 - 1 =
    // 1. An entry in the second page's resources would make it three.
    EXPECT_EQ(1u, [&] {
        size_t n = 0;
        for (size_t at = qdf.find("/VYX0"); at != std::string::npos; at = qdf.find("/VYX0", at + 1))
            ++n;
        return n;
    }() - 1) << qdf; // one resource entry, one Do

    ASSERT_TRUE(manager.Remove(first, s, true));
    const std::string removed = dir.File("removed.pdf");
    ASSERT_TRUE(doc->Save(removed, options));
    EXPECT_TRUE(fzdoctest::QpdfChecks(removed));
    EXPECT_EQ(0.0, imagetest::DifferingShare(page2Before, imagetest::PopplerRender(removed, dir.File("r2"), 2), 0));
    // Page 1 is held against the old picture of page 2, with no differing pixel allowed.
    EXPECT_EQ(0.0, imagetest::DifferingShare(page2Before, imagetest::PopplerRender(removed, dir.File("r1"), 1), 0));
}

TEST(PdfDecorationStepsTest, LastModifiedCarriesTheRealZone)
{
    // 2025-03-03 14:05:09 local time in each zone.
    const struct {
        const char* zone;
        const char* suffix;
    } cases[] = {{"UTC", "Z"}, {"Asia/Tokyo", "+09'00'"}, {"America/New_York", "-05'00'"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        // Has to be in force before mktime and TextAt run, since both work in the zone of the
        // process.
        fzdoctest::ZoneScope zone(c.zone);
        struct tm local = {};
        // tm_year counts from 1900 and tm_mon from 0, so 125 and 2 mean March 2025.
        local.tm_year = 125;
        local.tm_mon = 2;
        local.tm_mday = 3;
        local.tm_hour = 14;
        local.tm_min = 5;
        local.tm_sec = 9;
        // Lets mktime find out whether daylight saving applies. On 3 March New York is still on
        // standard time, hence -05'00'.
        local.tm_isdst = -1;
        const std::string text = folvane::PdfDate::TextAt(static_cast<int64_t>(mktime(&local)));
        EXPECT_EQ(0u, text.find("D:20250303140509")) << text;
        // "D:" and fourteen digits make 16 characters, so the zone starts at index 16.
        const std::string tail = text.substr(16);
        // UTC may be written either as Z or as a zero offset, and both are accepted; the other
        // zones must match exactly.
        EXPECT_TRUE(tail == c.suffix || (std::string(c.suffix) == "Z" && tail == "+00'00'")) << text;
    }
    // A stored fixed "+08'00'" date reads back whole.
    folvane::PdfDate stored;
    stored.Assign("D:20250303140509+08'00'");
    EXPECT_EQ(2025, stored.GetYear());
    EXPECT_EQ(9, stored.GetSecond());
    EXPECT_EQ(8, stored.GetZoneHours());
}

TEST(PdfDecorationStepsTest, OversizedSettingsStreamGivesNoSettings)
{
    // A small Flate stream that inflates past the cap, and a valid one beside it.
    const auto deflated = [](const std::string& text) {
        // compressBound gives room for the worst case. compress2 then sets size to the bytes
        // really written, and the string is cut to that.
        uLongf size = compressBound(static_cast<uLong>(text.size()));
        std::string out(size, '\0');
        compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(text.data()),
                  static_cast<uLong>(text.size()), 9);
        out.resize(size);
        return out;
    };
    const std::string valid = "<StampSettings><Opacity value=\"0.5\"/></StampSettings>";
    // The same valid XML followed by 3 MiB of blanks, which pack into very little. Only the
    // inflated size sets it apart from the first text, so a refusal cannot come from the XML
    // itself.
    const std::string bomb = "<StampSettings><Opacity value=\"0.5\"/></StampSettings>" + std::string(3 << 20, ' ');
    for (const std::string& text : {valid, bomb}) {
        const std::string packed = deflated(text);
        // Object 5 is the stamp's form and object 6 its settings stream. The packed bytes may
        // contain zeros, which std::string keeps, and Length is taken from their real count.
        pagetest::OnePageDocument doc(
            "bomb.pdf", "/MediaBox [0 0 300 300]",
            "/Artifact << /Type /Pagination /Subtype /Stamp >> BDC /Fx0 Do EMC", "<< /XObject << /Fx0 5 0 R >> >>",
            {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /PieceInfo << /ADBE_CompoundType << /Private /Stamp "
             "/DocSettings 6 0 R /LastModified (D:20250303140509+08'00') >> >> /Length 0 >>\nstream\n\nendstream",
             "<< /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n" + packed +
                 "\nendstream"});
        StampManager manager(doc.Doc());
        StampSettings read;
        // Neither the default 1.0 nor the stored 0.5, so the check below can tell an untouched
        // record from one that was reset or read.
        read.opacity = 0.9f;
        std::string date;
        // Settings the limits refuse are not taken for the defaults: there are none to read.
        EXPECT_EQ(text == valid, manager.LoadFirst(doc.Page(), read, &date));
        EXPECT_EQ(text == valid ? 0.5f : 0.9f, read.opacity);
        // The date is handed back exactly as the form's LastModified holds it.
        if (text == valid)
            EXPECT_EQ("D:20250303140509+08'00'", date);
    }
}
