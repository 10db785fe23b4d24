/*
 * Checks what forms and a page share as holders of page objects: the ordered object list with its
 * ids, the resource dictionary with its generated names, and the writing of content from the
 * objects. Most tests run in memory on one form built in a fresh document, and compare id
 * sequences, resource names or decoded stream text. Content is regenerated only when a holder is
 * marked modified or the writer is forced, so tests set that flag before WriteBack. The last test
 * saves a real page and has command line tools read it back.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PdfContentParserTestSupport.h"
#include "PdfPageTestSupport.h"
#include "fz/FzPage.h"
#include "content/PdfContentWriter.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "page/PdfPage.h"
#include "content/PdfTextObject.h"

using namespace folvane;
using pagetest::Add;
using pagetest::AddStream;
using pagetest::Decoded;
using pagetest::Parse;
using pagetest::TestObject;

namespace {

// Each test starts with an empty form that has its own Resources, in a document of its own, so
// object ids start at 1 and generated names at number 0.
class PdfPageObjectHolderTest : public ::testing::Test {
protected:
    void SetUp() override { form = pagetest::NewForm(t); }

    // Appends n objects and returns them in order.
    std::vector<PdfPageObject*> Fill(PdfPageObjectHolder& holder, int n)
    {
        std::vector<PdfPageObject*> objects;
        for (int i = 0; i < n; ++i) {
            // The constructor takes the holder but does not insert the object. It does use up an
            // id, and AppendObject then places the object in the list.
            objects.push_back(new TestObject(&holder));
            holder.AppendObject(objects.back());
        }
        return objects;
    }

    // Ids in list order. Since an id stays with its object, the result shows how a sequence of
    // insertions and moves rearranged the list.
    static std::vector<int> Ids(const PdfPageObjectHolder& holder)
    {
        std::vector<int> ids;
        for (auto it = holder.Begin(); it != holder.End(); ++it)
            ids.push_back((*it)->GetId());
        return ids;
    }

    // Adds a new indirect dictionary on every call, so two calls give fonts with equal content but
    // different object numbers.
    FzObject HelveticaDict() { return Add(t, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>"); }

    // Declared before the form, so it is destroyed after it: the form's objects live in this
    // document.
    TestLibDoc t;
    std::unique_ptr<PdfForm> form;
};

TEST_F(PdfPageObjectHolderTest, SequenceInsertionsFollowTheirIndexRules)
{
    std::vector<PdfPageObject*> o = Fill(*form, 4);
    EXPECT_EQ(Ids(*form), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(form->GetObject(-1), nullptr);
    EXPECT_EQ(form->GetObject(4), nullptr);
    EXPECT_EQ(form->IndexOfObject(o[2]), 2);

    // First object to index 2 of four: it ends up third.
    EXPECT_EQ(form->MoveObject(o[0], 2), 1);
    EXPECT_EQ(Ids(*form), (std::vector<int>{2, 3, 1, 4}));
    // Lives on the stack and is never inserted, so the form must not come to own it. Its
    // construction still consumes id 5, which is why the next objects are numbered from 6.
    TestObject stranger(form.get());
    EXPECT_EQ(form->MoveObject(&stranger, 0), 0);

    auto* atCount = new TestObject(form.get());
    // An index equal to the count appends, and so does -1 below, giving 6 and 7 at the end; only
    // index 0 puts 8 in front.
    form->InsertObjectAt(form->GetObjectCount(), atCount);
    auto* atMinusOne = new TestObject(form.get());
    form->InsertObjectAt(-1, atMinusOne);
    auto* atZero = new TestObject(form.get());
    form->InsertObjectAt(0, atZero);
    EXPECT_EQ(Ids(*form), (std::vector<int>{8, 2, 3, 1, 4, 6, 7}));

    auto* before = new TestObject(form.get());
    form->InsertObjectBefore(o[1], before);
    auto* after = new TestObject(form.get());
    form->InsertObjectAfter(o[1], after);
    auto* afterMissing = new TestObject(form.get());
    // A reference object that is not in the list, or is null as below, does not lose the new
    // object: it goes to the end, as 11 and 12 show.
    form->InsertObjectAfter(&stranger, afterMissing);
    auto* beforeNull = new TestObject(form.get());
    form->InsertObjectBefore(nullptr, beforeNull);
    EXPECT_EQ(Ids(*form), (std::vector<int>{8, 9, 2, 10, 3, 1, 4, 6, 7, 11, 12}));
    // Editing the list does not mark the form as modified. Code that wants the change written must
    // call SetModified itself.
    EXPECT_FALSE(form->IsModified());
}

TEST_F(PdfPageObjectHolderTest, IdsAreNeverReusedAndRemovalHandsOverOwnership)
{
    std::vector<PdfPageObject*> o = Fill(*form, 3);
    EXPECT_EQ(form->FindObjectById(0), nullptr);
    EXPECT_EQ(form->FindObjectById(-3), nullptr);
    EXPECT_EQ(form->FindObjectById(2), o[1]);

    // The removed object is not deleted but handed to the caller, who must insert it again or
    // delete it.
    PdfPageObject* taken = form->RemoveObjectAt(1);
    ASSERT_EQ(taken, o[1]);
    EXPECT_EQ(form->FindObjectById(2), nullptr);
    // The object has already left the list, so a second removal finds nothing and returns null, as
    // does an index past the end.
    EXPECT_EQ(form->RemoveObject(taken), nullptr);
    EXPECT_EQ(form->RemoveObjectAt(5), nullptr);
    // Reinsertion passes ownership back to the form and keeps the old id, 2, instead of drawing a
    // new one.
    form->InsertObjectAt(0, taken);
    EXPECT_EQ(taken->GetId(), 2);
    EXPECT_EQ(taken->GetHolder(), form.get());

    form->DeleteAllObjects();
    EXPECT_EQ(form->GetObjectCount(), 0);
    auto* next = new TestObject(form.get());
    form->AppendObject(next);
    // Ids 1 to 3 were given out and the list is now empty, yet the counter goes on at 4. An id
    // kept from before can therefore not match a newer object.
    EXPECT_EQ(next->GetId(), 4);
}

TEST_F(PdfPageObjectHolderTest, NewResourceNamesTakeTheFirstFreeNumber)
{
    // Asking for a name only searches and reserves nothing: the number moves on once a resource
    // has been added under it.
    auto bare = pagetest::NewFormWithoutResources(t);
    EXPECT_EQ(bare->NewImageName(), "VYIMG0");
    EXPECT_EQ(bare->NewFormName(), "VYX0");
    FzObject image = Add(t, "<</Type/XObject/Subtype/Image/Width 1/Height 1>>");
    bare->AddImageResource("VYIMG0", image);
    EXPECT_TRUE(bare->GetDictionary().DictGet("Resources").IsDict());
    EXPECT_EQ(bare->GetXObject("VYIMG0").GetObjectNumber(), image.GetObjectNumber());
    EXPECT_EQ(bare->NewImageName(), "VYIMG1");
    // Images and forms are both XObjects, but their prefixes are numbered separately, so VYIMG0
    // does not use up VYX0.
    EXPECT_EQ(bare->NewFormName(), "VYX0");

    form->AddFontResource("VYF0", HelveticaDict());
    form->AddFontResource("VYF2", HelveticaDict());
    // The lowest gap is filled first: with 0 and 2 taken the name is 1, with 0, 1 and 2 it is 3,
    // and once 0 is removed it is 0 again.
    EXPECT_EQ(form->NewFontName(), "VYF1");
    form->AddFontResource("VYF1", HelveticaDict());
    EXPECT_EQ(form->NewFontName(), "VYF3");
    form->RemoveFontResource("VYF0");
    EXPECT_EQ(form->NewFontName(), "VYF0");
    EXPECT_EQ(form->NewExtGStateName(), "VYGS0");
    form->AddExtGStateResource("VYGS0", Parse(t, "<</ca 0.5>>"));
    EXPECT_EQ(form->NewExtGStateName(), "VYGS1");
    EXPECT_TRUE(form->GetExtGState("VYGS0").IsDict());

    // Removing or looking up what is not there changes nothing.
    form->RemoveXObject("Nothing");
    form->RemoveResource("Shading", "Sh0");
    EXPECT_TRUE(form->GetResource("Shading", "Sh0").IsEmpty());
    EXPECT_TRUE(form->GetFontResource("Missing").IsEmpty());
}

TEST_F(PdfPageObjectHolderTest, XObjectLookupsCompareObjectNumbers)
{
    FzObject image = Add(t, "<</Type/XObject/Subtype/Image/Width 1/Height 1>>");
    form->AddImageResource("Im7", image);
    EXPECT_EQ(form->FindXObjectResourceName(image), "Im7");
    // A direct dictionary has no object number to compare, so no name is found and the result is
    // the empty string.
    EXPECT_EQ(form->FindXObjectResourceName(Parse(t, "<<>>")), "");

    std::unique_ptr<PdfForm> inner = pagetest::NewForm(t);
    // Read before release() below, which leaves the unique_ptr empty.
    const uint64_t innerId = inner->GetObjectId();
    // Puts an object that is not a form first, so the lookup has to pass over it to reach the
    // placed form.
    Fill(*form, 1);
    auto* placed = new PdfFormObject(form.get(), inner.release());
    form->AppendObject(placed);
    EXPECT_EQ(form->FindXObjectById(innerId), placed);
    // Only the number counts: a different generation in the high half still finds it.
    EXPECT_EQ(form->FindXObjectById(innerId | (uint64_t(3) << 32)), placed);
    // The image is listed in the resources but no object in the list places it. This lookup goes
    // through the objects, unlike FindXObjectResourceName.
    EXPECT_EQ(form->FindXObjectById(image.GetObjectNumber()), nullptr);
}

TEST_F(PdfPageObjectHolderTest, RegisteringAFontReusesTheNameThatListsIt)
{
    FzObject dict = HelveticaDict();
    PdfFont first = form->RegisterFontDictionary(dict);
    ASSERT_TRUE(first.IsLoaded());
    EXPECT_EQ(first.GetResourceName(), "VYF0");
    EXPECT_EQ(form->GetFontResource("VYF0").GetObjectNumber(), dict.GetObjectNumber());
    PdfFont again = form->RegisterFontDictionary(dict);
    EXPECT_EQ(again.GetResourceName(), "VYF0");
    EXPECT_EQ(form->GetResources().DictGet("Font").DictLength(), 1);
    // Source number 0 marks a font that belongs to this holder, as opposed to one imported from
    // another.
    EXPECT_EQ(first.GetSourceNumber(), 0);

    // A dictionary that does not load as a font must leave no entry behind, so the Font dictionary
    // still has one key afterwards.
    PdfFont broken = form->RegisterFontDictionary(Add(t, "<</Type/Font/Subtype/Type0/DescendantFonts 5>>"));
    EXPECT_FALSE(broken.IsLoaded());
    EXPECT_EQ(form->GetResources().DictGet("Font").DictLength(), 1);

    // The text state's font is found again under its key, whichever name it was loaded with.
    PdfTextState state;
    state.SetFont(PdfFont(FzFont(dict, FzObject(), "Other")));
    EXPECT_EQ(form->FindFontResourceName(state), "VYF0");
    EXPECT_EQ(form->FindFontResourceName(PdfTextState()), "");
    EXPECT_FALSE(form->LoadFontResource("Missing").IsLoaded());
    EXPECT_TRUE(form->LoadFontResource("VYF0").IsLoaded());
}

TEST_F(PdfPageObjectHolderTest, InlineFontDictionariesAreFoundByResourceName)
{
    // Both dictionaries are direct and equal in content, so neither object number nor content
    // tells them apart. Only the resource name the font was loaded under can lead back to B and
    // not to A.
    form->AddFontResource("A", Parse(t, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>"));
    form->AddFontResource("B", Parse(t, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>"));
    PdfTextState state;
    state.SetFont(form->LoadFontResource("B"));
    ASSERT_TRUE(state.GetFont().IsLoaded());
    EXPECT_EQ(form->FindFontResourceName(state), "B");
}

TEST_F(PdfPageObjectHolderTest, ImportingAFontCopiesItOnceFromTheSourceHolder)
{
    std::unique_ptr<PdfForm> source = pagetest::NewForm(t);
    source->AddFontResource("F9", HelveticaDict());
    const uint64_t sourceId = source->GetObjectId();

    PdfFont imported = form->ImportFont(sourceId, "F9");
    ASSERT_TRUE(imported.IsLoaded());
    EXPECT_EQ(imported.GetResourceName(), "VYF0");
    // The copy remembers where it came from as a pair of source object number and source name. The
    // cast keeps the low half of the id, which is the object number.
    EXPECT_EQ(imported.GetSourceNumber(), static_cast<int32_t>(sourceId));
    EXPECT_EQ(imported.GetSourceName(), "F9");
    // A shallow direct copy: the same BaseFont object, not the same dictionary.
    FzObject copy = form->GetFontResource("VYF0");
    EXPECT_FALSE(copy.IsIndirect());
    EXPECT_EQ(copy.DictGet("BaseFont").ToName(), "Helvetica");

    // The pair of source number and name is already known, so the second import returns the first
    // font and adds neither a list entry nor a resource.
    PdfFont again = form->ImportFont(sourceId, "F9");
    EXPECT_EQ(again.GetResourceName(), "VYF0");
    EXPECT_EQ(form->GetFonts().size(), 1u);
    EXPECT_EQ(form->GetResources().DictGet("Font").DictLength(), 1);
    // The lookup goes by the name in the source, F9, while the font found carries its name in this
    // form, VYF0.
    EXPECT_EQ(form->FindFontByKey(static_cast<int32_t>(sourceId), "F9").GetResourceName(), "VYF0");
    EXPECT_FALSE(form->FindFontByKey(static_cast<int32_t>(sourceId), "F8").IsLoaded());

    EXPECT_FALSE(form->ImportFont(sourceId, "Missing").IsLoaded());

    // From the holder itself: its own resource, and the font list is left alone.
    PdfFont own = form->ImportFont(form->GetObjectId(), "VYF0");
    EXPECT_TRUE(own.IsLoaded());
    EXPECT_EQ(own.GetSourceNumber(), 0);
    EXPECT_EQ(form->GetFonts().size(), 1u);
}

TEST_F(PdfPageObjectHolderTest, FormWithoutResourcesUsesTheEnclosingHolders)
{
    std::unique_ptr<PdfForm> middle = pagetest::NewFormWithoutResources(t);
    std::unique_ptr<PdfForm> inner = pagetest::NewFormWithoutResources(t);
    // Plain pointers are kept because ownership moves into the form objects below, which leaves
    // both unique_ptrs empty.
    PdfForm* middleForm = middle.get();
    PdfForm* innerForm = inner.get();
    auto* placeMiddle = new PdfFormObject(form.get(), middle.release());
    form->AppendObject(placeMiddle);
    auto* placeInner = new PdfFormObject(middleForm, inner.release());
    middleForm->AppendObject(placeInner);

    // Neither nested form has Resources, so the registration climbs two levels, from inner through
    // middle to the outer form, and the name is chosen there. Creating Resources on the way would
    // hide the outer ones.
    PdfFont font = innerForm->RegisterFontDictionary(HelveticaDict());
    EXPECT_EQ(font.GetResourceName(), "VYF0");
    EXPECT_TRUE(innerForm->GetDictionary().DictGet("Resources").IsEmpty());
    EXPECT_TRUE(middleForm->GetDictionary().DictGet("Resources").IsEmpty());
    EXPECT_FALSE(form->GetFontResource("VYF0").IsEmpty());

    // A form standing alone gets Resources of its own.
    auto alone = pagetest::NewFormWithoutResources(t);
    // Reading does not create the dictionary; the first resource added does.
    EXPECT_TRUE(alone->GetResources().IsEmpty());
    alone->AddExtGStateResource("GS0", Parse(t, "<<>>"));
    EXPECT_TRUE(alone->GetDictionary().DictGet("Resources").DictGet("ExtGState").IsDict());
}

TEST_F(PdfPageObjectHolderTest, WritingRegeneratesOnlyModifiedOrForcedContent)
{
    FzObject dict = form->GetDictionary();
    dict.SetStreamBuffer(FzBuffer(t.Get(), "old", 3));
    Fill(*form, 1);

    // Returns 1 although nothing is written: the form is not modified, so the old stream stays in
    // spite of the object just added.
    EXPECT_EQ(form->WriteBack(false), 1);
    EXPECT_EQ(Decoded(dict), "old");
    // Without force or the modified flag the matrix is ignored as well, and the stream is not
    // wrapped.
    EXPECT_EQ(PdfContentWriter(form.get()).WriteWrapped(false, PdfMatrix{2, 0, 0, 2, 0, 0}), 1);
    EXPECT_EQ(Decoded(dict), "old");

    form->SetModified(true);
    EXPECT_EQ(form->WriteBack(false), 1);
    EXPECT_EQ(Decoded(dict), "q  X Q\n");
    EXPECT_EQ(dict.DictGet("Filter").ToName(), "FlateDecode");
    // Writing does not clear the flag.
    EXPECT_TRUE(form->IsModified());

    auto empty = pagetest::NewForm(t);
    EXPECT_EQ(PdfContentWriter(empty.get()).Write(true), 1);
    EXPECT_EQ(Decoded(empty->GetDictionary()), "");
    // Forced writing of a form without objects still emits the wrapper: q, the matrix with cm, and
    // Q, with nothing between them.
    EXPECT_EQ(PdfContentWriter(empty.get()).WriteWrapped(true, PdfMatrix{2, 0, 0, 2, 0, 0}), 1);
    EXPECT_EQ(Decoded(empty->GetDictionary()),
              "q  2.000000 0.000000 0.000000 2.000000 0.000000 0.000000 cm  Q");
}

TEST_F(PdfPageObjectHolderTest, ModifiedNestedFormIsRegeneratedAndItsBBoxGrows)
{
    std::unique_ptr<PdfForm> inner = pagetest::NewForm(t, PdfRect{0, 0, 50, 50});
    PdfForm* innerForm = inner.get();
    auto* moved = new TestObject(innerForm);
    // Lies partly outside the form's box of 0 to 50, so the box has to grow to take it in.
    moved->SetBBox(PdfRect{100, 10, 150, 60});
    innerForm->AppendObject(moved);
    auto* placed = new PdfFormObject(form.get(), inner.release());
    placed->SetXObjectName("Fm0");
    form->AppendObject(placed);

    // Without force an unmodified form returns its current box, although the object reaches to
    // 150.
    EXPECT_EQ(innerForm->UpdateBBox(false).x1, 50);
    auto emptyForm = pagetest::NewForm(t, PdfRect{0, 0, 50, 50});
    // Forced on a form without objects, the result is an empty box, but the stored box is kept and
    // still ends at 50.
    EXPECT_EQ(emptyForm->UpdateBBox(true).x1, 0);
    EXPECT_EQ(emptyForm->GetBBox().x1, 50);

    innerForm->SetModified(true);
    form->SetModified(true);
    // Writing the outer form also writes the modified form placed in it, so one call updates both
    // streams and the inner box.
    form->WriteBack(false);
    EXPECT_EQ(Decoded(form->GetDictionary()), "q  /Fm0 Do Q\n");
    EXPECT_EQ(Decoded(innerForm->GetDictionary()), "q  X Q\n");
    // The union of the old box 0, 0, 50, 50 and the object's 100, 10, 150, 60 is 0, 0, 150, 60:
    // the box grows and does not shrink to the objects.
    const PdfRect box = innerForm->GetBBox();
    EXPECT_EQ(box.x0, 0);
    EXPECT_EQ(box.y0, 0);
    EXPECT_EQ(box.x1, 150);
    EXPECT_EQ(box.y1, 60);
}

// ---------------------------------------------------------------------------------------------
// A page as holder, checked by independent readers after saving.

std::string RunProgram(std::vector<std::string> args, int* status)
{
    // Every run truncates and reuses this one file, so the output is read back before returning.
    const std::string outPath = std::string(TAVRIN_TEST_TMP) + "/holder-run.txt";
    // The entries point into the strings of args, which is taken by value so that they are
    // writable and live until the program has been waited for.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // posix_spawnp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    *status = -1;
    // If the program cannot be started, status stays -1, for which WIFEXITED is false, so callers
    // see a failure. The wait must end before the file is read, or the output could be incomplete.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, status, 0);
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(outPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(PdfPageObjectHolderTest, PageContentWrittenFromObjectsIsReadByOtherReaders)
{
    FzObject first = AddStream(t, "<<>>", "0 0 m 10 10 l S");
    FzObject second = AddStream(t, "<<>>", "BT ET");
    // Gives the page an array of two content streams, so that the write has to replace an array
    // and not just refill a single stream.
    FzObject streams = FzObject::NewArray(t.Get(), 2);
    streams.ArrayPush(first);
    streams.ArrayPush(second);
    const FzObject pageRef = parsertest::AddPageWithContents(t, PdfRect{0, 0, 300, 200}, streams);
    ASSERT_FALSE(pageRef.IsEmpty());
    // Declared before the page that is given its address, so it is destroyed after it.
    FzPage fzPage(pageRef);
    PdfPage page(nullptr, &fzPage);
    EXPECT_TRUE(page.IsPage());
    EXPECT_EQ(page.AsForm(), nullptr);
    EXPECT_EQ(static_cast<int32_t>(page.GetObjectId()), fzPage.GetObjectNumber());

    PdfFont font = page.RegisterFontDictionary(HelveticaDict());
    ASSERT_TRUE(font.IsLoaded());
    auto* text = new PdfTextObject(&page);
    text->GetTextState().SetFont(font);
    text->GetTextState().SetFontSize(24);
    const float red[3] = {1, 0, 0};
    text->GetColorState().SetColor("DeviceRGB", red, 3, false);
    // The parentheses are chosen because they delimit strings in PDF: the writer has to escape
    // them, and the reader has to give them back plain.
    text->SetCharacters({"Hello (holder)"}, {0});
    text->SetOrigin(PdfPoint{20, 100});
    page.AppendObject(text);
    page.SetModified(true);
    page.WriteBack(false);

    // The array has given way to one stream with a number other than the first one's. It holds
    // only the text object, since the old path was never loaded into the page's object list.
    FzObject contents = page.GetContents();
    ASSERT_TRUE(contents.IsStream());
    EXPECT_NE(contents.GetObjectNumber(), first.GetObjectNumber());
    EXPECT_EQ(Decoded(contents), "q  BT  1.000000 0.000000 0.000000  rg  /VYF0 24.000000 Tf  0 Tr "
                                 " 20.000000 100.000000 TD  [(Hello \\(holder\\))] TJ  ET Q\n");

    // The result is not checked because the directory may already exist. It has to be there before
    // both the save and RunProgram, which puts its output file in it.
    mkdir(TAVRIN_TEST_TMP, 0755);
    const std::string path = std::string(TAVRIN_TEST_TMP) + "/holder-page.pdf";
    ASSERT_TRUE(parsertest::SaveDocument(t, path));

    int status = 0;
    RunProgram({"qpdf", "--check", path}, &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "qpdf --check failed";
    // The final "-" makes pdftotext write to standard output, which RunProgram captures.
    const std::string text1 = RunProgram({"pdftotext", path, "-"}, &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(text1.find("Hello (holder)"), std::string::npos) << text1;
}

} // namespace
