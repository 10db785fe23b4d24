// The page-object commands take objects out and put them back by location: on a loaded page,
// and on pages that are not loaded through a temporary page whose content is stored at once
// (what other readers find in a saved copy says so); image exchanges need a loaded page.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfImageObject.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "fz/FzObject.h"
#include "element/PdfObjectLocation.h"
#include "page/PdfPage.h"
#include "element/PdfPageImage.h"
#include "resources/PdfImage.h"
#include "types/PdfBitmap.h"
#include "page/PdfImageObjectCmd.h"
#include "page/PdfTextObjectCmd.h"

using folvane::PdfBitmap;
using folvane::PdfDocument;
using folvane::PdfImage;
using folvane::PdfImageObjectCmd;
using folvane::PdfObjectLocation;
using folvane::PdfPage;
using folvane::PdfTextObjectCmd;

namespace {

// Builds a stream object around the data. The length counts the data bytes alone, not the line
// breaks next to the stream keywords, and an empty dict gives a plain stream with just its length.
std::string Stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Page 1 (object 3) and page 2 (object 6) each show a text or two and image 8; with `broken`
// a page 3 (object 9) has content that does not decode.
class ThreePages {
public:
    // Objects are numbered by their place in the vector, starting at 1, so the order is fixed by
    // the references inside the strings. If the file does not open, First() stays null, which the
    // tests assert on before going further.
    explicit ThreePages(bool broken = false)
    {
        // The explicit length is needed because the data contains zero bytes: without it the
        // string would end after the first byte. Twelve bytes are 2 x 2 pixels of three
        // components.
        const std::string pixels("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
        const std::string resources = "<< /Font << /F1 5 0 R >> /XObject << /Im0 8 0 R >> >>";
        const std::string undecodable = "0 0 100 100 re f";
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            broken ? "<< /Type /Pages /Kids [3 0 R 6 0 R 9 0 R] /Count 3 >>" : "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources " + resources + " >>",
            Stream("", "BT /F1 12 Tf 50 700 Td (Alpha) Tj ET q 20 0 0 20 100 100 cm /Im0 Do Q"),
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R /Resources " + resources + " >>",
            Stream("", "BT /F1 12 Tf 50 700 Td (Beta) Tj ET BT /F1 12 Tf 50 650 Td (Gamma) Tj ET "
                       "q 20 0 0 20 100 100 cm /Im0 Do Q"),
            Stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8", pixels),
        };
        // These two must be appended after the image so that they become objects 9 and 10, the
        // numbers used by the Kids array and by the page's Contents.
        if (broken) {
            objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 10 0 R /Resources " +
                              resources + " >>");
            objects.push_back(Stream("/Filter /FlateDecode", undecodable));
        }
        m_path = m_dir.File("three.pdf");
        fzdoctest::WriteFile(m_path, fzdoctest::MakePdf(objects));
        m_doc.reset(PdfDocument::OpenFile(m_path));
        if (m_doc) {
            m_doc->InitPageList();
            // Page index 0 is the one page loaded here. Index 1 stays unloaded on purpose, so that
            // the commands have to work on it through a page of their own.
            m_first = m_doc->LoadPage(0);
        }
    }
    PdfDocument* Doc() const { return m_doc.get(); }
    PdfPage* First() const { return m_first; }
    // The location of the object at index on a page read for the purpose.
    PdfObjectLocation LocationOn(int page, int index) const
    {
        // CreatePage gives a separate page that the caller owns and that does not become a loaded
        // page of the document. Its objects exist only after ReloadPageObjects, and the location
        // is returned by value, so it outlives the page.
        std::unique_ptr<PdfPage> temporary(m_doc->CreatePage(page));
        if (!temporary || !temporary->ReloadPageObjects(0))
            return PdfObjectLocation();
        return temporary->GetObjectLocation(temporary->GetObject(index));
    }
    // The type of every object of a page as a fresh parse of the document finds them.
    std::vector<int> TypesOn(int page) const
    {
        std::vector<int> types;
        // A new page is parsed on each call, so the result reflects the content stored in the
        // document and not the state of some page in memory. With the contents used here, 4
        // appears for a text and 1 for an image. A page that cannot be parsed gives an empty list.
        std::unique_ptr<PdfPage> temporary(m_doc->CreatePage(page));
        if (!temporary || !temporary->ReloadPageObjects(0))
            return types;
        for (int i = 0; i < temporary->GetObjectCount(); ++i)
            types.push_back(temporary->GetObject(i)->GetType());
        return types;
    }
    std::string SavedText(const std::string& name, int page) const
    {
        const std::string path = m_dir.File(name);
        folvane::PdfSaveOptions options;
        if (!m_doc->Save(path, options))
            return "<not saved>";
        // An expectation and not an assertion, because the assertion macros return without a value
        // and cannot be used in a function that returns a string.
        EXPECT_TRUE(fzdoctest::QpdfChecks(path));
        // Page indexes here count from 0 while the Poppler tools count from 1. First and last page
        // are set to the same number to read a single page.
        const std::string number = std::to_string(page + 1);
        return fzdoctest::Run({"pdftotext", "-f", number, "-l", number, path, "-"}).output;
    }
    std::string SavedImages(const std::string& name, int page) const
    {
        const std::string path = m_dir.File(name);
        folvane::PdfSaveOptions options;
        if (!m_doc->Save(path, options))
            return "<not saved>";
        const std::string number = std::to_string(page + 1);
        return fzdoctest::Run({"pdfimages", "-list", "-f", number, "-l", number, path}).output;
    }

private:
    // Declared before the document, so it is destroyed after it: the document goes away while the
    // folder that holds its file still exists.
    fzdoctest::TempDir m_dir;
    std::string m_path;
    std::unique_ptr<PdfDocument> m_doc;
    PdfPage* m_first = nullptr;
};

// Makes an image one pixel high whose width serves as its mark in the exchange test. The bitmap is
// reference counted: the reference taken here is given back once the image has been loaded from
// it, and the image stays usable afterwards.
PdfImage ImageOfWidth(PdfDocument* doc, int width)
{
    PdfBitmap* bitmap = new PdfBitmap;
    bitmap->AddRef();
    bitmap->Allocate(width, 1, 4);
    PdfImage image;
    image.LoadBitmap(doc->GetLibraryDocument(), *bitmap);
    bitmap->Release();
    return image;
}

// Counts the images in the output of `pdfimages -list`, which begins with two header lines. Three
// line breaks therefore mean one image, and output with fewer than two line breaks counts as none.
size_t ListedImages(const std::string& list)
{
    size_t lines = 0;
    for (char c : list)
        lines += c == '\n';
    return lines < 2 ? 0 : lines - 2;
}

} // namespace

TEST(PdfPageObjectCmd, TextObjectOnAPageThatIsNotLoadedLeavesAndComesBackAtItsIndex)
{
    ThreePages doc;
    ASSERT_TRUE(doc.First());
    // Page index 1 holds Beta, Gamma and the image in this order, so object index 1 is Gamma.
    // Having a neighbour on both sides makes a wrong index visible when the object comes back.
    const PdfObjectLocation gamma = doc.LocationOn(1, 1);
    ASSERT_TRUE(gamma.IsUsable());
    // The extra parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    ASSERT_EQ((std::vector<int>{4, 4, 1}), doc.TypesOn(1));

    // With kAdded the object counts as already on the page, so Undo takes it out and Redo puts it
    // back. With kRemoved the two directions change places.
    PdfTextObjectCmd command(doc.Doc(), PdfTextObjectCmd::kAdded, gamma);
    EXPECT_EQ(1, command.Undo());
    // While the object is off the page the command holds it. After a successful Redo it holds
    // nothing, which is why another Redo further down returns 0.
    EXPECT_NE(nullptr, command.GetHeldObject());
    // Pages are looked up by object number here: 6 is the dictionary of the second page. The
    // command must do its work without turning it into a loaded page.
    EXPECT_EQ(nullptr, doc.Doc()->GetLoadedPageById(6));
    // The fresh parse already lacks the text although nothing has been saved, so Undo itself
    // stored the changed content in the document.
    EXPECT_EQ((std::vector<int>{4, 1}), doc.TypesOn(1));
    const std::string without = doc.SavedText("without.pdf", 1);
    EXPECT_NE(std::string::npos, without.find("Beta"));
    EXPECT_EQ(std::string::npos, without.find("Gamma"));

    EXPECT_EQ(1, command.Redo());
    EXPECT_EQ(nullptr, command.GetHeldObject());
    EXPECT_EQ((std::vector<int>{4, 4, 1}), doc.TypesOn(1));
    EXPECT_NE(std::string::npos, doc.SavedText("with.pdf", 1).find("Gamma"));
    // Nothing held: a second put back does nothing.
    EXPECT_EQ(0, command.Redo());
    EXPECT_EQ(nullptr, doc.Doc()->GetLoadedPageById(6));

    // Taken out again and the command dropped while it holds the object.
    std::unique_ptr<PdfTextObjectCmd> again(new PdfTextObjectCmd(doc.Doc(), PdfTextObjectCmd::kAdded, gamma));
    EXPECT_EQ(1, again->Undo());
    // Destroying the command while it holds the object must not put the object back: the content
    // stored by Undo stays as it is.
    again.reset();
    EXPECT_EQ((std::vector<int>{4, 1}), doc.TypesOn(1));
}

TEST(PdfPageObjectCmd, TextObjectRemovedFromTheLoadedPageByItsFirstRedo)
{
    ThreePages doc;
    ASSERT_TRUE(doc.First());
    const PdfObjectLocation alpha = doc.First()->GetObjectLocation(doc.First()->GetObject(0));
    PdfTextObjectCmd command(doc.Doc(), PdfTextObjectCmd::kRemoved, alpha);
    // For a removal the first Redo does the removing, so the command can be created while the
    // object is still in place.
    EXPECT_EQ(1, command.Redo());
    // On a loaded page the change is made on that page itself and marks it dirty. The save that
    // follows still writes it without the page being unloaded first.
    EXPECT_TRUE(doc.First()->IsDirty());
    EXPECT_EQ(1, doc.First()->GetObjectCount());
    EXPECT_EQ(std::string::npos, doc.SavedText("removed.pdf", 0).find("Alpha"));
    EXPECT_EQ(1, command.Undo());
    ASSERT_EQ(2, doc.First()->GetObjectCount());
    // The text is back at index 0, in front of the image. Had it been appended instead, the object
    // at index 0 would be the image and AsText would give null.
    EXPECT_NE(nullptr, doc.First()->GetObject(0)->AsText());
    EXPECT_NE(std::string::npos, doc.SavedText("restored.pdf", 0).find("Alpha"));
}

TEST(PdfPageObjectCmd, ImageObjectOnAPageThatIsNotLoadedIsRemovedAndPutBack)
{
    ThreePages doc;
    ASSERT_TRUE(doc.First());
    const PdfObjectLocation image = doc.LocationOn(1, 2);
    ASSERT_EQ(1, image.type);
    PdfImageObjectCmd command(doc.Doc(), PdfImageObjectCmd::kRemoved, image);
    EXPECT_EQ(1, command.Redo());
    EXPECT_NE(nullptr, command.GetHeldObject());
    // The listing comes from a saved copy read by another program, so it shows that the image is
    // gone from the page's output and not just from the object list.
    EXPECT_EQ(0u, ListedImages(doc.SavedImages("no-image.pdf", 1)));
    EXPECT_EQ((std::vector<int>{4, 4}), doc.TypesOn(1));
    EXPECT_EQ(1, command.Undo());
    EXPECT_EQ(1u, ListedImages(doc.SavedImages("image-back.pdf", 1)));
    EXPECT_EQ((std::vector<int>{4, 4, 1}), doc.TypesOn(1));
    EXPECT_EQ(nullptr, doc.Doc()->GetLoadedPageById(6));
}

TEST(PdfPageObjectCmd, ImageObjectOnTheLoadedPageKeepsItsElementId)
{
    ThreePages doc;
    PdfPage* page = doc.First();
    ASSERT_TRUE(page);
    ASSERT_EQ(1u, page->GetImageElements().size());
    // The id is noted before the object leaves. Later it shows that putting the object back
    // restores the element under its old id instead of giving out a new one.
    const int32_t elementId = page->GetImageElements()[0]->GetId();
    const PdfObjectLocation image = page->GetObjectLocation(page->GetImageElements()[0]->GetPageObject());
    PdfImageObjectCmd command(doc.Doc(), PdfImageObjectCmd::kAdded, image);
    EXPECT_EQ(1, command.Undo());
    EXPECT_TRUE(page->GetImageElements().empty());
    EXPECT_EQ(1, command.Redo());
    ASSERT_EQ(1u, page->GetImageElements().size());
    EXPECT_EQ(elementId, page->GetImageElements()[0]->GetId());
    // The image returns to index 1, behind the text Alpha, which is the place its location
    // recorded.
    EXPECT_EQ(1, page->IndexOfObject(page->GetImageElements()[0]->GetPageObject()));
}

TEST(PdfPageObjectCmd, StaleFormsAndUnreadablePagesChangeNothing)
{
    ThreePages doc(true);
    ASSERT_TRUE(doc.First());
    PdfObjectLocation stale = doc.First()->GetObjectLocation(doc.First()->GetObject(0));
    // No object 999 exists in this file, whose numbers end at 10. The index is still valid on the
    // page, so a command that ignored the form ids would take out the wrong object.
    stale.formIds = {999};
    PdfObjectLocation staleUnloaded = doc.LocationOn(1, 0);
    staleUnloaded.formIds = {999};
    PdfObjectLocation unreadable;
    // Page ids are object numbers, and 9 is the page whose content does not decode. The location
    // is built by hand because there is no parsed object to take one from.
    unreadable.pageId = 9;
    unreadable.index = 0;
    for (const PdfObjectLocation& location : {stale, staleUnloaded, unreadable}) {
        // Each location is tried with both text kinds and in both directions. A failed first step
        // must leave the command holding nothing, so the opposite step has nothing to put back and
        // returns 0 too.
        PdfTextObjectCmd text(doc.Doc(), PdfTextObjectCmd::kAdded, location);
        EXPECT_EQ(0, text.Undo());
        EXPECT_EQ(0, text.Redo());
        PdfTextObjectCmd removed(doc.Doc(), PdfTextObjectCmd::kRemoved, location);
        EXPECT_EQ(0, removed.Redo());
        EXPECT_EQ(0, removed.Undo());
        PdfImageObjectCmd image(doc.Doc(), PdfImageObjectCmd::kRemoved, location);
        EXPECT_EQ(0, image.Redo());
        EXPECT_EQ(0, image.Undo());
        EXPECT_EQ(nullptr, image.GetHeldObject());
    }
    // The first page still has its text and its image and is not dirty: a refused command does not
    // even mark the page as changed.
    EXPECT_EQ(2, doc.First()->GetObjectCount());
    EXPECT_FALSE(doc.First()->IsDirty());
    // The page whose content does not decode keeps its bytes.
    const folvane::FzObject stream = folvane::FzObject::LoadObject(doc.Doc()->GetLibraryDocument(), 10, 0);
    // The raw read skips the Flate filter that this content names but does not satisfy, so the
    // bytes can be compared with the text the file was built from.
    const folvane::FzBuffer raw = stream.ReadRawStream();
    EXPECT_EQ("0 0 100 100 re f", std::string(reinterpret_cast<const char*>(raw.GetData()), raw.GetLength()));
    // Unknown kinds do nothing either way.
    PdfImageObjectCmd unknown(doc.Doc(), 7, doc.First()->GetObjectLocation(doc.First()->GetObject(1)));
    EXPECT_EQ(0, unknown.Undo());
    EXPECT_EQ(0, unknown.Redo());
}

TEST(PdfPageObjectCmd, ImageExchangeSwapsOnTheLoadedPageOnly)
{
    ThreePages doc;
    PdfPage* page = doc.First();
    ASSERT_TRUE(page);
    folvane::PdfImageObject* object = page->GetImageElements()[0]->GetImageObject();
    const PdfObjectLocation location = page->GetObjectLocation(object);
    // Puts the image of width 3 on the page and receives the former one, of width 2. The widths
    // are what identify the two images from here on.
    const PdfImage previous = page->ReplaceLocatedImage(location, ImageOfWidth(doc.Doc(), 3));
    ASSERT_EQ(2, previous.GetWidth());

    PdfImageObjectCmd command(doc.Doc(), PdfImageObjectCmd::kImageExchanged, location);
    // The command is given the image that is not on the page. Each successful step then swaps it
    // with the one in place: after Undo the page shows width 2 and the command keeps 3, after Redo
    // the reverse.
    command.SetImage(previous);
    EXPECT_EQ(1, command.Undo());
    EXPECT_EQ(2, object->GetImage().GetWidth());
    EXPECT_EQ(3, command.GetImage().GetWidth());
    EXPECT_EQ(1, command.Redo());
    EXPECT_EQ(3, object->GetImage().GetWidth());
    EXPECT_EQ(2, command.GetImage().GetWidth());
    // The former image is still object 8 after two swaps, so it is the file's own image that
    // travels and not a new object made from its pixels.
    EXPECT_EQ(8, command.GetImage().GetObjectNumber());
    EXPECT_EQ(1, command.Undo());
    EXPECT_EQ(2, object->GetImage().GetWidth());
    EXPECT_EQ(1u, ListedImages(doc.SavedImages("exchanged.pdf", 0)));

    // No temporary page for an exchange; an empty image exchanges nothing.
    PdfImageObjectCmd unloaded(doc.Doc(), PdfImageObjectCmd::kImageExchanged, doc.LocationOn(1, 2));
    unloaded.SetImage(ImageOfWidth(doc.Doc(), 5));
    EXPECT_EQ(0, unloaded.Undo());
    // The refused exchange leaves the command's image where it was, so the image of width 5 is not
    // lost.
    EXPECT_EQ(5, unloaded.GetImage().GetWidth());
    PdfImageObjectCmd empty(doc.Doc(), PdfImageObjectCmd::kImageExchanged, location);
    EXPECT_EQ(0, empty.Redo());
    EXPECT_EQ(2, object->GetImage().GetWidth());
}

TEST(PdfPageObjectCmd, TextInsideAFormOfAPageThatIsNotLoadedIsStoredInTheForm)
{
    fzdoctest::TempDir dir;
    const std::string form = "BT /F1 12 Tf 10 10 Td (Inside) Tj ET BT /F1 12 Tf 10 40 Td (Kept) Tj ET";
    // Left open after /Contents so that both pages share all but the content number. Both name the
    // form Fx0 in their resources, but only the content of the second page paints it.
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /Font << /F1 5 0 R >> "
                             "/XObject << /Fx0 7 0 R >> >> /Contents ";
    const std::string path = dir.File("form.pdf");
    // The numbers follow from the order: 3 and 4 are the pages, 5 the font, 6 the content of the
    // first page, 7 the form and 8 the content of the second page.
    fzdoctest::WriteFile(path, fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        page + "6 0 R >>",
        page + "8 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        Stream("", "BT /F1 12 Tf 10 200 Td (First) Tj ET"),
        Stream("/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Resources << /Font << /F1 5 0 R >> >>", form),
        Stream("", "q 1 0 0 1 50 50 cm /Fx0 Do Q"),
    }));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    ASSERT_TRUE(doc->LoadPage(0));
    PdfObjectLocation inside;
    {
        // The temporary page lives just long enough to take the location. What remains are numbers
        // and indexes, so the command has to find the text again on its own.
        std::unique_ptr<PdfPage> temporary(doc->CreatePage(1));
        ASSERT_TRUE(temporary && temporary->ReloadPageObjects(0));
        folvane::PdfFormObject* placed = temporary->GetObject(0)->AsForm();
        ASSERT_TRUE(placed && placed->GetForm());
        inside = temporary->GetObjectLocation(placed->GetForm()->GetObject(0));
    }
    // The location names the way into the form by object number: 7 is the form stream. An object
    // directly on the page has no such step to take.
    ASSERT_EQ((std::vector<uint64_t>{7}), inside.formIds);
    auto savedText = [&](const std::string& name) {
        const std::string out = dir.File(name);
        folvane::PdfSaveOptions options;
        EXPECT_TRUE(doc->Save(out, options));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        return fzdoctest::Run({"pdftotext", "-f", "2", "-l", "2", out, "-"}).output;
    };
    PdfTextObjectCmd command(doc.get(), PdfTextObjectCmd::kAdded, inside);
    EXPECT_EQ(1, command.Undo());
    std::string text = savedText("out.pdf");
    EXPECT_EQ(std::string::npos, text.find("Inside"));
    // The second text of the form has to survive. That tells a form rewritten without one object
    // from a form that was emptied or dropped from the page.
    EXPECT_NE(std::string::npos, text.find("Kept"));
    EXPECT_EQ(1, command.Redo());
    text = savedText("back.pdf");
    EXPECT_NE(std::string::npos, text.find("Inside"));
    EXPECT_NE(std::string::npos, text.find("Kept"));
    EXPECT_EQ(nullptr, doc->GetLoadedPageById(4));
}
