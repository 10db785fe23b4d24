// Form fields of files other programs wrote (a hand-made form rebuilt by qpdf, a LibreOffice
// export, a signed file): the field functions list what qpdf lists, updates write the whole
// record and undo puts the dictionaries back as they were, added fields are drawn by other
// readers, and the signature check agrees with pdfsig.

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FolvaneApiTestSupport.h"
#include "FzDocTestSupport.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneFieldApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneSignatureApi.h"
#include "api/FolvaneUndoApi.h"

using apitest::DocPtr;
using fzdoctest::ReadFile;
using fzdoctest::TempDir;
using fzdoctest::WriteFile;

namespace {

// Gives an empty pointer unless the load reports status 0. The status starts at -1, so a load that
// never writes it also counts as failed, and callers can test the pointer alone.
DocPtr Open(const std::string& path)
{
    int32_t status = -1;
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, &status));
    return status == 0 ? std::move(doc) : DocPtr();
}

// The value of `"key": value` inside text, without quotes; empty when absent.
std::string JsonValue(const std::string& text, const std::string& key)
{
    // Matches the quoted key with its colon and space, so the value begins key.size() + 4
    // characters later: two quotes, the colon and the space. The first match in the text wins.
    const size_t at = text.find("\"" + key + "\": ");
    if (at == std::string::npos)
        return std::string();
    size_t from = at + key.size() + 4;
    if (text[from] == '"') {
        ++from;
        return text.substr(from, text.find('"', from) - from);
    }
    // Numbers, booleans and null have no quotes, so they end at a comma, a line break or a closing
    // brace.
    return text.substr(from, text.find_first_of(",\n}", from) - from);
}

// Every field widget qpdf lists under the form, as "widget kind flags name page", with the
// kind from FT and Ff, the read-only, required and no-export bits and the last part of the
// full name.
std::set<std::string> QpdfFields(const std::string& path)
{
    // This parses qpdf's printed layout by its indentation instead of using a JSON reader. A text
    // field with widget object 12, flags 2 and full name "home.Street" on the first page comes out
    // as "12 7 2 Street page1". EngineFields builds the same string from the engine's answers, so
    // the two sets compare directly.
    const std::string json = fzdoctest::Run({"qpdf", "--json", "--json-key=acroform", path}).output;
    std::set<std::string> out;
    // Six spaces are the depth of one entry in qpdf's field list. The closing brace is searched at
    // the same depth, so the deeper annotation object does not end the block early.
    const std::string head = "\n      {\n";
    for (size_t at = json.find(head); at != std::string::npos; at = json.find(head, at + 1)) {
        const size_t end = json.find("\n      }", at);
        const std::string block = json.substr(at, end - at);
        // The widget's number is read from the annotation part on, because the key "object" can
        // also stand earlier in the block for the field itself, which may be another object than
        // its widget.
        const size_t annotation = block.find("\"annotation\"");
        const std::string widget = JsonValue(block.substr(annotation), "object");
        const int flags = std::atoi(JsonValue(block, "fieldflags").c_str());
        const std::string type = JsonValue(block, "fieldtype");
        // An unknown field type keeps 0. The flag bits separate kinds that share a type: 0x20000
        // marks a combo box among choices, 0x10000 a push button and 0x8000 a radio button. The
        // push button bit is tested first, and a button with neither bit is a check box.
        int kind = 0;
        if (type == "/Tx")
            kind = 7;
        else if (type == "/Ch")
            kind = (flags & 0x20000) ? 6 : 5;
        else if (type == "/Btn")
            kind = (flags & 0x10000) ? 1 : (flags & 0x8000) ? 3 : 2;
        else if (type == "/Sig")
            kind = 4;
        std::string name = JsonValue(block, "fullname");
        // Keeps what follows the last dot, so "group.s" gives "s" and a name without a dot stays
        // whole.
        name = name.substr(name.rfind('.') == std::string::npos ? 0 : name.rfind('.') + 1);
        // The object reference "12 0 R" is cut at its first space to "12". The mask 7 keeps the
        // three lowest flags: read-only 1, required 2 and no-export 4.
        out.insert(widget.substr(0, widget.find(' ')) + " " + std::to_string(kind) + " " + std::to_string(flags & 7) +
                   " " + name + " page" + JsonValue(block, "pageposfrom1"));
    }
    return out;
}

// The returned length sets how much of the buffer is used, so no terminator is needed. A length
// above 256 gives an empty name instead of a read past the buffer.
std::string NameOf(folvane_document doc, int32_t page, int32_t widget)
{
    char name[256];
    const uint32_t n = FOLVANE_GetPageFieldName(doc, page, &widget, name, sizeof name);
    return n <= sizeof name ? std::string(name, n) : std::string();
}

// Takes the page object numbers in page order, since the engine reports a field's page by object
// number while qpdf reports a position.
std::set<std::string> EngineFields(folvane_document doc, const std::vector<int>& pages)
{
    std::set<std::string> out;
    const int32_t count = FOLVANE_GetFieldCount(doc);
    std::vector<FOLVANE_FIELD_INFO_s> list(static_cast<size_t>(count));
    // A list shorter or longer than the announced count gives an empty set, which fails the
    // comparison with a set that has entries.
    if (count == 0 || FOLVANE_GetFieldInfoList(doc, list.data(), static_cast<uint32_t>(count)) != count)
        return out;
    for (const FOLVANE_FIELD_INFO_s& f : list) {
        int page = 0;
        // The index is zero-based for NameOf and printed plus one to match qpdf. A page object
        // that is not in the list ends at pages.size() and prints as one page past the last, so it
        // cannot match by accident.
        while (page < static_cast<int>(pages.size()) && pages[static_cast<size_t>(page)] != f.pageId.objNum)
            ++page;
        // Only the value 1 counts as set. Any other value the engine might give is taken as off
        // and shows up as a difference.
        const int flags = (f.readOnly == 1 ? 1 : 0) | (f.required == 1 ? 2 : 0) | (f.noExport == 1 ? 4 : 0);
        out.insert(std::to_string(f.widgetId.objNum) + " " + std::to_string(f.kind) + " " + std::to_string(flags) + " " +
                   NameOf(doc, page, f.widgetId.objNum) + " page" + std::to_string(page + 1));
    }
    return out;
}

std::string ShowObject(const std::string& path, int number)
{
    return fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(number), path}).output;
}

// The update test names the first three itself and leaves the signed file out.
const char* const kForms[] = {"form.pdf", "libreoffice-form.pdf", "qpdf-form.pdf", "byrne-signed.pdf"};

} // namespace

TEST(FolvaneFormFields, EveryWidgetOfRealFormsIsListedAsQpdfListsIt)
{
    for (const char* name : kForms) {
        SCOPED_TRACE(name);
        const std::string path = fzdoctest::CorpusFile(name);
        const std::set<std::string> expected = QpdfFields(path);
        // Two empty sets would compare equal, so a qpdf run that yields nothing has to stop the
        // test here.
        ASSERT_FALSE(expected.empty());
        const std::string before = ReadFile(path);
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        const std::vector<int> pages = fzdoctest::QpdfPageObjects(path);
        EXPECT_EQ(expected, EngineFields(doc.get(), pages));
        // The sets hide a widget that is listed twice, but the sum of the per-page counts does
        // not.
        int32_t perPage = 0;
        for (int32_t i = 0; i < static_cast<int32_t>(pages.size()); ++i)
            perPage += FOLVANE_GetPageFieldCount(doc.get(), i);
        EXPECT_EQ(static_cast<int32_t>(expected.size()), perPage);
        EXPECT_EQ(0, FOLVANE_CanUndo(doc.get())) << "listing is no edit";
        // The document is closed before the file is read again, so a write made on closing would
        // be noticed too.
        doc.reset();
        EXPECT_EQ(before, ReadFile(path));
    }
}

TEST(FolvaneFormFields, HostileFieldTreesAreReadUpToTheirBounds)
{
    TempDir dir;
    // 5 lists itself and 6 as kids, 6 lists 5: a loop; 7 is a widget under it.
    const std::string path = dir.File("loop.pdf");
    // The references hold only if the strings become objects 1, 2, 3 and so on in this order. The
    // empty dictionary is object 4 and keeps the field nodes at 5, 6 and 7.
    WriteFile(path, fzdoctest::MakePdf({
                        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 5 0 R] >> >>",
                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [7 0 R] >>",
                        "<< >>",
                        "<< /T (a) /FT /Tx /Kids [5 0 R 6 0 R] /Parent 6 0 R >>",
                        "<< /T (b) /Kids [5 0 R 7 0 R] /Parent 5 0 R >>",
                        "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /Rect [10 10 90 30] /P 3 0 R >>",
                    }));
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    // Node 5 is listed twice in Fields and can be reached again through 6, yet widget 7 must be
    // counted once. It has no type of its own and takes /Tx from 5 by way of 6.
    EXPECT_EQ(1, FOLVANE_GetFieldCount(doc.get()));
    EXPECT_EQ(1, FOLVANE_GetPageFieldCount(doc.get(), 0));
    // The widget has no /T, so its name comes from the nearest parent that has one, object 6.
    EXPECT_EQ("b", NameOf(doc.get(), 0, 7));
}

TEST(FolvaneFormFields, UpdateWritesTheWholeRecordAndUndoPutsTheDictionariesBack)
{
    for (const char* name : {"form.pdf", "libreoffice-form.pdf", "qpdf-form.pdf"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string path = fzdoctest::CorpusFile(name);
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        // The file as the engine writes it unchanged: what undo must come back to.
        const std::string plain = dir.File("plain.pdf");
        // Saved before the first edit, because the engine may lay out an object differently from
        // the program that wrote the file. Undo is then compared with the engine's own output.
        ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), plain.c_str()));
        const int32_t pages = FOLVANE_GetPageCount(doc.get());
        int updated = 0;
        for (int32_t page = 0; page < pages; ++page) {
            std::vector<FOLVANE_FIELD_INFO_s> list(static_cast<size_t>(FOLVANE_GetPageFieldCount(doc.get(), page)));
            if (list.empty())
                continue;
            ASSERT_EQ(static_cast<int32_t>(list.size()),
                      FOLVANE_GetPageFieldInfoList(doc.get(), page, list.data(), static_cast<uint32_t>(list.size())));
            for (const FOLVANE_FIELD_INFO_s& original : list) {
                const int32_t widget = original.widgetId.objNum;
                SCOPED_TRACE(widget);
                const std::string oldName = NameOf(doc.get(), page, widget);

                // Another kind cannot be written: refused, nothing changed.
                FOLVANE_FIELD_INFO_s wrong = original;
                // Any kind but 7 becomes 7, and 7 becomes 2, so the kind always differs. The
                // read-only flag is set as well, so the refused record carries another change that
                // must not be written.
                wrong.kind = original.kind == 7 ? 2 : 7;
                wrong.readOnly = 1;
                EXPECT_EQ(0, FOLVANE_UpdatePageField(doc.get(), page, nullptr, &wrong));

                FOLVANE_FIELD_INFO_s change = original;
                change.readOnly = original.readOnly == 1 ? 0 : 1;
                change.required = 1;
                change.noExport = 1;
                // Both edges move by 5, so the width stays and only the position changes.
                change.rect.x0 += 5;
                change.rect.x1 += 5;
                // The record holds a bare pointer into this string, which therefore has to live
                // until the update has returned.
                const std::string newName = "Changed" + std::to_string(widget);
                // Every other field keeps its name by giving none.
                change.name = updated % 2 == 0 ? newName.c_str() : nullptr;
                ASSERT_EQ(1, FOLVANE_UpdatePageField(doc.get(), page, nullptr, &change));
                FOLVANE_FIELD_INFO_s read = {};
                ASSERT_EQ(1, FOLVANE_GetPageFieldInfo(doc.get(), page, &widget, &read));
                EXPECT_EQ(change.readOnly, read.readOnly);
                EXPECT_EQ(1, read.required);
                EXPECT_EQ(1, read.noExport);
                EXPECT_EQ(original.kind, read.kind);
                // The tolerance allows for rounding when the coordinates are written as decimal
                // numbers and read back.
                EXPECT_NEAR(change.rect.x0, read.rect.x0, 0.01);
                EXPECT_NEAR(change.rect.x1, read.rect.x1, 0.01);
                // The first update renames its field, the second keeps the old name, and so on in
                // turn. The counter runs across pages, so this alternation does not restart on
                // each page.
                EXPECT_EQ(change.name ? newName : oldName, NameOf(doc.get(), page, widget));
                ++updated;
            }
        }
        // Without this, a file whose pages report no fields would pass with nothing tested.
        ASSERT_GT(updated, 0);
        const std::string changed = dir.File("changed.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), changed.c_str()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(changed));
        DocPtr reopened = Open(changed);
        ASSERT_TRUE(reopened);
        const std::set<std::string> qpdf = QpdfFields(changed);
        EXPECT_EQ(qpdf, EngineFields(reopened.get(), fzdoctest::QpdfPageObjects(changed)));
        for (const std::string& field : qpdf) {
            // Widget, kind and flags come first in the string and are plain numbers. The name
            // after them may contain spaces, so it is not read.
            std::istringstream in(field);
            int widget = 0, kind = 0, flags = 0;
            in >> widget >> kind >> flags;
            // 6 is required (2) plus no-export (4). The read-only bit is left out because the
            // updates toggled it, so it differs from field to field.
            EXPECT_EQ(6, flags & 6) << field << ": required and no-export written";
        }

        // Undo every update: each dictionary is again what the file holds.
        for (int steps = 0; FOLVANE_CanUndo(doc.get()) == 1; ++steps) {
            // Allows at most one undo step per accepted update. A refused update that left a step
            // behind would go over the limit, and the check also stops the loop if undoing never
            // runs out.
            ASSERT_LT(steps, updated);
            // Each undo hands back an info object that the caller has to release.
            FOLVANE_DestroyUndoInfo(FOLVANE_Undo(doc.get()));
        }
        const std::string undone = dir.File("undone.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), undone.c_str()));
        for (const std::string& field : QpdfFields(path)) {
            // atoi stops at the first space, so only the widget's object number is taken. The
            // comparison relies on saving keeping object numbers, as both files are asked for the
            // number found in the corpus file.
            const int number = std::atoi(field.c_str());
            EXPECT_EQ(ShowObject(plain, number), ShowObject(undone, number)) << field;
        }
        EXPECT_EQ(QpdfFields(path), QpdfFields(undone));
    }
}

TEST(FolvaneFormFields, AddedFieldsAreDrawnByOtherReadersAndListedAfterReopening)
{
    TempDir dir;
    FOLVANE_SIZE_s size{300, 300};
    DocPtr doc(FOLVANE_NewDoc(&size, 1, nullptr));
    ASSERT_TRUE(doc);
    // Refused: no area, or turned inside out.
    for (const FOLVANE_DEVICE_RECT_F_s& bad :
         {FOLVANE_DEVICE_RECT_F_s{0, 0, 0, 0}, FOLVANE_DEVICE_RECT_F_s{200, 20, 20, 60}, FOLVANE_DEVICE_RECT_F_s{20, 60, 200, 20}}) {
        FOLVANE_FIELD_INFO_s field = {};
        field.kind = 7;
        field.rect = bad;
        EXPECT_EQ(0, FOLVANE_AddPageField(doc.get(), 0, &field));
    }
    // The refused fields must leave neither an undo step nor an entry in the form.
    EXPECT_EQ(0, FOLVANE_CanUndo(doc.get()));
    EXPECT_EQ(0, FOLVANE_GetFieldCount(doc.get()));

    FOLVANE_FIELD_INFO_s text = {};
    text.kind = 7;
    text.rect = FOLVANE_DEVICE_RECT_F_s{20, 20, 200, 50};
    text.name = "Street";
    ASSERT_EQ(1, FOLVANE_AddPageField(doc.get(), 0, &text));
    FOLVANE_FIELD_INFO_s box = {};
    box.kind = 2;
    box.rect = FOLVANE_DEVICE_RECT_F_s{20, 100, 40, 120};
    // The check box is added with a null name, so adding must not depend on one. The call also
    // fills in widgetId, which the checks on the saved file use.
    ASSERT_EQ(1, FOLVANE_AddPageField(doc.get(), 0, &box));
    const std::string out = dir.File("added.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), out.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    for (int32_t widget : {text.widgetId.objNum, box.widgetId.objNum}) {
        const std::string object = ShowObject(out, widget);
        // The default appearance string and the appearance stream must both be in the widget's own
        // dictionary, since ShowObject prints only that object.
        EXPECT_NE(std::string::npos, object.find("/DA")) << object;
        EXPECT_NE(std::string::npos, object.find("/AP")) << object;
    }
    EXPECT_NE(std::string::npos, fzdoctest::Run({"qpdf", "--json", "--json-key=acroform", out}).output.find("Street"));

    // Both readers draw the borders inside the Rects (y down from the top of the page).
    for (const std::vector<std::string>& render :
         {std::vector<std::string>{"pdftoppm", "-r", "72", "-gray", out, dir.File("p")},
          std::vector<std::string>{"mutool", "draw", "-q", "-r", "72", "-c", "gray", "-o", dir.File("m.pgm"), out}}) {
        SCOPED_TRACE(render[0]);
        ASSERT_EQ(0, fzdoctest::Run(render).status);
        // pdftoppm adds the page number to the prefix it is given, while mutool writes to the
        // exact name.
        const std::string pgm = ReadFile(render[0] == "mutool" ? dir.File("m.pgm") : dir.File("p-1.pgm"));
        // The header of a binary PGM ends with the largest grey value and a line break, and the
        // pixels follow, one byte each, row by row from the top.
        const size_t start = pgm.find("255\n") + 4;
        ASSERT_GT(pgm.size(), start + 300 * 300 - 1);
        // Counts pixels darker than half grey, with both edges included. The pixel at x 20, y 100
        // lies at start + 100 * 300 + 20, which is start + 30020.
        auto dark = [&](int x0, int y0, int x1, int y1) {
            int n = 0;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    n += static_cast<unsigned char>(pgm[start + static_cast<size_t>(y) * 300 + static_cast<size_t>(x)]) < 128;
            return n;
        };
        // The outline of a 180 by 30 box is about 420 pixels long and that of the 20 by 20 box
        // about 80. The limits of 100 and 20 leave room for thin or softened lines.
        EXPECT_GT(dark(20, 20, 200, 50), 100) << "the text field's border";
        EXPECT_GT(dark(20, 100, 40, 120), 20) << "the check box's border";
        // This area also catches a page turned upside down: the text field would then cover rows
        // 250 to 280 and put its border here.
        EXPECT_EQ(0, dark(60, 150, 280, 280)) << "nothing elsewhere";
    }

    DocPtr reopened = Open(out);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(2, FOLVANE_GetPageFieldCount(reopened.get(), 0));
    EXPECT_EQ("Street", NameOf(reopened.get(), 0, text.widgetId.objNum));
}

namespace {

// Signs with a key made for the test; with `otherCertificate` the signature carries the
// certificate of another key instead of its own.
struct TestSigner : FOLVANE_SIGN_CALLBACK_s {
    // Keeps a reference to the directory, so the TempDir has to outlive the signer.
    explicit TestSigner(const TempDir& dir) : m_dir(dir) { signData = &Sign; }

    // Must succeed before the first signing, because Sign reads the key files by name. The keys
    // are left without a password so that openssl does not stop to ask for one.
    bool MakeKeys()
    {
        for (const char* who : {"own", "other"}) {
            if (fzdoctest::Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                m_dir.File(std::string(who) + "-key.pem"), "-out", m_dir.File(std::string(who) + "-cert.pem"),
                                "-subj", std::string("/CN=") + who + "/O=Tavrin Tests/C=NO", "-days", "2"})
                    .status != 0)
                return false;
        }
        return true;
    }

    // Static because the callback is a plain function pointer. The object comes back through the
    // base pointer, and the cast is valid because this function is installed only by TestSigner's
    // constructor.
    static int32_t Sign(FOLVANE_SIGN_CALLBACK_s* self, const unsigned char* data, uint32_t length, unsigned char* output)
    {
        auto* me = static_cast<TestSigner*>(self);
        // A call without data asks how much room the signature needs. A later result above 8192
        // bytes is refused, since copying it would run past the room announced here.
        if (!data)
            return 8192;
        WriteFile(me->m_dir.File("in.bin"), std::string(reinterpret_cast<const char*>(data), length));
        // The default of openssl cms is a detached signature, so the signed bytes are not repeated
        // in it. The -binary option keeps line endings as they are, which matters because the
        // digest covers the exact bytes.
        std::vector<std::string> argv = {"openssl", "cms", "-sign", "-binary", "-outform", "DER", "-in",
                                         me->m_dir.File("in.bin"), "-signer", me->m_dir.File("own-cert.pem"), "-inkey",
                                         me->m_dir.File("own-key.pem"), "-out", me->m_dir.File("sig.der")};
        if (me->otherCertificate) {
            // Leaving out the signer's certificate and adding the other one gives a signature made
            // with the own key that carries a certificate which does not fit it.
            argv.push_back("-nocerts");
            argv.push_back("-certfile");
            argv.push_back(me->m_dir.File("other-cert.pem"));
        }
        if (fzdoctest::Run(argv).status != 0)
            return 0;
        const std::string sig = ReadFile(me->m_dir.File("sig.der"));
        if (sig.empty() || sig.size() > 8192)
            return 0;
        std::memcpy(output, sig.data(), sig.size());
        return static_cast<int32_t>(sig.size());
    }

    // Read at each signing, so a test can switch it between two files made by the same signer.
    bool otherCertificate = false;

private:
    const TempDir& m_dir;
};

// Counts how often pdfsig prints its verdict for a valid signature. A file without signatures, or
// a pdfsig that cannot run, gives 0.
int ValidCount(const std::string& path)
{
    const std::string out = fzdoctest::Run({"pdfsig", path}).output;
    int n = 0;
    for (size_t at = out.find("Signature is Valid"); at != std::string::npos; at = out.find("Signature is Valid", at + 1))
        ++n;
    return n;
}

// Field and widget are one dictionary, object 4. Signed and the later checks use that number
// directly.
std::string OneSignatureField(const TempDir& dir)
{
    const std::string path = dir.File("unsigned.pdf");
    WriteFile(path, fzdoctest::MakePdf({
                        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R] >>",
                        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Sig) /F 4 /Rect [50 50 250 110] /P 3 0 R >>",
                    }));
    return path;
}

// Returns the path of the signed file, or an empty string if opening, signing or saving fails. The
// unsigned file is written anew on each call, so a second signature does not build on the first.
std::string Signed(const TempDir& dir, TestSigner& signer, const std::string& name)
{
    DocPtr doc = Open(OneSignatureField(dir));
    FOLVANE_FIELD_SIGN_INFO_s info = {};
    info.fieldId.objNum = 4;
    info.visible = 1;
    const std::string out = dir.File(name);
    if (!doc || FOLVANE_SignSignature(doc.get(), &info, nullptr, nullptr, &signer) != 1 ||
        FOLVANE_SaveDoc(doc.get(), out.c_str()) != 0)
        return std::string();
    return out;
}

// A file that does not open gives -1, so it cannot pass for a rejected signature, which is 0.
int32_t Check(const std::string& path, int32_t field)
{
    DocPtr doc = Open(path);
    return doc ? FOLVANE_CheckSignature(doc.get(), &field) : -1;
}

} // namespace

TEST(FolvaneFormFields, SignatureCheckAgreesWithPdfsig)
{
    TempDir dir;
    TestSigner signer(dir);
    if (!signer.MakeKeys())
        GTEST_SKIP() << "openssl cannot make a key";

    // A file signed by another program: both of its signatures are valid.
    const std::string byrne = fzdoctest::CorpusFile("byrne-signed.pdf");
    // pdfsig's count is established first; the engine's answers for the two fields, objects 92 and
    // 94, are then held against it.
    ASSERT_EQ(2, ValidCount(byrne));
    EXPECT_EQ(1, Check(byrne, 92));
    EXPECT_EQ(1, Check(byrne, 94));
    {
        DocPtr doc = Open(byrne);
        ASSERT_TRUE(doc);
        const int32_t author = 92;
        char cn[64];
        const uint32_t n = FOLVANE_GetFieldSignDNCommonName(doc.get(), &author, cn, sizeof cn);
        EXPECT_EQ("Tavrin Fixture Signer", std::string(cn, n));
    }

    // Signed through the engine's callback.
    const std::string good = Signed(dir, signer, "good.pdf");
    ASSERT_FALSE(good.empty());
    ASSERT_EQ(1, ValidCount(good));
    EXPECT_EQ(1, Check(good, 4));
    {
        DocPtr doc = Open(good);
        const int32_t field = 4;
        // The check runs before the sign info is read from the same open document, and the digest
        // and modification states are expected after it.
        ASSERT_EQ(1, FOLVANE_CheckSignature(doc.get(), &field));
        FOLVANE_FIELD_SIGN_INFO_s state = {};
        ASSERT_EQ(1, FOLVANE_GetFieldSignInfo(doc.get(), &field, &state));
        EXPECT_EQ(1, state.digestValid);
        EXPECT_EQ(0, state.modifiedSinceSigning) << "the range reaches the end of the file";
    }

    const std::string bytes = ReadFile(good);
    const size_t range = bytes.rfind("/ByteRange");
    ASSERT_NE(std::string::npos, range);
    struct Case {
        const char* what;
        std::string file;
    };
    std::vector<Case> cases;
    // One byte inside the signed ranges: the page's MediaBox.
    std::string flipped = bytes;
    const size_t media = flipped.find("300 300]");
    ASSERT_NE(std::string::npos, media);
    // The offset 4 is the first digit of the second number, so "300 300]" becomes "300 100]". The
    // length stays the same and every later offset in the file still fits.
    flipped[media + 4] = '1';
    cases.push_back({"a changed byte", flipped});
    // The range moved by one byte, with as many digits.
    std::string moved = bytes;
    // Skips "[0 " to the start of the second number and finds the space that ends it, so the
    // character before that space is the number's last digit.
    const size_t first = moved.find(' ', moved.find("[0 ", range) + 3);
    ASSERT_NE(std::string::npos, first);
    char& digit = moved[first - 1];
    // Lowering the digit, or raising it when it is 0, avoids a carry: 847 becomes 846 and 840
    // becomes 841.
    digit = digit == '0' ? '1' : static_cast<char>(digit - 1);
    cases.push_back({"a wrong byte range", moved});
    // A signature whose certificate is not its signer's.
    signer.otherCertificate = true;
    const std::string other = Signed(dir, signer, "other.pdf");
    ASSERT_FALSE(other.empty());
    cases.push_back({"another certificate", ReadFile(other)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("case.pdf");
        WriteFile(path, c.file);
        // pdfsig has to reject the file as well, which shows that the change really broke the
        // signature and the engine is not merely too strict.
        EXPECT_EQ(0, ValidCount(path));
        EXPECT_EQ(0, Check(path, 4));
    }
}

TEST(FolvaneFormFields, ClearAllSignaturesSaysWhenAFieldStaysSigned)
{
    TempDir dir;
    // The value sits on the parent of the signature field's node, out of reach of clearing
    // the field.
    const std::string path = dir.File("inherited.pdf");
    WriteFile(path, fzdoctest::MakePdf({
                        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /SigFlags 3 >> >>",
                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [6 0 R] >>",
                        "<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange [0 1 2 3] /Contents <3082> >>",
                        "<< /T (group) /V 4 0 R /Kids [6 0 R] >>",
                        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (s) /Parent 5 0 R /Rect [0 0 50 50] /P 3 0 R >>",
                    }));
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    // Expects 0 because the field, object 6, still inherits its value from object 5 after
    // clearing.
    EXPECT_EQ(0, FOLVANE_ClearAllSignatures(doc.get()));
    DocPtr blank = Open(fzdoctest::CorpusFile("form.pdf"));
    ASSERT_TRUE(blank);
    EXPECT_EQ(1, FOLVANE_ClearAllSignatures(blank.get())) << "nothing to clear";
}
