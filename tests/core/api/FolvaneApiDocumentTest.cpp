// The document functions of the engine interface over real files, qpdf-made encryption
// fixtures and hand-written catalogs; saved files are read back by qpdf and poppler.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/FolvaneActionApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneGlobal.h"
#include "api/FolvanePageApi.h"
#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"
#include "resources/PdfFontService.h"

using fzdoctest::CorpusFile;
using RunFn = decltype(&fzdoctest::Run);
// Taking the address this way works while Run has a single overload. Default arguments are not
// available through the pointer, so calls must pass all that Run takes.
const RunFn Exec = &fzdoctest::Run;
using fzdoctest::TempDir;

namespace {

// Closes the document when a test leaves early through an ASSERT_. Locals die in reverse order, so
// tests that declare their TempDir first have the document closed before the directory object
// goes.
struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

// A refused file gives an empty pointer that tests can compare with null. The status pointer is
// handed on as it is, so a caller's start value survives when the library does not write it.
DocPtr Open(const std::string& path, const char* password = nullptr, int32_t* status = nullptr)
{
    return DocPtr(FOLVANE_LoadFile(path.c_str(), password, status));
}

// The first call asks for the length, the second fills a string of exactly that many bytes. No
// room for a terminator is needed, as the getters write none. Length 0 skips the second call and
// gives an empty string.
std::string Info(folvane_document doc, int32_t type)
{
    const uint32_t n = FOLVANE_GetDocInformation(doc, type, nullptr, 0, nullptr);
    std::string s(n, '\0');
    if (n)
        FOLVANE_GetDocInformation(doc, type, &s[0], n, nullptr);
    return s;
}

// Both calls must go to the same getter, because the length from the first sizes the buffer of the
// second. An empty result stands for a password that was not kept.
std::string Password(folvane_document doc, bool owner)
{
    const uint32_t n = owner ? FOLVANE_GetOwnerPassword(doc, nullptr, 0) : FOLVANE_GetUserPassword(doc, nullptr, 0);
    std::string s(n, '\0');
    if (n)
        owner ? FOLVANE_GetOwnerPassword(doc, &s[0], n) : FOLVANE_GetUserPassword(doc, &s[0], n);
    return s;
}

// The fill keeps unwritten fields from passing as a valid 0 or 1: a member the call leaves out
// would hold a pattern of 0x7f bytes and fail the comparisons.
FOLVANE_DOC_AUTH_INFO_S Auth(folvane_document doc)
{
    FOLVANE_DOC_AUTH_INFO_S a;
    std::memset(&a, 0x7f, sizeof a);
    FOLVANE_GetDocAuthInfo(doc, &a);
    return a;
}

// The value after "key:" in a line of a program's output; empty when absent.
std::string Field(const std::string& output, const std::string& key)
{
    // The first match anywhere in the output wins, not just one at a line start, so keys must be
    // distinctive.
    size_t at = output.find(key);
    if (at == std::string::npos)
        return std::string();
    at += key.size();
    // Skipping both blanks and colons lets a key be given with or without its colon: "Pages:"
    // followed by padding and 8 yields "8".
    while (at < output.size() && (output[at] == ' ' || output[at] == ':'))
        ++at;
    // On a last line without a newline find returns npos; the count is then larger than what
    // remains and substr stops at the end of the output.
    return output.substr(at, output.find('\n', at) - at);
}

// qpdf takes the user password before the owner password, the same order as the parameters here.
// The exit status is not looked at, so a failed run shows when the caller opens the returned path.
std::string Encrypted(const TempDir& dir, const std::string& name, const std::string& user,
                      const std::string& owner)
{
    const std::string out = dir.File(name);
    Exec({"qpdf", "--encrypt", user, owner, "256", "--", CorpusFile("pic.pdf"), out});
    return out;
}

} // namespace

TEST(FolvaneApiGlobal, VersionAndInitKeepTheFirstDirectories)
{
    // A null output has to be tolerated; returning at all is the check.
    FOLVANE_GetSdkVertion(nullptr);
    FOLVANE_SDK_VERSION_s v{0, 0};
    FOLVANE_GetSdkVertion(&v);
    EXPECT_EQ(1, v.major);
    EXPECT_EQ(5, v.minor);

    // The lists carry no count and end at the null entry: the first has two directories, which
    // matches the size of 2 expected below.
    const char* first[] = {"/usr/share/fonts/truetype", "/tmp/fonts-a", nullptr};
    const char* second[] = {"/tmp/fonts-b", nullptr};
    FOLVANE_INIT_INFO_s a{0, first};
    FOLVANE_INIT_INFO_s b{0, second};
    // The font service is one instance for the whole process and an earlier test may have
    // initialised it. This must be read before the first FOLVANE_Init; when it is false, the
    // directory list belongs to an earlier caller and is not compared.
    const bool fresh = !folvane::PdfFontService::Instance().IsInitialized();
    FOLVANE_Init(&a);
    FOLVANE_Init(&b);
    // Neither the destroy nor the later inits, with other directories or with null, may replace
    // the first list.
    FOLVANE_Destroy();
    FOLVANE_Init(&b);
    FOLVANE_Init(nullptr);
    const auto& dirs = folvane::PdfFontService::Instance().GetDirectories();
    ASSERT_TRUE(folvane::PdfFontService::Instance().IsInitialized());
    if (fresh) {
        ASSERT_EQ(2u, dirs.size());
        EXPECT_EQ("/tmp/fonts-a", dirs[1]);
    }
    // Documents opened after initialisation still open.
    EXPECT_TRUE(Open(CorpusFile("pic.pdf")) != nullptr);
}

TEST(FolvaneApiDocument, EncryptionMatrix)
{
    // 77 is not a result expected from any load here, so finding it again proves that the status
    // was not written.
    int32_t status = 77;
    const std::string aes = CorpusFile("encrypted-aes256-user-owner.pdf");

    // Files that do not open leave the status alone.
    EXPECT_EQ(nullptr, FOLVANE_LoadFile("/nonexistent/file.pdf", nullptr, &status));
    EXPECT_EQ(77, status);
    EXPECT_EQ(nullptr, FOLVANE_LoadFile(CorpusFile("README.md").c_str(), nullptr, &status));
    EXPECT_EQ(77, status);

    // Null and empty passwords both count as none given and report 100, while a wrong one reports
    // 101. The last of these calls passes no status, which must be accepted too.
    EXPECT_EQ(nullptr, Open(aes, nullptr, &status).get());
    EXPECT_EQ(100, status);
    EXPECT_EQ(nullptr, Open(aes, "", &status).get());
    EXPECT_EQ(100, status);
    EXPECT_EQ(nullptr, Open(aes, "wrong", &status).get());
    EXPECT_EQ(101, status);
    EXPECT_EQ(nullptr, Open(aes, "wrong", nullptr).get());

    {
        DocPtr doc = Open(aes, "user", &status);
        ASSERT_TRUE(doc);
        EXPECT_EQ(0, status);
        FOLVANE_DOC_AUTH_INFO_S a = Auth(doc.get());
        EXPECT_EQ(1, a.needPassword);
        EXPECT_EQ(1, a.restricted);
        EXPECT_EQ(1, a.userAccepted);
        EXPECT_EQ(0, a.ownerAccepted);
        EXPECT_EQ(2, a.authKind);
        // Each role has its own kept password. The owner string stays empty until the owner
        // password is accepted further down.
        EXPECT_EQ("user", Password(doc.get(), false));
        EXPECT_EQ("", Password(doc.get(), true));
        // Serves as the reference for decryption: the same text has to come back after the refused
        // password and again after the owner password.
        const std::string producer = Info(doc.get(), 5);
        EXPECT_FALSE(producer.empty());

        // A wrong password after a right one: refused, kept strings, still readable.
        EXPECT_EQ(0, FOLVANE_AuthenticatePassword(doc.get(), "nope"));
        EXPECT_EQ("user", Password(doc.get(), false));
        EXPECT_EQ(producer, Info(doc.get(), 5));
        // The call reports who was recognised: 4 for the owner, 2 for the user as in the last
        // block, 0 for nobody. With the owner accepted, the combined mask 0xF3C is granted in one
        // question.
        EXPECT_EQ(4, FOLVANE_AuthenticatePassword(doc.get(), "owner"));
        EXPECT_EQ("owner", Password(doc.get(), true));
        EXPECT_EQ(1, FOLVANE_HasPermission(doc.get(), 0xF3C));
        EXPECT_EQ(producer, Info(doc.get(), 5));
    }
    {
        // Empty user password: opens without one; printing (bit 3) is not allowed.
        DocPtr doc = Open(CorpusFile("encrypted-aes128-empty-user.pdf"), nullptr, &status);
        ASSERT_TRUE(doc);
        EXPECT_EQ(0, status);
        EXPECT_EQ(0, FOLVANE_NeedPassword(doc.get()));
        FOLVANE_DOC_AUTH_INFO_S a = Auth(doc.get());
        EXPECT_EQ(1, a.restricted);
        // No password was needed, so the user is not marked as accepted, although authKind is the
        // same 2 as after a typed user password.
        EXPECT_EQ(0, a.userAccepted);
        EXPECT_EQ(2, a.authKind);
        // Bit 3 has the value 1 << 2 = 4. The answer is 0 here and turns to 1 once the owner
        // password is accepted on the same handle.
        EXPECT_EQ(0, FOLVANE_HasPermission(doc.get(), 4));
        EXPECT_NE(-4, FOLVANE_GetPermissions(doc.get()));
        EXPECT_EQ(0, FOLVANE_GetPermissions(doc.get()) & 4);
        EXPECT_EQ(4, FOLVANE_AuthenticatePassword(doc.get(), "owner"));
        EXPECT_EQ(1, FOLVANE_HasPermission(doc.get(), 4));
    }
    {
        // Not encrypted: a password is ignored; permissions are all granted.
        DocPtr doc = Open(CorpusFile("pic.pdf"), "whatever", &status);
        ASSERT_TRUE(doc);
        EXPECT_EQ(0, status);
        // -4 is 0xFFFFFFFC, all bits except the lowest two. Masked with 0xF3C it gives 0xF3C
        // again, so the permission question below is answered with 1.
        EXPECT_EQ(-4, FOLVANE_GetPermissions(doc.get()));
        EXPECT_EQ(1, FOLVANE_HasPermission(doc.get(), 0xF3C));
        EXPECT_EQ(1, Auth(doc.get()).authKind);
    }
    {
        TempDir dir;
        const std::string same = Encrypted(dir, "same.pdf", "same", "same");
        DocPtr doc = Open(same, "same", &status);
        ASSERT_TRUE(doc);
        FOLVANE_DOC_AUTH_INFO_S a = Auth(doc.get());
        // 6 is 2 and 4 together: one string was recognised as user and as owner. Owner rights lift
        // the restriction, yet the string is kept just as the user password.
        EXPECT_EQ(6, a.authKind);
        EXPECT_EQ(0, a.restricted);
        EXPECT_EQ("same", Password(doc.get(), false));
        EXPECT_EQ("", Password(doc.get(), true));
    }
    {
        // The step-by-step road through FOLVANE_LoadDocument.
        DocPtr doc(FOLVANE_LoadDocument(aes.c_str()));
        // Unlike FOLVANE_LoadFile, this returns a handle for a file that is still locked. The
        // password comes next and the page list after it, before the pages are counted.
        ASSERT_TRUE(doc);
        EXPECT_EQ(1, FOLVANE_NeedPassword(doc.get()));
        EXPECT_EQ(0, FOLVANE_AuthenticatePassword(doc.get(), "bad"));
        EXPECT_EQ(2, FOLVANE_AuthenticatePassword(doc.get(), "user"));
        FOLVANE_InitPageList(doc.get());
        EXPECT_EQ(8, FOLVANE_GetPageCount(doc.get()));
    }
}

TEST(FolvaneApiDocument, LoadMemKeepsTheCallersBlock)
{
    // Declared before the document, so the block outlives the handle opened on it.
    const std::string bytes = fzdoctest::ReadFile(CorpusFile("encrypted-rc4-40.pdf"));
    int32_t status = 5;
    // The text is 9 bytes long, so it is refused for its content and not for its length. The next
    // call has good content and a negative length.
    EXPECT_EQ(nullptr, FOLVANE_LoadMem("not a pdf", 9, nullptr, &status));
    EXPECT_EQ(5, status);
    EXPECT_EQ(nullptr, FOLVANE_LoadMem(bytes.data(), -1, nullptr, &status));
    EXPECT_EQ(nullptr, FOLVANE_LoadMem(bytes.data(), static_cast<int32_t>(bytes.size()), nullptr, &status));
    EXPECT_EQ(100, status);
    DocPtr doc(FOLVANE_LoadMem(bytes.data(), static_cast<int32_t>(bytes.size()), "user2", &status));
    ASSERT_TRUE(doc);
    EXPECT_EQ(0, status);
    EXPECT_GT(FOLVANE_GetPageCount(doc.get()), 0);
    // A memory document has no file to save to.
    EXPECT_EQ(1, FOLVANE_SaveDoc(doc.get(), ""));
}

TEST(FolvaneApiDocument, InformationAndPageSizesMatchPoppler)
{
    for (const char* name : {"dvipdfmx.pdf", "objstreams-linearized.pdf", "makeindex.pdf"}) {
        SCOPED_TRACE(name);
        const std::string path = CorpusFile(name);
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        const std::string info = Exec({"pdfinfo", path}).output;
        const int count = FOLVANE_GetPageCount(doc.get());
        EXPECT_EQ(std::stoi(Field(info, "Pages:")), count);
        EXPECT_EQ(Field(info, "Producer:"), Info(doc.get(), 5));

        // A page range makes pdfinfo print one size line per page; without it there would be a
        // single line for the document.
        const std::string sizes =
            Exec({"pdfinfo", "-f", "1", "-l", std::to_string(count), path}).output;
        size_t at = 0;
        for (int i = 0; i < count; ++i) {
            // The lines come in page order, so the nth match belongs to page n. The increment
            // below moves past the current match, or the next search would find the same line
            // again.
            at = sizes.find("size:", at);
            ASSERT_NE(std::string::npos, at);
            float w = 0, h = 0;
            ASSERT_EQ(2, std::sscanf(sizes.c_str() + at, "size: %f x %f", &w, &h));
            ++at;
            FOLVANE_SIZE_s s{0, 0};
            ASSERT_EQ(1, FOLVANE_GetPageSize(doc.get(), i, &s));
            // pdfinfo prints rounded decimals, hence a tolerance instead of equality.
            EXPECT_NEAR(w, s.width, 0.01);
            EXPECT_NEAR(h, s.height, 0.01);
        }
        // Valid indexes end at count - 1, so count is the first one refused. The -1 shows that a
        // refusal does not write the size.
        FOLVANE_SIZE_s untouched{-1, -1};
        EXPECT_EQ(0, FOLVANE_GetPageSize(doc.get(), count, &untouched));
        EXPECT_EQ(-1, untouched.width);

        // The two slots take the major and the minor number, joined with a dot to match pdfinfo's
        // form.
        int32_t version[2] = {0, 0};
        EXPECT_EQ(1, FOLVANE_GetFileVersion(doc.get(), version));
        EXPECT_EQ(Field(info, "PDF version:"), std::to_string(version[0]) + "." + std::to_string(version[1]));
        // The start value 9 is neither of the two answers, so the call must have written the flag.
        // The outputs that are not wanted may be null.
        int32_t tagged = 9;
        EXPECT_EQ(1, FOLVANE_GetFileInfo(doc.get(), nullptr, nullptr, &tagged));
        EXPECT_EQ(Field(info, "Tagged:") == "yes" ? 1 : 0, tagged);
    }
}

TEST(FolvaneApiDocument, SizeFirstGettersAndDates)
{
    DocPtr doc = Open(CorpusFile("dvipdfmx.pdf"));
    ASSERT_TRUE(doc);
    const uint32_t n = FOLVANE_GetDocInformation(doc.get(), 6, nullptr, 0, nullptr);
    // The text has to be longer than its "D:" prefix, which is compared below. The extra byte in
    // the buffer is the guard for the terminator check.
    ASSERT_GT(n, 2u);
    std::vector<char> buf(n + 1, '#');
    // One byte short: nothing copied, full length returned.
    EXPECT_EQ(n, FOLVANE_GetDocInformation(doc.get(), 6, buf.data(), n - 1, nullptr));
    EXPECT_EQ(std::string(n + 1, '#'), std::string(buf.begin(), buf.end()));
    FOLVANE_DATE_TIME_s date{};
    // One call delivers the raw text and the parsed date. The ranges are loose because the point
    // is that year and month were filled in, not which day it was.
    EXPECT_EQ(n, FOLVANE_GetDocInformation(doc.get(), 6, buf.data(), n, &date));
    EXPECT_EQ('#', buf[n]); // no terminator
    EXPECT_EQ(0, std::strncmp(buf.data(), "D:", 2));
    EXPECT_GT(date.year, 1990);
    EXPECT_GE(date.month, 1);
    EXPECT_LE(date.month, 12);
    // The buffer is large enough here, so the 0 comes from the type and not from a lack of room.
    EXPECT_EQ(0u, FOLVANE_GetDocInformation(doc.get(), 10, buf.data(), n, nullptr));

    const uint32_t id0 = FOLVANE_GetFileIdentifier(doc.get(), 0, nullptr, 0);
    // An identifier is 16 raw bytes, not text. Index 0 and 1 select the two halves of the pair,
    // which are equally long, so one size serves both; index 2 is past the end.
    EXPECT_EQ(16u, id0);
    std::vector<char> id(id0, 0);
    EXPECT_EQ(id0, FOLVANE_GetFileIdentifier(doc.get(), 1, id.data(), id0));
    EXPECT_EQ(0u, FOLVANE_GetFileIdentifier(doc.get(), 2, id.data(), id0));
}

TEST(FolvaneApiDocument, CatalogCodesViewerPreferencesAndNamedDestinations)
{
    TempDir dir;
    const std::string plain = dir.File("plain.pdf");
    const std::string prefs = dir.File("prefs.pdf");
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>";
    // The references count on list order: the first string is object 1, the second object 2 and so
    // on. An inserted entry would shift the numbers.
    ASSERT_TRUE(fzdoctest::WriteFile(plain, fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page})));
    // Pages are objects 3 and 4 and the name tree is object 5. "fith" points at 4 0 R and so at
    // page index 1, "xyz" at 3 0 R and index 0. "wild" has a bare number where a destination
    // belongs.
    ASSERT_TRUE(fzdoctest::WriteFile(prefs, fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R /PageLayout /TwoPageLeft /PageMode /UseAttachments"
        " /ViewerPreferences << /HideToolbar true /CenterWindow true /NonFullScreenPageMode /UseThumbs"
        " /Direction /R2L /Duplex /DuplexFlipLongEdge /PickTrayByPDFSize true /NumCopies 2.0 >>"
        " /Names << /Dests 5 0 R >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page, page,
        "<< /Names [(fith) [4 0 R /FitH 250] (xyz) [3 0 R /XYZ 10 20 0] (wild) 99] >>"})));

    DocPtr none = Open(plain);
    ASSERT_TRUE(none);
    FOLVANE_VIEWER_PREFERENCES_s p;
    // The fill makes the byte comparison below strict: each field must be written even when the
    // catalog has no preferences. It covers the whole structure, so it also depends on the fields
    // packing without gaps.
    std::memset(&p, 0x55, sizeof p);
    EXPECT_EQ(1, FOLVANE_GetDocViewerPreferences(none.get(), &p));
    // The defaults are zero throughout except for a final 1, the number of copies.
    FOLVANE_VIEWER_PREFERENCES_s expected{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(&expected, &p, sizeof p));
    EXPECT_EQ(0, FOLVANE_GetDocPageLayout(none.get()));
    EXPECT_EQ(0, FOLVANE_GetDocPageMode(none.get()));

    DocPtr doc = Open(prefs);
    ASSERT_TRUE(doc);
    EXPECT_EQ(4, FOLVANE_GetDocPageLayout(doc.get()));
    EXPECT_EQ(5, FOLVANE_GetDocPageMode(doc.get()));
    // The same record is used again, so old values have to be overwritten. /HideMenubar is not in
    // the dictionary and must read 0.
    EXPECT_EQ(1, FOLVANE_GetDocViewerPreferences(doc.get(), &p));
    EXPECT_EQ(1, p.hideToolbar);
    EXPECT_EQ(0, p.hideMenubar);
    EXPECT_EQ(1, p.centerWindow);
    EXPECT_EQ(2, p.nonFullScreenPageMode);
    EXPECT_EQ(1, p.rightToLeft);
    EXPECT_EQ(3, p.duplex);
    EXPECT_EQ(1, p.pickTrayByPdfSize);
    EXPECT_EQ(1, p.numCopies); // 2.0 is not an integer

    // Kind 0 marks names without a usable destination; their page of -1 is never compared.
    struct Case {
        const char* name;
        int32_t kind;
        int32_t page;
        int32_t destKind;
    } cases[] = {{"fith", 1, 1, 3}, {"xyz", 1, 0, 1}, {"wild", 0, -1, 0}, {"missing", 0, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An unknown name still yields a handle, with type 0 and no destination. The handle is the
        // caller's, hence the destroy at the end of each round.
        folvane_action action = FOLVANE_GetNamedDest(doc.get(), c.name);
        ASSERT_NE(nullptr, action);
        EXPECT_EQ(c.kind, FOLVANE_GetActionType(action));
        // Starts zeroed, so the flags checked below are 1 only if the getter set them.
        FOLVANE_DESTINATION_s d{};
        if (c.kind == 0) {
            EXPECT_EQ(0, FOLVANE_GetActionDestination(action, &d));
        } else {
            ASSERT_EQ(1, FOLVANE_GetActionDestination(action, &d));
            EXPECT_EQ(c.page, d.pageIndex);
            EXPECT_EQ(c.destKind, d.kind);
        }
        if (std::string(c.name) == "fith") {
            EXPECT_EQ(1, d.hasTop);
            EXPECT_FLOAT_EQ(250.0f, d.top);
            EXPECT_EQ(0, d.hasLeft);
        }
        if (std::string(c.name) == "xyz") {
            EXPECT_EQ(1, d.hasLeft);
            EXPECT_EQ(1, d.hasTop);
            EXPECT_EQ(0, d.hasZoom); // a zoom of 0 means none
        }
        FOLVANE_DestroyAction(action);
    }
}

TEST(FolvaneApiDocument, NewDocSavesPagesPopplerReads)
{
    TempDir dir;
    // The size is in points; 595 by 842 is what pdfinfo recognises as A4 in the check below.
    FOLVANE_SIZE_s size{595, 842};
    int32_t status = 9;
    DocPtr doc(FOLVANE_NewDoc(&size, 3, &status));
    ASSERT_TRUE(doc);
    EXPECT_EQ(0, status);
    EXPECT_EQ(3, FOLVANE_GetPageCount(doc.get()));
    const std::string out = dir.File("new.pdf");
    EXPECT_EQ(0, FOLVANE_SaveDoc(doc.get(), out.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    const std::string info = Exec({"pdfinfo", out}).output;
    EXPECT_EQ("3", Field(info, "Pages:"));
    EXPECT_EQ("595 x 842 pts (A4)", Field(info, "Page size:"));

    // Zero pages is a valid request and the status may be null. The new document starts out as not
    // dirty, so the 1 read later comes from FOLVANE_SetDocDirty.
    DocPtr empty(FOLVANE_NewDoc(&size, 0, nullptr));
    ASSERT_TRUE(empty);
    EXPECT_EQ(0, FOLVANE_GetPageCount(empty.get()));
    EXPECT_EQ(0, FOLVANE_IsDocDirty(empty.get()));
    FOLVANE_SetDocDirty(empty.get());
    EXPECT_EQ(1, FOLVANE_IsDocDirty(empty.get()));
    EXPECT_EQ(0, FOLVANE_SaveDoc(empty.get(), dir.File("empty.pdf").c_str()));
    EXPECT_EQ(1, FOLVANE_IsDocDirty(empty.get())); // saving does not clear it
}

TEST(FolvaneApiDocument, SaveWithEncryptionMethods)
{
    TempDir dir;
    DocPtr doc = Open(CorpusFile("pic.pdf"));
    ASSERT_TRUE(doc);
    // bits is the permission mask as the caller gives it, including bits that the save will drop.
    // Row 0 expects no encryption because the source file has none to keep.
    struct Case {
        int method;
        int bits;
        const char* owner;
        const char* user;
        bool encrypted;
    } cases[] = {
        {0, 4, "o", "u", false}, // keeps (none)
        {1, 4, "o", "u", false},
        {2, 4, "o", "u", true},
        {3, 0x800, "o", "u", true},
        {4, 0xF3C, "", "u", true},
        {5, 0xFFFF, "o", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const std::string out = dir.File("enc" + std::to_string(c.method) + ".pdf");
        ASSERT_EQ(0, FOLVANE_SaveDocWithEncryption(doc.get(), out.c_str(), static_cast<FOLVANE_ENCRYPT>(c.method),
                                                   c.bits, c.owner, c.user));
        // A null user password becomes an empty one, so that file opens without a password.
        const std::string pw = c.user ? c.user : "";
        fzdoctest::RunResult r = Exec({"qpdf", "--password=" + pw, "--show-encryption", out});
        if (!c.encrypted) {
            EXPECT_NE(std::string::npos, r.output.find("File is not encrypted")) << r.output;
            continue;
        }
        // Just the bits in 0xF3C are taken from the caller and the reserved ones are forced on.
        // For 4 this gives 0xFFFFF0C4, which is -3900 as a signed number; 0xF3C and 0xFFFF both
        // end up as -4.
        const int32_t p = static_cast<int32_t>((static_cast<uint32_t>(c.bits) & 0xF3Cu) | 0xFFFFF0C0u);
        EXPECT_EQ(std::to_string(p), Field(r.output, "P =")) << r.output;
        // The plain check comes first and is enough when no password is needed; otherwise qpdf
        // runs again with the user password.
        EXPECT_TRUE(fzdoctest::QpdfChecks(out) || Exec({"qpdf", "--password=" + pw, "--check", out}).status == 0);
        int32_t status = -1;
        // The row without a user password is opened as the owner instead.
        DocPtr back = Open(out, c.user ? c.user : "o", &status);
        ASSERT_TRUE(back);
        // Only a user password: the owner password is the same, so it is accepted as both.
        if (c.owner && c.owner[0] == '\0') {
            EXPECT_EQ(6, Auth(back.get()).authKind);
        }
    }
    // 6 lies past the last method. The save must fail before it creates anything, and FileSize
    // gives -1 for a file that is not there.
    EXPECT_EQ(1, FOLVANE_SaveDocWithEncryption(doc.get(), dir.File("bad.pdf").c_str(),
                                               static_cast<FOLVANE_ENCRYPT>(6), 0, "o", "u"));
    EXPECT_EQ(-1, fzdoctest::FileSize(dir.File("bad.pdf")));
    EXPECT_EQ(1, FOLVANE_SaveDocWithEncryption(doc.get(), nullptr, FOLVANE_ENCRYPT_AES_128, 0, "o", "u"));

    // Method 0 on an encrypted document keeps its encryption and ignores the passwords;
    // method 1 drops it.
    DocPtr aes = Open(CorpusFile("encrypted-aes256-user-owner.pdf"), "owner");
    ASSERT_TRUE(aes);
    const std::string kept = dir.File("kept.pdf");
    const std::string dropped = dir.File("dropped.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDocWithEncryption(aes.get(), kept.c_str(), FOLVANE_ENCRYPT_KEEP, 0, "x", "y"));
    ASSERT_EQ(0, FOLVANE_SaveDocWithEncryption(aes.get(), dropped.c_str(), FOLVANE_ENCRYPT_NONE, 0, "x", "y"));
    // The original user password still opens the kept file, so "x" and "y" had no effect.
    EXPECT_EQ(0, Exec({"qpdf", "--password=user", "--check", kept}).status);
    // qpdf exits with 0 here when a password is needed, so 0 confirms that the file is still
    // locked.
    EXPECT_EQ(0, Exec({"qpdf", "--requires-password", kept}).status);
    EXPECT_TRUE(fzdoctest::QpdfChecks(dropped));
    EXPECT_NE(std::string::npos, Exec({"qpdf", "--show-encryption", dropped}).output.find("not encrypted"));
}

TEST(FolvaneApiDocument, LongPasswordsAreCut)
{
    TempDir dir;
    DocPtr doc = Open(CorpusFile("pic.pdf"));
    ASSERT_TRUE(doc);
    const std::string longPw(200, 'k');
    const std::string out = dir.File("long.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDocWithEncryption(doc.get(), out.c_str(), FOLVANE_ENCRYPT_AES_256, 0,
                                               longPw.c_str(), longPw.c_str()));
    // A short run of the same letter is refused, so it is not enough that the text begins alike.
    EXPECT_FALSE(Open(out, "kkk"));
    // The cut is at 127 bytes: the first 127 of the 200 letters are the whole effective password.
    EXPECT_TRUE(Open(out, longPw.substr(0, 127).c_str()));
}

TEST(FolvaneApiDocument, IncrementalSaveRules)
{
    TempDir dir;
    const std::string own = dir.File("own.pdf");
    // The test saves over its own file, so it works on a copy and leaves the corpus file as it is.
    ASSERT_TRUE(fzdoctest::WriteFile(own, fzdoctest::ReadFile(CorpusFile("pic.pdf"))));
    const long long before = fzdoctest::FileSize(own);
    DocPtr doc = Open(own);
    ASSERT_TRUE(doc);
    // An incremental update needs an existing file to append to; a missing target is refused and
    // not created.
    EXPECT_EQ(1, FOLVANE_SaveDocIncrementalUpdates(doc.get(), dir.File("missing.pdf").c_str()));
    EXPECT_EQ(-1, fzdoctest::FileSize(dir.File("missing.pdf")));
    EXPECT_EQ(1, FOLVANE_SaveDocIncrementalUpdates(doc.get(), nullptr));
    // One changed object for the update to carry.
    ASSERT_TRUE(reinterpret_cast<folvane::PdfDocument*>(doc.get())->SetPageRotate(0, 90));
    EXPECT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), ""));
    EXPECT_GT(fzdoctest::FileSize(own), before);
    // The old bytes must still stand unchanged at the front, with the update after them. The
    // greater size alone would also fit a full rewrite.
    EXPECT_EQ(fzdoctest::ReadFile(CorpusFile("pic.pdf")), fzdoctest::ReadFile(own).substr(0, before));
    EXPECT_TRUE(fzdoctest::QpdfChecks(own));
    EXPECT_EQ(1, FOLVANE_GetPageCount(doc.get()));
    // Opened afresh so that the rotation is read from the file; the first handle would report it
    // from memory even if the save had lost it.
    DocPtr again = Open(own);
    ASSERT_TRUE(again);
    EXPECT_EQ(90, reinterpret_cast<folvane::PdfDocument*>(again.get())->GetPageRotate(0));
}
