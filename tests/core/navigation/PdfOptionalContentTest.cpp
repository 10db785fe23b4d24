// Which optional content a rendering shows: groups against the default configuration, intents
// and usage per event, membership policies, visibility expressions (nulls, depth, arrays that
// hold themselves), marked page objects, and the work a page of many marked objects costs.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "content/PdfPageObject.h"
#include "document/PdfDocument.h"
#include "fz/FzObject.h"
#include "navigation/PdfOCContext.h"
#include "navigation/PdfOptionalContent.h"
#include "page/PdfPage.h"
#include "content/PdfFormObject.h"
#include "content/PdfForm.h"
#include "render/RenderTestSupport.h"

namespace {

using folvane::FzObject;
using folvane::PdfDocument;
using folvane::PdfOCContext;
using folvane::PdfOptionalContent;

// Groups of every document here, objects 3 to 15. OCGs lists all but 5; D's OFF lists 4 to 7,
// 9 to 11 and 14.
const std::vector<std::string> kGroups = {
    "<< /Type /OCG /Name (on) >>",                                          // 3
    "<< /Type /OCG /Name (off) >>",                                         // 4
    "<< /Type /OCG /Name (unlisted) >>",                                    // 5
    "<< /Type /OCG /Name (on and off) >>",                                  // 6
    "<< /Type /OCG /Intent /Design >>",                                     // 7
    "<< /Type /OCG /Intent /Design >>",                                     // 8 (not in OFF)
    "<< /Type /OCG /Intent [/Design /All] >>",                              // 9
    "<< /Type /OCG /Intent [] >>",                                          // 10
    "<< /Type /OCG /Intent /View >>",                                       // 11
    "<< /Type /OCG /Usage << /Print << /PrintState /OFF >> >> >>",          // 12
    "<< /Type /OCG /Usage << /View << /ViewState /OFF >> >> >>",            // 13
    "<< /Type /OCG /Usage << /Print << /PrintState /ON >> >> >>",           // 14
    "<< /Type /OCG /Usage << /Print << /PrintState /OFF >> /View << >> >> >>", // 15
};
// Object 5 is left out here but named in OFF below, which lets the cases tell a group the document
// does not list from one that is switched off.
const char* const kOCGs = "[3 0 R 4 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R]";
// Being in OFF hides a group only if its intent fits: 7 (Design) and 10 (an empty array) stay
// visible, while 9 (an array with All) and 11 (View) are hidden. 6 is in both lists to settle
// which wins. Rows that need another D bring their own.
const char* const kDefault = "<< /ON [6 0 R] /OFF [4 0 R 5 0 R 6 0 R 7 0 R 9 0 R 10 0 R 11 0 R 14 0 R] >>";

// A document read from memory with the bytes it reads: they must outlive it (members go in
// reverse order) and stay where they are when this is moved.
struct MemoryDocument {
    // A string held directly may keep short text inside itself, so a move could change the address
    // OpenMemory was given. Moving the pointer leaves the text in place.
    std::unique_ptr<const std::string> bytes;
    std::unique_ptr<PdfDocument> doc;

    // Lets a test assert that the document opened before it uses the arrow, which would otherwise
    // return null.
    explicit operator bool() const { return doc != nullptr; }
    PdfDocument* operator->() const { return doc.get(); }
};

// A document with the groups, the subject as object 16, further objects from 17 on and one
// empty page last; `config` is the D entry.
MemoryDocument OpenWith(const std::string& config, const std::string& subject,
                        const std::vector<std::string>& more = {})
{
    // The page's own number, needed before the page is added. Objects count by position: catalog
    // 1, page tree 2, groups 3 to 15, subject 16, then the further ones. Without further objects
    // this is 2 + 13 + 1 + 0 + 1 = 17, with one it is 18. A change to the order of the insertions
    // below has to be matched here.
    const std::string page = std::to_string(2 + kGroups.size() + 1 + more.size() + 1);
    // config is pasted in as PDF text, so "null" gives the case of a document without a D.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs " + std::string(kOCGs) + " /D " + config + " >> >>",
        "<< /Type /Pages /Kids [" + page + " 0 R] /Count 1 >>",
    };
    objects.insert(objects.end(), kGroups.begin(), kGroups.end());
    objects.push_back(subject);
    objects.insert(objects.end(), more.begin(), more.end());
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
    MemoryDocument opened;
    opened.bytes = std::make_unique<const std::string>(fzdoctest::MakePdf(objects));
    opened.doc.reset(PdfDocument::OpenMemory(opened.bytes->data(), opened.bytes->size()));
    return opened;
}

// Wraps a reference to group 3, which is ON, in the given number of arrays: 0 gives the bare
// reference, 2 gives [/And [/And 3 0 R]]. An And of one operand passes its value on, so depth
// alone can change the answer. The table pins the limit: 33 arrays are still evaluated to true, 34
// give false.
std::string Nested(int arrays)
{
    std::string text = "3 0 R";
    for (int i = 0; i < arrays; ++i)
        text = "[/And " + text + "]";
    return text;
}

// One row of the visibility table. In the rows, usage 0 asks for viewing, 1 for printing and 2 for
// export. A row that needs neither its own D nor further objects stops after visible.
struct Case {
    const char* what;
    std::string subject; // object 16, asked through IsVisible
    int usage;
    bool visible;
    std::string config = kDefault;
    std::vector<std::string> more = {};
};

// The rows fix an order of decision. A VE array answers before OCGs is looked at, while a VE of
// another kind is passed over and OCGs with its policy decides. For a group, a usage state for the
// event beats D: 14 is in OFF, yet its PrintState ON shows it in print. Without an entry for the
// event the View state is asked, so 13 is hidden in print and export too, and without that D
// decides, as for 12 on export.
TEST(PdfOptionalContentTest, VisibilityOfGroupsMembershipsAndExpressions)
{
    const std::string on = "<< /Type /OCG /Name (on) >>";
    // Null operands, deleted objects included, are skipped, so And of null and an ON group is
    // true; an And or Or with no operand at all is false. An operand of another kind is not
    // skipped but makes an And false. An expression that reaches itself adds false: [/Or 17 0 R 3
    // 0 R] is still true through group 3, while [/And 3 0 R 17 0 R] is false. In OCGs, elements
    // that are no dictionaries do not count, so [null 99 0 R 4 0 R] comes down to group 4, which
    // is OFF.
    const std::vector<Case> cases = {
        {"group listed and not OFF", on, 0, true},
        {"group in OFF", "<< /Type /OCMD /OCGs 4 0 R >>", 0, false},
        {"group in OFF, print", "<< /Type /OCMD /OCGs 4 0 R >>", 1, false},
        {"group in OFF, export", "<< /Type /OCMD /OCGs 4 0 R >>", 2, false},
        {"group not in OCGs", "<< /OCGs 5 0 R >>", 0, true},
        {"OFF wins over ON", "<< /OCGs 6 0 R >>", 0, false},
        {"BaseState OFF, group in ON", "<< /OCGs 3 0 R >>", 0, true, "<< /BaseState /OFF /ON [3 0 R] >>"},
        {"BaseState OFF, group not in ON", "<< /OCGs 4 0 R >>", 0, false, "<< /BaseState /OFF /ON [3 0 R] >>"},
        {"BaseState Unchanged", "<< /OCGs 3 0 R >>", 0, true, "<< /BaseState /Unchanged >>"},
        {"BaseState OFF, group not in OCGs", "<< /OCGs 5 0 R >>", 0, true, "<< /BaseState /OFF >>"},
        {"no D", "<< /OCGs 4 0 R >>", 0, true, "null"},
        {"Intent Design in OFF", "<< /OCGs 7 0 R >>", 0, true},
        {"Intent array holding All", "<< /OCGs 9 0 R >>", 0, false},
        {"empty Intent array", "<< /OCGs 10 0 R >>", 0, true},
        {"Intent View", "<< /OCGs 11 0 R >>", 0, false},
        {"PrintState OFF, print", "<< /OCGs 12 0 R >>", 1, false},
        {"PrintState OFF, view follows D", "<< /OCGs 12 0 R >>", 0, true},
        {"PrintState OFF, export without Export or ViewState", "<< /OCGs 12 0 R >>", 2, true},
        {"PrintState OFF under an empty View, print", "<< /OCGs 15 0 R >>", 1, false},
        {"ViewState OFF, export", "<< /OCGs 13 0 R >>", 2, false},
        {"ViewState OFF, print", "<< /OCGs 13 0 R >>", 1, false},
        {"ViewState OFF, view", "<< /OCGs 13 0 R >>", 0, false},
        {"PrintState ON in OFF, print", "<< /OCGs 14 0 R >>", 1, true},
        {"PrintState ON in OFF, view", "<< /OCGs 14 0 R >>", 0, false},
        // Expressions.
        {"VE Not ON", "<< /VE [/Not 3 0 R] >>", 0, false},
        {"VE Not OFF", "<< /VE [/Not 4 0 R] >>", 0, true},
        {"VE Not nothing", "<< /VE [/Not] >>", 0, false},
        {"VE And g1 null g2", "<< /VE [/And 3 0 R null 11 0 R] >>", 0, false},
        {"VE And g1 null g1", "<< /VE [/And 3 0 R null 3 0 R] >>", 0, true},
        {"VE And null g1", "<< /VE [/And null 3 0 R] >>", 0, true},
        {"VE And g1 null", "<< /VE [/And 3 0 R null] >>", 0, true},
        {"VE And over a deleted group", "<< /VE [/And 99 0 R 3 0 R] >>", 0, true},
        {"VE Or null", "<< /VE [/Or null] >>", 0, false},
        {"VE Or null null", "<< /VE [/Or null 99 0 R] >>", 0, false},
        {"VE And without operands", "<< /VE [/And] >>", 0, false},
        {"VE Or null OFF", "<< /VE [/Or null 4 0 R] >>", 0, false},
        {"VE Or OFF ON", "<< /VE [/Or 4 0 R 3 0 R] >>", 0, true},
        {"VE operand of another kind", "<< /VE [/Or 1 3 0 R] >>", 0, true},
        {"VE And operand of another kind", "<< /VE [/And 3 0 R (x)] >>", 0, false},
        {"VE unknown operator", "<< /VE [/Xor 3 0 R] >>", 0, false},
        {"VE nested arrays", "<< /VE [/Or [/Not 3 0 R] [/And 3 0 R [/Not 4 0 R]]] >>", 0, true},
        {"VE 33 levels", "<< /VE " + Nested(33) + " >>", 0, true},
        {"VE 34 levels", "<< /VE " + Nested(34) + " >>", 0, false},
        {"VE wins over OCGs", "<< /OCGs 4 0 R /VE [/Or 3 0 R] >>", 0, true},
        {"VE that is no array", "<< /OCGs 4 0 R /VE /Or >>", 0, false},
        {"VE holding itself, Or with ON", "<< /VE 17 0 R >>", 0, true, kDefault, {"[/Or 17 0 R 3 0 R]"}},
        {"VE holding itself, And", "<< /VE 17 0 R >>", 0, false, kDefault, {"[/And 3 0 R 17 0 R]"}},
        {"VE holding itself thrice", "<< /VE 17 0 R >>", 0, false, kDefault,
         {"[/Or 4 0 R 17 0 R 17 0 R 17 0 R 17 0 R]"}},
        // Membership policies.
        {"AnyOn one ON", "<< /Type /OCMD /OCGs [4 0 R 3 0 R] >>", 0, true},
        {"AnyOn all OFF", "<< /Type /OCMD /OCGs [4 0 R 6 0 R] >>", 0, false},
        {"AllOn one OFF", "<< /OCGs [3 0 R 4 0 R] /P /AllOn >>", 0, false},
        {"AllOn all ON", "<< /OCGs [3 0 R 8 0 R] /P /AllOn >>", 0, true},
        {"AnyOff one OFF", "<< /OCGs [3 0 R 4 0 R] /P /AnyOff >>", 0, true},
        {"AnyOff all ON", "<< /OCGs [3 0 R] /P /AnyOff >>", 0, false},
        {"AllOff single OFF group", "<< /OCGs 4 0 R /P /AllOff >>", 0, true},
        {"AllOff single ON group", "<< /OCGs 3 0 R /P /AllOff >>", 0, false},
        {"unknown policy", "<< /OCGs [3 0 R] /P /Sometimes >>", 0, false},
        {"unknown policy without groups", "<< /OCGs [1 (x) null] /P /Sometimes >>", 0, true},
        {"no VE and no OCGs", "<< /Type /OCMD >>", 0, true},
        {"only non-dictionary OCGs elements count", "<< /OCGs [null 99 0 R 4 0 R] >>", 0, false},
        {"not a dictionary", "/OFF", 0, true},
        {"group itself, OFF", "<< /Type /OCG /Usage << /View << /ViewState /OFF >> >> >>", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first further object is number 17, which is how the expressions that hold themselves
        // can name 17 0 R.
        const MemoryDocument doc = OpenWith(c.config, c.subject, c.more);
        // A failed ASSERT ends the whole test, so later rows do not run; a failed EXPECT below
        // lets them go on.
        ASSERT_TRUE(doc);
        PdfOptionalContent* content = doc->GetOptionalContent();
        // This holds for the row without a D as well, since OCProperties itself is still there.
        ASSERT_TRUE(content && content->HasOCProperties());
        const FzObject subject = FzObject::NewIndirect(doc->GetLibraryDocument(), 16, 0);
        PdfOCContext context(content, c.usage);
        EXPECT_EQ(context.IsVisible(subject), c.visible);
        // Asked again, the remembered answer is the same.
        EXPECT_EQ(context.IsVisible(subject), c.visible);
        // A fresh context, from a direct copy of the dictionary: the same answer.
        if (subject.IsDict()) {
            // The row whose subject is the name /OFF does not get here. The copy has no object
            // number, and the new context has nothing remembered, so the answer has to come from
            // the entries themselves.
            const FzObject direct = FzObject::CopyDict(doc->GetLibraryDocument(), subject);
            PdfOCContext fresh(content, c.usage);
            EXPECT_EQ(fresh.IsVisible(direct), c.visible);
        }
    }
}

// Puts its questions to PdfOptionalContent directly, with no PdfOCContext in between: which
// configuration covers a group, what its lists say, whether an intent matches, and the state for
// one event.
TEST(PdfOptionalContentTest, HolderQuestionsOnTheirOwn)
{
    const MemoryDocument doc = OpenWith(kDefault, "<< >>");
    ASSERT_TRUE(doc);
    const folvane::FzLibDoc lib = doc->GetLibraryDocument();
    PdfOptionalContent* content = doc->GetOptionalContent();
    const FzObject listed = FzObject::NewIndirect(lib, 4, 0);
    const FzObject unlisted = FzObject::NewIndirect(lib, 5, 0);
    EXPECT_TRUE(content->GetConfiguration(listed).IsDict());
    // No configuration covers group 5, so its state below is true although D's OFF names it.
    EXPECT_TRUE(content->GetConfiguration(unlisted).IsEmpty());
    EXPECT_FALSE(content->GetConfigurationState(listed));
    EXPECT_TRUE(content->GetConfigurationState(unlisted));
    // Without Intent the default intent is asked for.
    EXPECT_TRUE(PdfOptionalContent::MatchesIntent(listed, "View", "View"));
    // The third argument is the intent assumed when a group has no Intent entry. Group 4 has none,
    // so it counts as View and does not match Design.
    EXPECT_FALSE(PdfOptionalContent::MatchesIntent(listed, "Design", "View"));
    const FzObject design = FzObject::NewIndirect(lib, 7, 0);
    EXPECT_TRUE(PdfOptionalContent::MatchesIntent(design, "Design", "View"));
    // An entry replaces the assumed intent: group 7 says Design, so View no longer matches.
    EXPECT_FALSE(PdfOptionalContent::MatchesIntent(design, "View", "View"));
    const FzObject all = FzObject::NewIndirect(lib, 9, 0);
    // All inside the array matches whatever name is asked for.
    EXPECT_TRUE(PdfOptionalContent::MatchesIntent(all, "Anything", "View"));
    // An Intent that is no name matches nothing.
    const FzObject odd = fzdoctest::ParseObject(lib, "<< /Intent 3 >>");
    EXPECT_FALSE(PdfOptionalContent::MatchesIntent(odd, "View", "View"));
    // Group 4 has no Usage, so its place in OFF decides for Print.
    EXPECT_TRUE(content->GetGroupState(listed, "Print") == false);
    // Group 12 carries just a Print state. View finds none and falls back to D, which does not
    // switch the group off, whereas Print finds OFF in the group itself.
    EXPECT_TRUE(content->GetGroupState(FzObject::NewIndirect(lib, 12, 0), "View"));
    EXPECT_FALSE(content->GetGroupState(FzObject::NewIndirect(lib, 12, 0), "Print"));
}

// The visibility of each page object of the rendered test page, in order.
std::vector<bool> ObjectVisibility(const PdfOCContext& context, const folvane::PdfPageObjectHolder& holder)
{
    std::vector<bool> visible;
    for (auto it = holder.Begin(); it != holder.End(); ++it)
        visible.push_back(context.IsObjectVisible(*it));
    return visible;
}

// Content marks name their groups through the Properties of the resources they are drawn with, so
// the same name can mean different groups on the page and inside a form.
TEST(PdfOptionalContentTest, MarkedPageObjectsThroughTheirHoldersProperties)
{
    // The extra objects are numbered from 5: group 5 is on, 6 is off, 7 is a membership that is
    // visible while 6 is off, and 8 is the form. Adding one in between shifts the numbers used in
    // the strings.
    rendertest::PageSpec page;
    page.catalogExtra = "/OCProperties << /OCGs [5 0 R 6 0 R] /D << /OFF [6 0 R] >> >>";
    page.resources = "<< /Properties << /on 5 0 R /off 6 0 R /md 7 0 R /direct << /Type /OCMD /OCGs 6 0 R >> >>"
                     " /XObject << /Fm 8 0 R >> >>";
    // Each line draws one object, twelve in all, in the order of the expected list below. Nested
    // marks must all be visible, so the fifth, inside on and off, is hidden. A name missing from
    // Properties, a tag other than OC and an OC mark without properties hide nothing.
    page.content = "/OC /off BDC 0 0 10 10 re f EMC\n"
                   "/OC /on BDC 0 0 10 10 re f EMC\n"
                   "/OC /missing BDC 0 0 10 10 re f EMC\n"
                   "/Span << /MCID 0 >> BDC /OC /off BDC 0 0 10 10 re f EMC EMC\n"
                   "/OC /on BDC /OC /off BDC 0 0 10 10 re f EMC EMC\n"
                   "/OC << /Type /OCG >> BDC 0 0 10 10 re f EMC\n"
                   "/Other /off BDC 0 0 10 10 re f EMC\n"
                   "/OC /md BDC 0 0 10 10 re f EMC\n"
                   "/OC /direct BDC 0 0 10 10 re f EMC\n"
                   "/OC BMC 0 0 10 10 re f EMC\n"
                   "0 0 10 10 re f\n"
                   "/Fm Do\n";
    page.extra = {
        "<< /Type /OCG /Name (on) >>",
        "<< /Type /OCG /Name (off) >>",
        "<< /Type /OCMD /VE [/Not 6 0 R] >>",
        // The form's own Properties give its names their meaning.
        rendertest::Stream("/Type /XObject /Subtype /Form /BBox [0 0 50 50]"
                           " /Resources << /Properties << /on 6 0 R >> >>",
                           "/OC /on BDC 0 0 10 10 re f EMC /OC /off BDC 0 0 10 10 re f EMC"),
    };
    rendertest::RenderDoc doc(page);
    ASSERT_TRUE(doc.Page());
    PdfOptionalContent* content = doc.Doc()->GetOptionalContent();
    ASSERT_TRUE(content->HasOCProperties());
    PdfOCContext context(content, 0);
    EXPECT_EQ(ObjectVisibility(context, *doc.Page()),
              (std::vector<bool>{false, true, true, false, false, true, true, true, false, true, true, true}));
    // A null object is answered with false, unlike an object without marks, which is visible.
    EXPECT_FALSE(context.IsObjectVisible(nullptr));

    // Do comes last in the content, after the eleven rectangles. No mark surrounds it, so the form
    // as a whole is visible, and the marks inside it are asked about separately with the form as
    // holder.
    const folvane::PdfPageObject* last = doc.Page()->GetObject(doc.Page()->GetObjectCount() - 1);
    ASSERT_TRUE(last && last->IsForm());
    const folvane::PdfForm* form = last->AsForm()->GetForm();
    ASSERT_TRUE(form && form->GetObjectCount() == 2);
    // "on" is the OFF group in the form's resources; "off" is not there at all.
    EXPECT_EQ(ObjectVisibility(context, *form), (std::vector<bool>{false, true}));
}

// Guards the cost as well as the answers: 1200 marked objects lead to lists of 1500 groups in four
// ways, and the array reads may grow with the sizes added together but not multiplied.
TEST(PdfOptionalContentTest, ManyMarkedObjectsOverLongArraysCostLinearWork)
{
    const int groups = 1500, names = 300;
    std::string list;
    for (int i = 0; i < groups; ++i)
        list += std::to_string(5 + i) + " 0 R ";
    // The groups take objects 5 to 1504, so the membership is 1505 and the expression 1506. They
    // have to be added to the extra objects in that same order.
    const int bigMembership = 5 + groups, expression = bigMembership + 1;
    rendertest::PageSpec page;
    // Every group is in ON and in OFF. OFF wins, which is why no object on this page is visible.
    page.catalogExtra = "/OCProperties << /OCGs [" + list + "] /D << /ON [" + list + "] /OFF [" + list + "] >> >>";
    std::string properties = "/big " + std::to_string(bigMembership) + " 0 R /direct << /OCGs [" + list +
                             "] >> /ve << /VE " + std::to_string(expression) + " 0 R >>";
    for (int i = 0; i < names; ++i) {
        // /g0 names object 1504, /g1 names 1503, down to /g299 at 1205. These are groups near the
        // end of the lists, so a search from the start for each one would read at least 1201
        // elements every time.
        properties += " /g" + std::to_string(i) + " " + std::to_string(5 + groups - 1 - i) + " 0 R";
        // The first three names repeat for every i and ask the same question 300 times, while the
        // g name brings a new group each time.
        for (const std::string& name : std::vector<std::string>{"big", "direct", "ve", "g" + std::to_string(i)})
            page.content += "/OC /" + name + " BDC 0 0 1 1 re f EMC\n";
    }
    page.resources = "<< /Properties << " + properties + " >> >>";
    for (int i = 0; i < groups; ++i)
        page.extra.push_back("<< /Type /OCG >>");
    page.extra.push_back("<< /Type /OCMD /OCGs [" + list + "] >>");
    // Or of an OFF group and the array itself, four times over: every level fans out.
    const std::string self = std::to_string(expression) + " 0 R ";
    // Four references to itself per level would give 4, 16, 64 and more visits down to the depth
    // limit if repeats were not cut short. Group 5 is OFF and the array adds nothing of its own,
    // so the Or is false.
    page.extra.push_back("[/Or 5 0 R " + self + self + self + self + "]");

    rendertest::RenderDoc doc(page);
    ASSERT_TRUE(doc.Page());
    ASSERT_EQ(doc.Page()->GetObjectCount(), 4 * names);
    // One context serves all the objects, so that answers found for one can be used for the next;
    // a new one per object would start from nothing.
    PdfOCContext context(doc.Doc()->GetOptionalContent(), 0);
    // The counter belongs to the class and not to one array, so the difference is what matters. It
    // is taken after the page has loaded, which leaves the reads of parsing out.
    const uint64_t before = FzObject::ArrayGetCount();
    for (bool visible : ObjectVisibility(context, *doc.Page()))
        EXPECT_FALSE(visible);
    // Each long array is read a bounded number of times, not once per object.
    EXPECT_LT(FzObject::ArrayGetCount() - before, 8u * groups + 4u * names);
}

} // namespace
