#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "FzDocTestSupport.h"
#include "PdfContentParserTestSupport.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfTextObject.h"

using namespace folvane;

namespace {

bool IsDelimiter(char c)
{
    return std::strchr("()<>[]{}/%", c) != nullptr;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// The content without what the parser does not yet turn into objects: text blocks, XObjects,
// shadings and inline images. Both sides of the comparison start from this content.
std::string StripUnparsed(const std::string& in)
{
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    size_t lastName = std::string::npos; // start of the previous token when it was a name
    bool inText = false;
    while (i < in.size()) {
        const char c = in[i];
        size_t start = i;
        if (c == '(') {
            int depth = 0;
            for (; i < in.size(); ++i) {
                if (in[i] == '\\') {
                    ++i;
                    continue;
                }
                if (in[i] == '(')
                    ++depth;
                else if (in[i] == ')' && --depth == 0) {
                    ++i;
                    break;
                }
            }
        } else if (c == '%') {
            while (i < in.size() && in[i] != '\n' && in[i] != '\r')
                ++i;
        } else if (IsSpace(c) || c == '[' || c == ']' || c == '{' || c == '}') {
            ++i;
        } else if (c == '<' || c == '>') {
            if (i + 1 < in.size() && in[i + 1] == c) {
                i += 2;
            } else if (c == '<') {
                while (i < in.size() && in[i] != '>')
                    ++i;
                ++i;
            } else {
                ++i;
            }
        } else {
            ++i;
            while (i < in.size() && !IsSpace(in[i]) && !IsDelimiter(in[i]))
                ++i;
        }
        const std::string token = in.substr(start, i - start);
        if (inText) {
            if (token == "ET")
                inText = false;
            continue;
        }
        if (token == "BT") {
            inText = true;
            continue;
        }
        if (token == "BI") {
            const size_t end = in.find("EI", i);
            i = end == std::string::npos ? in.size() : end + 2;
            continue;
        }
        if ((token == "Do" || token == "sh") && lastName != std::string::npos) {
            out.resize(lastName);
            lastName = std::string::npos;
            continue;
        }
        if (!token.empty() && token[0] == '/')
            lastName = out.size();
        else if (!IsSpace(token.empty() ? ' ' : token[0]))
            lastName = std::string::npos;
        out += token;
    }
    return out;
}

int RunCommand(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Characters of the text objects and number of image objects, forms included.
void CountObjects(const PdfPageObjectHolder& holder, int* chars, int* images, int* forms)
{
    for (int i = 0; i < holder.GetObjectCount(); ++i) {
        const PdfPageObject* o = holder.GetObject(i);
        if (const PdfTextObject* text = o->AsText())
            *chars += text->GetCharCount();
        else if (o->IsImage())
            ++*images;
        else if (const PdfFormObject* form = o->AsForm()) {
            ++*forms;
            if (form->GetForm())
                CountObjects(*form->GetForm(), chars, images, forms);
        }
    }
}

// The type code of every object in order, forms followed by their own objects in brackets.
std::string Kinds(const PdfPageObjectHolder& holder)
{
    std::string s;
    for (int i = 0; i < holder.GetObjectCount(); ++i) {
        const PdfPageObject* o = holder.GetObject(i);
        s += static_cast<char>('0' + o->GetType());
        const PdfFormObject* form = o->AsForm();
        if (form && form->GetForm())
            s += "[" + Kinds(*form->GetForm()) + "]";
    }
    return s;
}

// Character codes the library shows on a page (1-based), as its trace device reports them.
// The trace adds entries without a glyph for the further characters of a ligature's Unicode
// text; those are not counted.
int TracedGlyphs(const std::string& pdf, int pageNumber)
{
    const fzdoctest::RunResult r = fzdoctest::Run({"mutool", "trace", pdf, std::to_string(pageNumber)});
    if (r.status != 0)
        return -1;
    std::istringstream lines(r.output);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        if (line.find("<g ") != std::string::npos && line.find(" glyph=") != std::string::npos)
            ++n;
    }
    return n;
}

// Images poppler finds on a page (1-based), soft masks not counted.
int ListedImages(const std::string& pdf, int pageNumber)
{
    const fzdoctest::RunResult r = fzdoctest::Run(
        {"pdfimages", "-list", "-f", std::to_string(pageNumber), "-l", std::to_string(pageNumber), pdf});
    if (r.status != 0)
        return -1;
    std::istringstream lines(r.output);
    std::string line;
    int n = 0;
    int row = 0;
    while (std::getline(lines, line)) {
        if (row++ < 2)
            continue;
        std::istringstream fields(line);
        std::string page, num, type;
        fields >> page >> num >> type;
        if (type == "image" || type == "stencil" || type == "mask")
            ++n;
    }
    return n;
}

} // namespace

// Whole real pages (text, forms, images, inline images, shadings) parse, write back, pass
// qpdf, render as the original and hold as many glyphs and images as the other readers see.
TEST(PdfContentParserCorpusTest, WholePagesSurviveParseAndWriteBack)
{
    struct Case {
        const char* file;
        int page; // 0-based
        bool forms;
    };
    const Case cases[] = {
        {"texdraw.pdf", 0, false},        // Type 1 text, inline stencil images
        {"byrne-latex.pdf", 1, false},    // Type 0 and Type 1 text, coloured figures
        {"makeindex.pdf", 2, false},      // image XObjects (stencil masks)
        {"tug2003-slides.pdf", 4, true},  // form XObjects
        {"dvipdfmx.pdf", 29, false},      // a shading
        {"dvipdfmx.pdf", 22, false},      // an image XObject
    };
    const std::string tmp = TAVRIN_TEST_TMP;
    mkdir(tmp.c_str(), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " page " + std::to_string(c.page));
        const std::string source = fzdoctest::CorpusFile(c.file);
        const std::string stem = tmp + "/whole-" + std::string(c.file) + "-" + std::to_string(c.page);
        const std::string outPdf = stem + ".out.pdf";
        int chars = 0, images = 0, forms = 0;
        {
            TestLibDoc t(source);
            ASSERT_NE(t.doc(), nullptr);
            const FzObject pageObj = parsertest::PageObject(t, c.page);
            ASSERT_FALSE(pageObj.IsEmpty());
            FzPage fz(pageObj);
            std::string kinds;
            {
                PdfPage holder(nullptr, &fz);
                PdfStreamContentParser parser(&holder, 0);
                ASSERT_TRUE(parser.Run(nullptr));
                CountObjects(holder, &chars, &images, &forms);
                kinds = Kinds(holder);
                ASSERT_EQ(holder.WriteBack(true), 1);
            }
            // Numbers written with six decimals may move in the last digit on a second
            // pass, so the second parse is compared by its objects' kinds and counts.
            PdfPage again(nullptr, &fz);
            PdfStreamContentParser parser(&again, 0);
            ASSERT_TRUE(parser.Run(nullptr));
            EXPECT_EQ(Kinds(again), kinds);
            int chars2 = 0, images2 = 0, forms2 = 0;
            CountObjects(again, &chars2, &images2, &forms2);
            EXPECT_EQ(chars2, chars);
            EXPECT_EQ(images2, images);
            EXPECT_EQ(forms2, forms);
            ASSERT_TRUE(parsertest::SaveDocument(t, outPdf));
        }
        EXPECT_EQ(chars, TracedGlyphs(source, c.page + 1));
        EXPECT_EQ(images, ListedImages(source, c.page + 1));
        if (c.forms) {
            EXPECT_GT(forms, 0);
        }
        const int check = RunCommand("qpdf --check '" + outPdf + "' > /dev/null 2>&1");
        EXPECT_TRUE(check == 0 || check == 3) << "qpdf --check " << check;
        size_t inked = 0;
        const long perMille = parsertest::DifferingPerMille(source, c.page + 1, outPdf, c.page + 1, stem, &inked);
        EXPECT_GE(perMille, 0);
        EXPECT_LE(perMille, 2);
        EXPECT_GT(inked, 0u);
    }
}

// Real pages parse, write back as one regenerated stream, pass qpdf and render as before.
TEST(PdfContentParserCorpusTest, PagesSurviveParseAndWriteBack)
{
    struct Case {
        const char* file;
        int page; // 0-based
    };
    const Case cases[] = {{"texdraw.pdf", 12}, {"byrne-latex.pdf", 1}, {"circuitikz-context.pdf", 0}};
    const std::string tmp = TAVRIN_TEST_TMP;
    mkdir(tmp.c_str(), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string stem = tmp + "/parser-" + std::string(c.file);
        const std::string refPdf = stem + ".ref.pdf";
        const std::string outPdf = stem + ".out.pdf";
        int objects = 0;
        {
            TestLibDoc t(fzdoctest::CorpusFile(c.file));
            ASSERT_NE(t.doc(), nullptr);
            const FzObject page = parsertest::PageObject(t, c.page);
            ASSERT_FALSE(page.IsEmpty());
            FzPage fz(page);
            const std::string stripped = StripUnparsed(parsertest::PageContent(t, page));
            ASSERT_FALSE(stripped.empty());
            ASSERT_TRUE(fz.WriteContents(stripped.data(), stripped.size()));
            ASSERT_TRUE(parsertest::SaveDocument(t, refPdf));

            std::string first;
            {
                PdfPage holder(nullptr, &fz);
                PdfStreamContentParser parser(&holder, 0);
                ASSERT_TRUE(parser.Run(nullptr));
                objects = holder.GetObjectCount();
                first = parsertest::Signature(holder);
                ASSERT_EQ(holder.WriteBack(true), 1);
            }
            PdfPage again(nullptr, &fz);
            PdfStreamContentParser parser(&again, 0);
            ASSERT_TRUE(parser.Run(nullptr));
            EXPECT_EQ(parsertest::Signature(again), first);
            ASSERT_TRUE(parsertest::SaveDocument(t, outPdf));
        }
        EXPECT_GT(objects, 5);
        const int check = RunCommand("qpdf --check '" + outPdf + "' > /dev/null 2>&1");
        EXPECT_TRUE(check == 0 || check == 3) << "qpdf --check " << check;

        size_t inked = 0;
        const long perMille = parsertest::DifferingPerMille(refPdf, c.page + 1, outPdf, c.page + 1, stem, &inked);
        EXPECT_GE(perMille, 0);
        EXPECT_LE(perMille, 2);
        EXPECT_GT(inked, 0u);
    }
}
