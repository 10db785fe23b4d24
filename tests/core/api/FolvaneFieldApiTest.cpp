// The form-field exports: the lists against what qpdf reads of the same files, the list and
// buffer rules at null, one-short and exact capacities, the field edits with their ids written
// back, the signature records, and the form kind against pdfinfo.

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FolvaneApiTestSupport.h"
#include "FzDocTestSupport.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneFieldApi.h"
#include "api/FolvaneUndoApi.h"

using fzdoctest::TempDir;

using apitest::DocPtr;

namespace {

// Gives a null pointer unless the load reported status 0, so callers need only one check. Status
// starts at -1, so a load that never writes it also counts as failed.
DocPtr Open(const std::string& path)
{
    int32_t status = -1;
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, &status));
    return status == 0 ? std::move(doc) : DocPtr();
}

DocPtr NewDoc()
{
    FOLVANE_SIZE_s size{300, 300};
    return DocPtr(FOLVANE_NewDoc(&size, 1, nullptr));
}

// The signature fields qpdf finds, as "field widget pageN" (object numbers, page from 1).
std::set<std::string> QpdfSignatureFields(const std::string& path)
{
    // The search relies on the order in which qpdf prints a field: the "annotation" record stands
    // before "fieldtype", the field's own "object" and page position after it. The loop thus looks
    // back for the widget and forward for the rest.
    const std::string json = fzdoctest::Run({"qpdf", "--json", "--json-key=acroform", path}).output;
    std::set<std::string> out;
    // Without a "fields" key this is npos, the next search finds nothing and the set stays empty.
    const size_t fields = json.find("\"fields\"");
    for (size_t at = json.find("\"fieldtype\": \"/Sig\"", fields); at != std::string::npos;
         at = json.find("\"fieldtype\": \"/Sig\"", at + 1)) {
        const size_t begin = json.rfind("\"annotation\"", at);
        // The offsets 11 and 16 are the lengths of the searched keys with their punctuation. From
        // "92 0 R" the text up to the first space is kept, so an entry reads like "92 92 page1".
        const size_t widget = json.find("\"object\": \"", begin) + 11;
        const size_t field = json.find("\"object\": \"", at) + 11;
        const size_t page = json.find("\"pageposfrom1\": ", at) + 16;
        out.insert(json.substr(field, json.find(' ', field) - field) + " " +
                   json.substr(widget, json.find(' ', widget) - widget) + " page" +
                   json.substr(page, json.find_first_of(",\n", page) - page));
    }
    return out;
}

// Gives the value pdfinfo prints after "Form:", without the padding, or an empty text when there
// is no such line.
std::string PdfinfoForm(const std::string& path)
{
    const std::string out = fzdoctest::Run({"pdfinfo", path}).output;
    const size_t at = out.find("Form:");
    if (at == std::string::npos)
        return "";
    const size_t value = out.find_first_not_of(' ', at + 5);
    return out.substr(value, out.find('\n', value) - value);
}

// The form has an XFA stream but an empty /Fields, so the field lists of these files are expected
// to be empty. The extra catalog entries let one caller add /NeedsRendering, the sole difference
// between kind 2 and kind 3.
std::string WriteXfa(const TempDir& dir, const std::string& catalogExtra, const std::string& name)
{
    const std::string path = dir.File(name);
    fzdoctest::WriteFile(path, fzdoctest::MakePdf({
                                   "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /XFA 4 0 R >> " +
                                       catalogExtra + " >>",
                                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
                                   "<< /Length 8 >>\nstream\n<xdp:x/>\nendstream",
                               }));
    return path;
}

} // namespace

TEST(FolvaneFieldApi, ListsAgreeWithQpdfAndTheFormKindWithPdfinfo)
{
    TempDir dir;
    struct Case {
        std::string path;
        int32_t kind;
        const char* pdfinfo;
    };
    FOLVANE_SIZE_s size{100, 100};
    DocPtr blank(FOLVANE_NewDoc(&size, 1, nullptr));
    const std::string blankPath = dir.File("blank.pdf");
    // qpdf and pdfinfo read files, so the blank document has to be saved before it can be
    // compared.
    ASSERT_EQ(0, FOLVANE_SaveDoc(blank.get(), blankPath.c_str()));
    // pdfinfo says "XFA" for both kinds of XFA form; only the returned kind tells 2 from 3.
    const Case cases[] = {
        {fzdoctest::CorpusFile("form.pdf"), 1, "AcroForm"},
        {fzdoctest::CorpusFile("byrne-signed.pdf"), 1, "AcroForm"},
        {blankPath, 0, "none"},
        {WriteXfa(dir, "", "xfa.pdf"), 2, "XFA"},
        {WriteXfa(dir, "/NeedsRendering true", "xfa-dynamic.pdf"), 3, "XFA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DocPtr doc = Open(c.path);
        ASSERT_TRUE(doc);
        EXPECT_EQ(c.kind, FOLVANE_GetInteractiveFormType(doc.get()));
        EXPECT_EQ(c.pdfinfo, PdfinfoForm(c.path));

        // Every kind is listed; the signature fields among them are exactly those qpdf finds.
        const std::set<std::string> expected = QpdfSignatureFields(c.path);
        const int32_t count = FOLVANE_GetFieldCount(doc.get());
        // qpdf's set holds signature fields only, while the count covers every kind, so it may be
        // larger.
        ASSERT_GE(count, static_cast<int32_t>(expected.size()));
        // One record more than needed: the list pointer is not null even when the count is 0, and
        // the capacity lies above the count.
        std::vector<FOLVANE_FIELD_INFO_s> list(static_cast<size_t>(count) + 1);
        ASSERT_EQ(count, FOLVANE_GetFieldInfoList(doc.get(), list.data(), static_cast<uint32_t>(list.size())));
        std::set<std::string> got;
        for (int32_t i = 0; i < count; ++i) {
            const FOLVANE_FIELD_INFO_s& f = list[static_cast<size_t>(i)];
            // The list does not carry names; they are fetched with the separate name calls, which
            // copy into the caller's buffer.
            EXPECT_EQ(nullptr, f.name);
            EXPECT_LT(f.rect.x0, f.rect.x1);
            // Kind 4 is a signature field. The others were counted above but have no counterpart
            // in the set from qpdf.
            if (f.kind != 4)
                continue;
            // The page is written as a constant because each of these files has one page; the
            // check of pageId against object 3 below backs it.
            got.insert(std::to_string(f.id.objNum) + " " + std::to_string(f.widgetId.objNum) + " page1");
            EXPECT_EQ(1, FOLVANE_GetTerminalFieldCount(doc.get(), &f.id.objNum));
            EXPECT_EQ(3, f.pageId.objNum) << "the one page";
        }
        EXPECT_EQ(expected, got);
        // With a single page, the page's count has to equal the document's.
        EXPECT_EQ(count, FOLVANE_GetPageFieldCount(doc.get(), 0));
        EXPECT_EQ(static_cast<int32_t>(expected.size()), FOLVANE_GetFieldSignCount(doc.get()));
    }
}

TEST(FolvaneFieldApi, ListAndBufferRules)
{
    DocPtr doc = Open(fzdoctest::CorpusFile("byrne-signed.pdf"));
    ASSERT_TRUE(doc);
    FOLVANE_FIELD_INFO_s list[3];
    FOLVANE_FIELD_INFO_s pristine[3];
    // A byte pattern rather than zeros, so that a stray write of zeros would show as well.
    std::memset(pristine, 0x5A, sizeof pristine);
    struct Case {
        const char* what;
        std::function<int32_t(FOLVANE_FIELD_INFO_s*, uint32_t)> call;
    };
    // Object number of the first signature field, which is its own widget; the field calls take
    // object numbers by pointer.
    const int32_t author = 92;
    const Case lists[] = {
        {"document", [&](FOLVANE_FIELD_INFO_s* l, uint32_t n) { return FOLVANE_GetFieldInfoList(doc.get(), l, n); }},
        {"page", [&](FOLVANE_FIELD_INFO_s* l, uint32_t n) { return FOLVANE_GetPageFieldInfoList(doc.get(), 0, l, n); }},
    };
    for (const Case& c : lists) {
        SCOPED_TRACE(c.what);
        std::memcpy(list, pristine, sizeof list);
        // With a null list the capacity of 5 is ignored and the number of fields comes back, which
        // is how a caller learns the size to allocate.
        EXPECT_EQ(2, c.call(nullptr, 5));
        // Two fields do not fit into one record, so nothing is copied. The return value is 2 here
        // as on success, so a caller has to compare it with its capacity to know whether the list
        // was filled.
        EXPECT_EQ(2, c.call(list, 1)) << "one short";
        EXPECT_EQ(0, std::memcmp(list, pristine, sizeof list));
        EXPECT_EQ(2, c.call(list, 2)) << "exact";
        EXPECT_EQ(92, list[0].id.objNum);
        EXPECT_EQ(94, list[1].id.objNum);
        // The third record keeps its pattern: the call writes no further than the two records it
        // reports.
        EXPECT_EQ(0, std::memcmp(&list[2], &pristine[2], sizeof list[2])) << "nothing past the records";
    }
    EXPECT_EQ(1, FOLVANE_GetTerminalFieldInfoList(doc.get(), &author, list, 1));
    EXPECT_EQ(92, list[0].widgetId.objNum);
    EXPECT_EQ(0, FOLVANE_GetPageFieldCount(doc.get(), 1)) << "no such page";

    // Texts: exact copies without a terminator, one byte short copies nothing.
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(6u, FOLVANE_GetFieldSignName(doc.get(), &author, nullptr, 0));
    // "Author" needs 6 bytes. With 5 the call still returns 6 and leaves the buffer as it was,
    // with no shortened text.
    EXPECT_EQ(6u, FOLVANE_GetFieldSignName(doc.get(), &author, buffer, 5));
    EXPECT_EQ(std::string(16, 'x'), std::string(buffer, 16));
    EXPECT_EQ(6u, FOLVANE_GetFieldSignName(doc.get(), &author, buffer, 6));
    // Six letters and the ten remaining x make up the 16 bytes. Any terminator would have replaced
    // the seventh, so callers must use the returned length and not treat the buffer as a C string.
    EXPECT_EQ("Authorxxxxxxxxxx", std::string(buffer, 16));
    char date[32] = {};
    const uint32_t n = FOLVANE_GetFieldSignDate(doc.get(), &author, date, sizeof date);
    EXPECT_EQ("D:20260101120000Z", std::string(date, n));
    EXPECT_EQ(21u, FOLVANE_GetFieldSignDNCommonName(doc.get(), &author, nullptr, 0)) << "Tavrin Fixture Signer";
    // Only a lower bound is checked for the certificate, enough to show that real data is reported
    // and not an empty result.
    EXPECT_GT(FOLVANE_GetFieldSignCertificateData(doc.get(), &author, nullptr, 0), 100u);
    std::memset(buffer, 'x', sizeof buffer);
    // The page's name call follows the same rules as the signature texts: one byte short copies
    // nothing, the exact size copies all.
    EXPECT_EQ(6u, FOLVANE_GetPageFieldName(doc.get(), 0, &author, buffer, 5));
    EXPECT_EQ(std::string(16, 'x'), std::string(buffer, 16));
    EXPECT_EQ(6u, FOLVANE_GetPageFieldName(doc.get(), 0, &author, buffer, 6));
    EXPECT_EQ("Author", std::string(buffer, 6));

    // Signature records: only the id and the flags; a number that names no signature field
    // gives the default record.
    FOLVANE_FIELD_SIGN_INFO_s signs[2];
    std::memset(signs, 0x5A, sizeof signs);
    EXPECT_EQ(2, FOLVANE_GetFieldSignInfoList(doc.get(), signs, 1));
    // Four pattern bytes read as one integer: the list that was one record short has not been
    // touched.
    EXPECT_EQ(0x5A5A5A5A, signs[0].fieldId.objNum);
    ASSERT_EQ(2, FOLVANE_GetFieldSignInfoList(doc.get(), signs, 2));
    EXPECT_EQ(92, signs[0].fieldId.objNum);
    EXPECT_EQ(94, signs[1].fieldId.objNum);
    EXPECT_EQ(1, signs[1].isSigned);
    EXPECT_EQ(0, signs[1].spare);
    EXPECT_EQ(1, signs[1].visible);
    // The text members keep whatever the caller's memory held. Code that reads fontName after this
    // call must have cleared the record first.
    EXPECT_EQ(0x5A, static_cast<unsigned char>(signs[1].fontName[0]));
    const int32_t none = 3; // the page
    FOLVANE_FIELD_SIGN_INFO_s state;
    std::memset(&state, 0x5A, sizeof state);
    // The call returns 1 even though object 3 is no signature field, so success does not prove
    // that the field exists. The field number 0 in the record is what tells the default apart.
    ASSERT_EQ(1, FOLVANE_GetFieldSignInfo(doc.get(), &none, &state));
    EXPECT_EQ(0, state.fieldId.objNum);
    EXPECT_EQ(1, state.visible);
    EXPECT_EQ(0, state.isSigned);
    // The record may be null here, and the answer is the same.
    EXPECT_EQ(1, FOLVANE_GetFieldSignInfo(doc.get(), &none, nullptr));
}

TEST(FolvaneFieldApi, DocumentWithoutFieldsWritesNothing)
{
    DocPtr doc = NewDoc();
    ASSERT_TRUE(doc);
    FOLVANE_FIELD_INFO_s list[2];
    // Filled with a pattern and then copied, so the comparisons below catch any write into the
    // list by a call that found nothing.
    std::memset(list, 0x5A, sizeof list);
    FOLVANE_FIELD_INFO_s pristine[2];
    std::memcpy(pristine, list, sizeof list);
    EXPECT_EQ(0, FOLVANE_GetFieldInfoList(doc.get(), list, 2));
    EXPECT_EQ(0, FOLVANE_GetPageFieldInfoList(doc.get(), 0, list, 2));
    EXPECT_EQ(0, std::memcmp(list, pristine, sizeof list));
    EXPECT_EQ(0, FOLVANE_GetFieldSignCount(doc.get()));
    // Object 4 names no field in the new document, but in form.pdf, opened further down, it is the
    // text field called "Name".
    const int32_t widget = 4;
    EXPECT_EQ(0, FOLVANE_GetPageFieldInfo(doc.get(), 0, &widget, list));
    // A failed lookup leaves the record as it was, so the return value has to be checked before
    // the record is used.
    EXPECT_EQ(0, std::memcmp(list, pristine, sizeof list));
    EXPECT_EQ(0u, FOLVANE_GetPageFieldName(doc.get(), 0, &widget, nullptr, 0));

    // A text field of a form is a field of its page, with its name.
    DocPtr form = Open(fzdoctest::CorpusFile("form.pdf"));
    ASSERT_TRUE(form);
    FOLVANE_FIELD_INFO_s text = {};
    ASSERT_EQ(1, FOLVANE_GetPageFieldInfo(form.get(), 0, &widget, &text));
    // Kind 7 is a text field.
    EXPECT_EQ(7, text.kind);
    char name[8];
    // The buffer has room for 8 bytes but only 4 are reported, and the text is built from that
    // length.
    ASSERT_EQ(4u, FOLVANE_GetPageFieldName(form.get(), 0, &widget, name, sizeof name));
    EXPECT_EQ("Name", std::string(name, 4));
}

TEST(FolvaneFieldApi, AddChangeAndDeleteWithIdsWrittenBack)
{
    DocPtr doc = NewDoc();
    ASSERT_TRUE(doc);
    const char* name = "Approval";
    FOLVANE_FIELD_INFO_s field = {};
    field.kind = 4;
    field.readOnly = 2; // only 1 sets a flag
    field.required = 1;
    // No page has this number. The page is chosen by the index argument, and the 777 is there to
    // show that the record's page id is neither used for that nor corrected.
    field.pageId = FOLVANE_OBJECT_ID_s{777, 0};
    field.rect = FOLVANE_DEVICE_RECT_F_s{20, 30, 220, 90};
    field.name = name;
    // On success the new field and widget numbers are written into the caller's record, which is
    // why it is passed by pointer to non-const data.
    ASSERT_EQ(1, FOLVANE_AddPageField(doc.get(), 0, &field));
    EXPECT_GT(field.id.objNum, 0);
    EXPECT_GT(field.widgetId.objNum, 0);
    EXPECT_EQ(777, field.pageId.objNum) << "the page id stays as given";
    EXPECT_EQ(name, field.name) << "the name pointer stays";
    EXPECT_NEAR(20, field.rect.x0, 0.01);
    EXPECT_NEAR(220, field.rect.x1, 0.01);
    // Adding a field is a step that can be undone.
    EXPECT_EQ(1, FOLVANE_CanUndo(doc.get()));

    // The later calls address the field by its widget number, so it is kept apart from the record.
    const int32_t widget = field.widgetId.objNum;
    FOLVANE_FIELD_INFO_s read;
    ASSERT_EQ(1, FOLVANE_GetPageFieldInfo(doc.get(), 0, &widget, &read));
    EXPECT_EQ(field.id.objNum, read.id.objNum);
    // The flag was given as 2 and reads back as 0, while required, given as 1, reads back as 1:
    // other non-zero values do not count as true.
    EXPECT_EQ(0, read.readOnly) << "2 is clear";
    EXPECT_EQ(1, read.required);
    EXPECT_EQ(nullptr, read.name);
    EXPECT_NEAR(30, read.rect.y0, 0.01);
    EXPECT_NEAR(90, read.rect.y1, 0.01);
    EXPECT_EQ(1, FOLVANE_GetPageFieldInfo(doc.get(), 0, &widget, nullptr));
    ASSERT_EQ(1, FOLVANE_GetWidgetParentFieldInfo(doc.get(), &widget, &read));
    EXPECT_EQ(field.id.objNum, read.id.objNum);
    char text[16];
    const uint32_t n = FOLVANE_GetPageFieldName(doc.get(), 0, &widget, text, sizeof text);
    EXPECT_EQ("Approval", std::string(text, n));

    // Starting from the record just read keeps the ids and flags. Its name is null, as reads leave
    // it, so the new name is set explicitly.
    FOLVANE_FIELD_INFO_s change = read;
    change.name = "Renamed";
    // Moves the field 20 to the right, from 20..220 to 40..240, with its width of 200 and its
    // height unchanged.
    change.rect = FOLVANE_DEVICE_RECT_F_s{40, 30, 240, 90};
    // No widget number is passed, so the ids inside the record are what identifies the field to
    // change.
    ASSERT_EQ(1, FOLVANE_UpdatePageField(doc.get(), 0, nullptr, &change));
    ASSERT_EQ(1, FOLVANE_GetPageFieldInfo(doc.get(), 0, &widget, &read));
    EXPECT_NEAR(40, read.rect.x0, 0.01);
    EXPECT_NEAR(240, read.rect.x1, 0.01);
    const uint32_t m = FOLVANE_GetPageFieldName(doc.get(), 0, &widget, text, sizeof text);
    // The earlier, longer name is still in the buffer behind the new one; the returned length of 7
    // cuts it off.
    EXPECT_EQ("Renamed", std::string(text, m));

    EXPECT_EQ(1, FOLVANE_GetFieldCount(doc.get()));
    ASSERT_EQ(1, FOLVANE_DeletePageField(doc.get(), 0, &widget));
    EXPECT_EQ(0, FOLVANE_GetFieldCount(doc.get()));
    // After the deletion the old widget number leads nowhere, neither through the page nor through
    // the parent lookup.
    EXPECT_EQ(0, FOLVANE_GetPageFieldInfo(doc.get(), 0, &widget, &read));
    EXPECT_EQ(0, FOLVANE_GetWidgetParentFieldInfo(doc.get(), &widget, &read));

    // Refused: no such page; the record is left alone.
    FOLVANE_FIELD_INFO_s refused = field;
    EXPECT_EQ(0, FOLVANE_AddPageField(doc.get(), 5, &refused));
    // The document has one page, so index 5 is refused. The comparison covers the whole record,
    // including the ids of the earlier add, which a refused call must not replace.
    EXPECT_EQ(0, std::memcmp(&refused, &field, sizeof field));
}

// A damaged form lists one widget on two pages: both pages hold an element of its field. The
// field deleted on one page is gone from the other too (its element had pointed at the deleted
// field), through reads, a save and undo.
TEST(FolvaneFieldApi, WidgetListedOnTwoLoadedPagesDeletedOnOne)
{
    TempDir dir;
    const std::string path = dir.File("shared-widget.pdf");
    // Object 5 is field and widget in one. Both /Annots arrays list it, while its /P names only
    // the first page, object 3.
    fzdoctest::WriteFile(path, fzdoctest::MakePdf({
                                   "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>",
                                   "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [5 0 R] >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [5 0 R] >>",
                                   "<< /Type /Annot /Subtype /Widget /FT /Tx /T (shared) /V (x) "
                                   "/Rect [10 10 90 30] /P 3 0 R >>",
                               }));
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    // Both pages have to be loaded before the deletion. A second page read only afterwards would
    // not hold an element made while the field still existed, and the case would go untested.
    for (int page : {0, 1})
        ASSERT_TRUE(apitest::Engine(doc.get())->LoadPage(page));
    // The second page counts the field although /P points to the first, so the listing in /Annots
    // is enough.
    ASSERT_EQ(1, FOLVANE_GetPageFieldCount(doc.get(), 1));
    const int32_t widget = 5;
    ASSERT_EQ(1, FOLVANE_DeletePageField(doc.get(), 0, &widget));

    EXPECT_EQ(0, FOLVANE_GetFieldCount(doc.get()));
    FOLVANE_FIELD_INFO_s info;
    // The deletion was made through page 0; these reads go through page 1, by list, by widget
    // number and by name, and each has to find nothing.
    EXPECT_EQ(0, FOLVANE_GetPageFieldInfoList(doc.get(), 1, &info, 1));
    EXPECT_EQ(0, FOLVANE_GetPageFieldInfo(doc.get(), 1, &widget, &info));
    char name[16];
    EXPECT_EQ(0u, FOLVANE_GetPageFieldName(doc.get(), 1, &widget, name, sizeof name));
    const std::string saved = dir.File("saved.pdf");
    EXPECT_EQ(0, FOLVANE_SaveDoc(doc.get(), saved.c_str()));
    // Saving goes over both pages after the deletion, and qpdf has to accept the result with
    // status 0.
    EXPECT_EQ(0, fzdoctest::Run({"qpdf", "--check", saved}).status);
    // Undo returns a record that the caller has to destroy, even when, as here, its content is not
    // looked at.
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(doc.get()));
    EXPECT_EQ(1, FOLVANE_GetFieldCount(doc.get()));
    // At least one: the undo must bring the field back to the page it was deleted on.
    EXPECT_GE(FOLVANE_GetPageFieldCount(doc.get(), 0), 1);
}
