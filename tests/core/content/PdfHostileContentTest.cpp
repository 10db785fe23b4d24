#include <gtest/gtest.h>
#include <zlib.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "PdfContentParserTestSupport.h"
#include "PdfPageTestSupport.h"
#include "content/PdfContentWriter.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfParseStop.h"
#include "content/PdfPathObject.h"
#include "fz/FzContentLexer.h"
#include "fz/FzPath.h"

using namespace folvane;

namespace {

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::string StreamObject(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A one-page document: the page draws `content` with a Helvetica font F1, an ExtGState G0 the
// parser leaves to the reader, and form XObjects X1 .. Xn given by `forms` (object 5 on); form
// k names the next one X<k+1>.
std::string Document(const std::string& content, const std::vector<std::string>& forms = {})
{
    const std::string common = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
                               "/ExtGState << /G0 << /Type /ExtGState /CA 1 >> >>";
    auto xobject = [](size_t k) { return "/X" + std::to_string(k + 1) + " " + std::to_string(k + 5) + " 0 R"; };
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << " + common +
            (forms.empty() ? "" : " /XObject << " + xobject(0) + " >>") + " >> >>",
        StreamObject("", content),
    };
    for (size_t k = 0; k < forms.size(); ++k) {
        const std::string next = k + 1 < forms.size() ? "/XObject << " + xobject(k + 1) + " >>" : "";
        objects.push_back(StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << " + next + " >>",
                                       forms[k]));
    }
    return fzdoctest::MakePdf(objects);
}

std::vector<std::string> FormChain(int depth, const std::string& leaf)
{
    std::vector<std::string> forms;
    for (int k = 1; k < depth; ++k)
        forms.push_back("/X" + std::to_string(k + 1) + " Do");
    forms.push_back(leaf);
    return forms;
}

// Forms whose each draws the next one twice: 2^depth leaves from a few hundred bytes.
std::vector<std::string> FanOut(int depth)
{
    std::vector<std::string> forms;
    for (int k = 1; k < depth; ++k) {
        const std::string next = "/X" + std::to_string(k + 1) + " Do ";
        forms.push_back(next + next);
    }
    forms.push_back("0 0 100 100 re f");
    return forms;
}

std::string Deflated(const std::string& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), 9) != Z_OK)
        return std::string();
    out.resize(size);
    return out;
}

FzObject FirstPage(const TestLibDoc& t)
{
    return parsertest::PageObject(t, 0);
}

int CountObjects(const PdfPageObjectHolder& holder)
{
    int n = holder.GetObjectCount();
    for (int i = 0; i < holder.GetObjectCount(); ++i) {
        const PdfFormObject* form = holder.GetObject(i)->AsForm();
        if (form && form->GetForm())
            n += CountObjects(*form->GetForm());
    }
    return n;
}

} // namespace

// Hostile content parses within the limits: the parse's work is bounded by what its budget lets
// it make (objects, clip entries, content bytes), and the budget, not the input, is what stops
// the costly cases. What the parser reads whole is written back and draws as the original; what
// it cannot read whole it reports, so that it is not written back, and the page keeps its bytes.
TEST(PdfHostileContentTest, ParsesWithinLimitsAndNeverWritesBackLessDrawing)
{
    const std::string square = " 0 0 100 100 re f";
    const std::string long300(300, 'a');
    const std::string hex300 = Repeat("41", 300);
    const std::string upper300(300, 'A');
    // The budget counter that a case runs out of.
    enum class Spent { Nothing, Objects, Clips };
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> forms;
        bool whole;            // the parse reads the content whole
        const char* written;   // a piece the written-back content holds, or null
        int64_t objects = 0;   // a smaller object limit than the parser's own, or 0
        Spent exhausts = Spent::Nothing;
        int64_t clips = 0;     // a smaller clip entry limit than the parser's own, or 0
    };
    const std::vector<Case> cases = {
        {"stray braces", Repeat("} ", 20) + square, {}, true, " re "},
        {"a hundred stray braces", Repeat("} ", 100) + square, {}, false, nullptr},
        {"long unknown keyword", std::string(300, 'k') + square, {}, true, " re "},
        {"a million q", Repeat("q ", 1000000) + square, {}, false, nullptr},
        // Each clip copies those in force: the clip entries run out long before the content.
        {"clips set again and again", Repeat("0 0 200 200 re W n 0 0 100 100 re f ", 1500), {}, false, nullptr, 0,
         Spent::Clips},
        // Clips that no object shares are recorded once each; the entries stop them (a smaller
        // limit than the parser's own: a million paths weigh heavily under the sanitizers).
        {"clips far past any sane count", Repeat("0 0 200 200 re W n ", 300000) + square, {}, false, nullptr, 0,
         Spent::Clips, 200000},
        {"unbalanced marked content", Repeat("/Tag BMC ", 100000) + square, {}, false, nullptr},
        // A smaller object limit than the parser's own, which the sanitizers reach slowly.
        {"doubling form fan-out", "/X1 Do", FanOut(24), false, nullptr, 30000, Spent::Objects},
        {"200-deep form chain", "/X1 Do", FormChain(200, square), false, nullptr},
        {"60-deep form chain", "/X1 Do", FormChain(60, square), true, "/X1 Do"},
        {"integer beyond 32 bits", "q 1 0 0 1 3000000000 0 cm 1 0 0 1 -3000000000 0 cm" + square +
                                       " Q 3000000000 0 m 3000000001 10 l S",
         {}, true, "3000000000.000000 0.000000 m "},
        {"real beyond float range", std::string(40, '9') + ".5 0 m 10 10 l S" + square, {}, false, nullptr},
        {"small coordinates", "q 1270648 0 0 1270648 0 0 cm 0 0 0.0000787 0.0000787 re f Q", {}, true, "0.0000787"},
        {"tiny coordinates", "q 250000000 0 0 250000000 0 0 cm 0 0 0.0000004 0.0000004 re f Q", {}, true,
         "0.0000004"},
        {"ExtGState under a tiny scale", "0.0002 0 0 0.0002 0 0 cm /G0 gs 5000 0 0 5000 0 0 cm 0 0 10 10 re f", {},
         true, " /G0 gs "},
        {"five points, last sharing an axis", "0 0 m 0 100 l 100 100 l 100 0 l 0 50 l f", {}, true, " 0.000000 50.000000 l "},
        {"dashed outline from its top", "[20 10] 0 d 5 w 20 180 m 20 20 l 180 20 l 180 180 l h S", {}, true, " h "},
        {"line join out of range", "5 j 10 w 20 20 m 100 180 l 180 20 l S", {}, true, " 5 j "},
        {"300-byte string", "BT /F1 12 Tf 10 100 Td (" + long300 + ") Tj ET" + square, {}, true, long300.c_str()},
        {"300-byte hex string", "BT /F1 12 Tf 10 100 Td <" + hex300 + "> Tj ET" + square, {}, true, upper300.c_str()},
        {"300-byte name", "/" + long300 + " BMC" + square + " EMC", {}, true, " BMC "},
        {"300-byte TJ", "BT /F1 12 Tf 10 100 Td [(" + long300 + ") -250 (b)] TJ ET" + square, {}, true, " TJ "},
        {"300-byte BDC dictionary", "/Span << /ActualText (" + long300 + ") >> BDC" + square + " EMC", {}, true,
         "ActualText"},
        {"300-byte inline image dictionary",
         "q 100 0 0 100 0 0 cm BI /W 1 /H 1 /BPC 8 /CS /G /Foo (" + long300 + ") ID \x40\nEI Q" + square, {}, true,
         "ID\n"},
        {"inline image data holding EI", "q 100 0 0 100 0 0 cm BI /W 4 /H 1 /BPC 8 /CS /G /F /AHx ID 20454920> EI Q",
         {}, true, "/AHx"},
    };

    fzdoctest::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string original = dir.File("case" + std::to_string(i) + ".pdf");
        const std::string saved = dir.File("case" + std::to_string(i) + ".out.pdf");
        ASSERT_TRUE(fzdoctest::WriteFile(original, Document(c.content, c.forms)));
        std::string before, after;
        {
            TestLibDoc t(original);
            ASSERT_NE(t.doc(), nullptr);
            const FzObject pageObj = FirstPage(t);
            ASSERT_FALSE(pageObj.IsEmpty());
            FzPage fz(pageObj);
            before = fzdoctest::StreamText(fz.GetContents());
            PdfPage page(nullptr, &fz);
            PdfParseBudget budget;
            if (c.objects)
                budget.objectsLeft = c.objects;
            if (c.clips)
                budget.clipEntriesLeft = c.clips;
            const int64_t objectLimit = budget.objectsLeft;
            const bool whole = PdfStreamContentParser(&page, 0, &budget).Run(nullptr);
            EXPECT_EQ(whole, c.whole);
            EXPECT_LE(CountObjects(page), objectLimit);
            // Never more than the budget: the counters end inside their limits, a stop leaves
            // the counter it ran out of at 0, and every nested form is left.
            EXPECT_GE(budget.objectsLeft, 0);
            EXPECT_GE(budget.clipEntriesLeft, 0);
            EXPECT_GE(budget.contentBytesLeft, 0);
            EXPECT_EQ(budget.formDepth, 0);
            EXPECT_EQ(budget.objectsLeft == 0, c.exhausts == Spent::Objects) << budget.objectsLeft;
            EXPECT_EQ(budget.clipEntriesLeft == 0, c.exhausts == Spent::Clips) << budget.clipEntriesLeft;
            EXPECT_GT(budget.contentBytesLeft, 0);
            if (!whole) {
                // Not offered for write-back: the page keeps its bytes.
                ASSERT_TRUE(parsertest::SaveDocument(t, saved));
                TestLibDoc back(saved);
                EXPECT_EQ(fzdoctest::StreamText(FirstPage(back).DictGet("Contents")), before);
                continue;
            }
            ASSERT_EQ(page.WriteBack(true), 1);
            after = fzdoctest::StreamText(fz.GetContents());
            ASSERT_TRUE(parsertest::SaveDocument(t, saved));
        }
        if (c.written) {
            EXPECT_NE(after.find(c.written), std::string::npos) << after.substr(0, 2000);
        }
        EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
        size_t inked = 0, differing = 1;
        EXPECT_EQ(parsertest::DifferingPerMille(original, 1, saved, 1, dir.File("render" + std::to_string(i)), &inked,
                                                &differing),
                  0);
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(inked, 0u);
    }
}

// A caller that gives the parse up is asked every few hundred operators, those of nested forms
// included: a page of 2^28 form draws ends at the question that stops it, having read a bounded
// number of operators and made few objects; the parse is not whole and leaves every form. A stop
// that never says yes changes nothing: the fan-out still ends at the object limit, and pages
// read whole give the same objects as without a stop.
TEST(PdfHostileContentTest, AStopEndsTheParseAtItsQuestion)
{
    const std::string square = " 0 0 100 100 re f";
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> forms;
        int64_t stopAt;  // the question answered yes first; -1 never
        bool whole;
        int64_t objects; // a smaller object limit than the parser's own, or 0
    };
    const std::vector<Case> cases = {
        {"fan-out stopped at the first question", "/X1 Do", FanOut(28), 0, false, 0},
        {"fan-out stopped at the third question", "/X1 Do", FanOut(28), 2, false, 0},
        {"fan-out stopped at the 41st question", "/X1 Do", FanOut(28), 40, false, 0},
        {"long page stopped at the second question", Repeat(square, 300), {}, 1, false, 0},
        {"fan-out never stopped", "/X1 Do", FanOut(24), -1, false, 30000},
        {"long page never stopped", Repeat(square, 300), {}, -1, true, 0},
        {"60-deep form chain never stopped", "/X1 Do", FormChain(60, Repeat(square, 100)), -1, true, 0},
    };
    fzdoctest::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string original = dir.File("stop" + std::to_string(i) + ".pdf");
        ASSERT_TRUE(fzdoctest::WriteFile(original, Document(c.content, c.forms)));
        TestLibDoc t(original);
        ASSERT_NE(t.doc(), nullptr);
        FzPage fz(FirstPage(t));
        int64_t asked = 0;
        PdfParseStop stop([&] { return c.stopAt >= 0 && asked++ >= c.stopAt; });
        PdfPage page(nullptr, &fz);
        PdfParseBudget budget;
        if (c.objects)
            budget.objectsLeft = c.objects;
        budget.stop = &stop;
        EXPECT_EQ(PdfStreamContentParser(&page, 0, &budget).Run(nullptr), c.whole);
        EXPECT_EQ(budget.formDepth, 0);
        EXPECT_EQ(stop.IsStopped(), c.stopAt >= 0);
        if (c.stopAt >= 0) {
            // Stopped before the operator it was asked for: nothing past it was read.
            EXPECT_EQ(stop.GetQuestionCount(), c.stopAt + 1);
            EXPECT_EQ(stop.GetOperatorCount(), (c.stopAt + 1) * PdfParseStop::kOperatorsPerQuestion);
            EXPECT_LT(CountObjects(page), stop.GetOperatorCount());
            EXPECT_GT(budget.objectsLeft, 0);
            continue;
        }
        EXPECT_EQ(stop.GetQuestionCount(), stop.GetOperatorCount() / PdfParseStop::kOperatorsPerQuestion);
        if (!c.whole) {
            EXPECT_EQ(budget.objectsLeft, 0);
            continue;
        }
        FzPage plainFz(FirstPage(t));
        PdfPage plain(nullptr, &plainFz);
        ASSERT_TRUE(PdfStreamContentParser(&plain, 0).Run(nullptr));
        EXPECT_EQ(CountObjects(page), CountObjects(plain));
        EXPECT_GT(stop.GetQuestionCount(), 0);
    }
}

// Clips set one after another without q/Q cost what they record: a clip adds one entry, and
// copies those in force only when an object or a saved state shares them. A page of a few
// thousand such clips loads whole, each object carrying every clip set before it.
TEST(PdfHostileContentTest, AccumulatedClipsCostWhatTheyAdd)
{
    const std::string clip = "0 0 200 200 re W n ";
    const std::string fill = "0 0 100 100 re f ";
    struct Case {
        const char* name;
        std::string content;
        std::vector<size_t> clipsPerObject; // in painting order
        int64_t charged;                    // clip entries taken from the budget
    };
    const std::vector<Case> cases = {
        {"2000 clips, then a fill, a stroke and a text", Repeat(clip, 2000) + fill + "0 0 50 50 re S BT /F1 12 Tf (a) Tj ET",
         {2000, 2000, 2000}, 2000},
        // Each fill shares the clips so far: the next clip copies them.
        {"a fill after every 100 of 2000 clips", Repeat(Repeat(clip, 100) + fill, 20),
         {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000},
         2000 + 100 * (19 * 20 / 2)},
        // The saved state shares the first clip: the first clip after q copies it once.
        {"2000 clips over a saved one", clip + "q " + Repeat(clip, 2000) + fill + "Q " + fill, {2001, 1}, 1 + 1 + 2000},
    };
    TestLibDoc t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FzPage fz(parsertest::AddPage(
            t, c.content, "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"));
        PdfPage page(nullptr, &fz);
        PdfParseBudget budget;
        EXPECT_TRUE(PdfStreamContentParser(&page, 0, &budget).Run(nullptr));
        EXPECT_EQ(PdfParseBudget::kMaxClipEntries - budget.clipEntriesLeft, c.charged);
        ASSERT_EQ(page.GetObjectCount(), static_cast<int>(c.clipsPerObject.size()));
        for (size_t i = 0; i < c.clipsPerObject.size(); ++i) {
            const auto* paths = page.GetObject(static_cast<int>(i))->GetClipPath().GetPaths();
            EXPECT_EQ(paths ? paths->size() : 0u, c.clipsPerObject[i]) << "object " << i;
        }
    }
}

// A cut form keeps its stream and is marked as not read; the parse around it fails with it.
TEST(PdfHostileContentTest, FormCutAtTheDepthLimitKeepsItsStreamAndFailsTheParse)
{
    TestLibDoc t;
    const int depth = PdfParseBudget::kMaxFormDepth + 1;
    // Forms X1 .. X(depth), each drawing the next; the last draws a square.
    std::vector<FzObject> forms(static_cast<size_t>(depth));
    for (int k = depth - 1; k >= 0; --k) {
        const bool last = k == depth - 1;
        const std::string content = last ? "0 0 10 10 re f" : "/N Do";
        const std::string res = last ? "<< >>" : "<< /XObject << /N " + std::to_string(forms[k + 1].GetObjectNumber()) + " 0 R >> >>";
        forms[static_cast<size_t>(k)] =
            fzdoctest::AddStream(t.Get(), "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources " + res + " >>",
                                 content);
    }
    const std::string pageRes = "<< /XObject << /N " + std::to_string(forms[0].GetObjectNumber()) + " 0 R >> >>";
    parsertest::ParsedPage p(parsertest::AddPage(t, "/N Do 0 0 5 5 re f", pageRes.c_str()));
    EXPECT_FALSE(p.ok);
    ASSERT_GE(p.page.GetObjectCount(), 1);
    const PdfFormObject* outer = p.page.GetObject(0)->AsForm();
    ASSERT_NE(outer, nullptr);
    EXPECT_TRUE(outer->GetForm()->IsContentSkipped());
    EXPECT_EQ(outer->GetForm()->GetObjectCount(), 0);
    // Forced write-back leaves a form that was not read as it is in the file.
    EXPECT_EQ(outer->GetForm()->WriteBack(true), 1);
    EXPECT_EQ(fzdoctest::StreamText(forms[0]), "/N Do");

    // One level less parses whole.
    parsertest::ParsedPage q(parsertest::AddPage(
        t, "/N Do", ("<< /XObject << /N " + std::to_string(forms[1].GetObjectNumber()) + " 0 R >> >>").c_str()));
    EXPECT_TRUE(q.ok);
    EXPECT_EQ(CountObjects(q.page), depth);
}

// A modified nested form that cannot store its content fails the write of the holder around it.
TEST(PdfHostileContentTest, NestedFormThatFailsToStoreFailsTheWrite)
{
    TestLibDoc t;
    parsertest::ParsedPage p(parsertest::AddPage(t, "0 0 1 1 re f"));
    // A direct form dictionary cannot take stream data.
    auto* form = new PdfForm(nullptr, pagetest::Parse(t, "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>"));
    auto* object = new PdfFormObject(&p.page, form);
    object->SetXObjectName("Fx");
    p.page.AppendObject(object);
    form->SetModified(true);
    p.page.SetModified(true);
    EXPECT_EQ(PdfContentWriter(&p.page).Write(false), 0);
    EXPECT_EQ(p.page.WriteBack(false), 0);
    // The page's own content is whole and stored.
    EXPECT_NE(pagetest::Decoded(p.page.GetContents()).find("/Fx Do"), std::string::npos);
}

// Operand numbers are what their text says: the library's lexer wraps integers to 32 bits and
// the integer parts of long reals too.
TEST(PdfHostileContentTest, OperandNumbersAsWritten)
{
    struct Case {
        const char* text;
        float value;
        bool whole;
    };
    const Case cases[] = {
        {"3000000000", 3000000000.0f, true},
        {"-3000000000", -3000000000.0f, true},
        {"4294967297", 4294967297.0f, true},
        {"12345678901.5", 12345678901.5f, true},
        {"+5", 5.0f, true},
        {"-0", 0.0f, true},
        {"0.0000787", 0.0000787f, true},
        {"0.00000000000000000000000000000000000000000000000001", 0.0f, true},
        {"999999999999999999999999999999999999999999", FLT_MAX, false},
        {"-999999999999999999999999999999999999999999.5", -FLT_MAX, false},
    };
    TestLibDoc t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        parsertest::ParsedPage p(parsertest::AddPage(t, std::string(c.text) + " 0 m 0 1 l S"));
        EXPECT_EQ(p.ok, c.whole);
        ASSERT_EQ(p.page.GetObjectCount(), 1);
        const PdfPathObject* path = p.page.GetObject(0)->AsPath();
        ASSERT_NE(path, nullptr);
        FzPath::Commands commands;
        FzPath::Decode(path->GetContext(), path->GetPath(), commands);
        ASSERT_FALSE(commands.coords.empty());
        EXPECT_EQ(commands.coords[0], c.value);
        EXPECT_FALSE(std::signbit(commands.coords[0]) && c.value == 0.0f);
    }
}

TEST(PdfHostileContentTest, ShortDecimalsReadAsTheirCorrectlyRoundedFloats)
{
    // Every form of a decimal of up to eight digits, signs, points at either end and leading
    // zeros, against the correctly rounded value from_chars gives.
    std::vector<std::string> texts = {"0.1", "-0.0", "-0", ".5", "5.", "-.25", "+3.75", "9999999", "99999999",
                                      "0.3333333", "16777215", "16777217", "1234.567", "0.0000001", "00000.1",
                                      "-1234567", "7.000001", "0.0", "1.", "-.0"};
    std::mt19937 random(7);
    for (int i = 0; i < 400; ++i) {
        const int digits = 1 + static_cast<int>(random() % 8);
        std::string text = random() % 2 ? "-" : "";
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        texts.push_back(text);
    }
    TestLibDoc t;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        parsertest::ParsedPage one(parsertest::AddPage(t, text + " 0 m 0 1 l S"));
        ASSERT_EQ(one.page.GetObjectCount(), 1);
        const PdfPathObject* path = one.page.GetObject(0)->AsPath();
        ASSERT_NE(path, nullptr);
        FzPath::Commands c;
        FzPath::Decode(path->GetContext(), path->GetPath(), c);
        ASSERT_FALSE(c.coords.empty());
        const char* digits = text.c_str() + (text[0] == '-' || text[0] == '+' ? 1 : 0);
        float expected = 0.0f;
        std::from_chars(digits, text.c_str() + text.size(), expected, std::chars_format::fixed);
        const bool integer = text.find('.') == std::string::npos;
        if (text[0] == '-' && !(integer && expected == 0.0f))
            expected = -expected;
        EXPECT_EQ(0, std::memcmp(&c.coords[0], &expected, sizeof expected))
            << c.coords[0] << " read, " << expected << " expected";
    }
}

// Content that decodes to far more than any page needs is cut by counting what is read, not by
// time: a token (with the blanks before it) past the token limit, content past the byte budget,
// and content behind a picture filter (never decoded) each end the parse, incomplete, with a
// bounded count of bytes taken, and never write back.
TEST(PdfHostileContentTest, ContentBombsEndWithinTheCountedBudget)
{
    const std::string bombs = std::string(TAVRIN_CORE_TEST_DATA) + "/repairs/";
    // Many small tokens, deflated: more than the budget this test gives.
    const std::string tokens = Deflated(Repeat("0 0 m 1 1 l S\n", 200000));
    const std::string jbig2 = "JBIG2 data the parser must not decode";
    struct Case {
        const char* name;
        std::string file;       // a fixture, or empty for the document below
        std::string document;
        int page;               // 0-based
        int64_t budget;         // the byte budget given
        int64_t mostTaken;      // the most the parse may take of it
    };
    const int64_t whole = PdfParseBudget::kMaxContentBytes;
    const int64_t token = FzContentLexer::kMaxTokenBytes;
    const std::vector<Case> cases = {
        // 4 GiB of blanks deflated twice, 7 KB in the file: one run of blanks.
        {"blanks bomb", bombs + "content-bomb.pdf", "", 1, whole, token + 1},
        // A 256 MiB name.
        {"giant token", bombs + "giant-token.pdf", "", 0, whole, token + 64},
        {"tokens past the budget", "",
         fzdoctest::MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                             StreamObject("/Filter /FlateDecode", tokens)}),
         0, 1 << 20, (1 << 20) + 1},
        {"picture filter", "",
         fzdoctest::MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents [5 0 R 4 0 R] >>",
                             StreamObject("/Filter [/FlateDecode /JBIG2Decode]", jbig2),
                             StreamObject("", "0 0 100 100 re f")}),
         0, whole, 0},
    };
    fzdoctest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.file;
        if (path.empty()) {
            path = dir.File(std::string(c.name) + ".pdf");
            ASSERT_TRUE(fzdoctest::WriteFile(path, c.document));
        }
        TestLibDoc t(path);
        ASSERT_NE(t.doc(), nullptr);
        const FzObject pageObj = parsertest::PageObject(t, c.page);
        ASSERT_FALSE(pageObj.IsEmpty());
        FzPage fz(pageObj);
        PdfPage page(nullptr, &fz);
        PdfParseBudget budget;
        budget.contentBytesLeft = c.budget;
        EXPECT_FALSE(PdfStreamContentParser(&page, 0, &budget).Run(nullptr));
        const int64_t taken = c.budget - budget.contentBytesLeft;
        std::printf("%s: %lld bytes taken of the budget\n", c.name, static_cast<long long>(taken));
        EXPECT_LE(taken, c.mostTaken);
        EXPECT_GE(taken, c.mostTaken - 128);
        EXPECT_GE(budget.contentBytesLeft, -1);
    }
}
