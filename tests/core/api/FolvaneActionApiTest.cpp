// Action handles of the engine interface: size-then-fill texts, destinations and the functions
// that are not offered.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../../TestFiles.h"
#include "api/FolvaneActionApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneOutlineApi.h"

namespace {

// A failing ASSERT_ returns from the test at once, so the release has to hang on scope exit.
// unique_ptr skips the deleter for null, which is why the test below calls
// FOLVANE_DestroyAction(nullptr) itself.
struct ActionDeleter {
    void operator()(folvane_action_s* action) const { FOLVANE_DestroyAction(action); }
};
using ActionPtr = std::unique_ptr<folvane_action_s, ActionDeleter>;

// The kind goes through unchecked and a refused one gives an empty pointer.
ActionPtr Make(int32_t kind)
{
    return ActionPtr(FOLVANE_CreateAction(kind));
}

// Zeroing the whole record first turns the has-flags off, so a test switches on just the values it
// means to send. Page index 2 is the number the read-back checks expect.
FOLVANE_DESTINATION_s Record(int32_t kind)
{
    FOLVANE_DESTINATION_s d;
    std::memset(&d, 0, sizeof d);
    d.pageIndex = 2;
    d.kind = kind;
    return d;
}

} // namespace

TEST(FolvaneActionApi, TextsAreSizeThenFill)
{
    using Getter = uint32_t (*)(folvane_action, char*, uint32_t);
    using Setter = int32_t (*)(folvane_action, const char*);
    // Each row pairs a setter and getter with a kind that accepts that text, so one loop puts the
    // same demands on three function pairs; what names the row in failure messages.
    struct Case {
        const char* what;
        int32_t kind;
        Setter set;
        Getter get;
        const char* text;
    };
    // Lengths are counted in bytes: the last character of the url text takes two, so strlen and
    // the getter must both say 26, not 25.
    const Case cases[] = {
        {"url", 18, FOLVANE_SetActionUrl, FOLVANE_GetActionUrl, "https://example.org/a?b=\xC3\xA9"},
        {"file", 8, FOLVANE_SetActionFile, FOLVANE_GetActionFile, "docs/readme.pdf"},
        {"named action", 10, FOLVANE_SetNamedAction, FOLVANE_GetNamedAction, "NextPage"},
    };
    for (const Case& c : cases) {
        ActionPtr action = Make(c.kind);
        ASSERT_TRUE(action) << c.what;
        EXPECT_EQ(0u, c.get(action.get(), nullptr, 0)) << c.what << ": nothing set yet";
        ASSERT_EQ(1, c.set(action.get(), c.text)) << c.what;
        const auto length = static_cast<uint32_t>(std::strlen(c.text));
        EXPECT_EQ(length, c.get(action.get(), nullptr, 0)) << c.what;

        // One guard byte follows the text. For "NextPage" the length is 8 and the buffer holds
        // nine '#'; after the fill it must read "NextPage#", and a written terminator would have
        // replaced the last one.
        std::string exact(length + 1, '#');
        EXPECT_EQ(length, c.get(action.get(), &exact[0], length)) << c.what;
        EXPECT_EQ(std::string(c.text) + "#", exact) << c.what << ": no terminating zero";

        // Offering 7 bytes for those 8 still returns 8, so a caller can tell that it has to grow
        // the buffer. A partial copy would show up as lost '#' characters.
        std::string shorter(length, '#');
        EXPECT_EQ(length, c.get(action.get(), &shorter[0], length - 1)) << c.what;
        EXPECT_EQ(std::string(length, '#'), shorter) << c.what << ": a short buffer stays untouched";

        EXPECT_EQ(0, c.set(action.get(), nullptr)) << c.what;
        EXPECT_EQ(0, c.set(nullptr, c.text)) << c.what;
        EXPECT_EQ(0u, c.get(nullptr, &exact[0], length)) << c.what;
    }
}

TEST(FolvaneActionApi, CreateDestroyAndTheFunctionsNotOffered)
{
    // Kind 0 yields no handle at all, unlike the unlisted kind 77 further down, which does.
    EXPECT_EQ(nullptr, FOLVANE_CreateAction(0));
    ActionPtr uri = Make(18);
    ASSERT_TRUE(uri);
    EXPECT_EQ(18, FOLVANE_GetActionType(uri.get()));
    // Asking a fresh action for a text it does not hold is answered with length 0.
    EXPECT_EQ(0u, FOLVANE_GetActionUrl(uri.get(), nullptr, 0));
    EXPECT_EQ(0u, FOLVANE_GetActionFile(uri.get(), nullptr, 0));
    EXPECT_EQ(0u, FOLVANE_GetActionDestinationName(uri.get(), nullptr, 0));
    ActionPtr odd = Make(77);
    ASSERT_TRUE(odd) << "a kind outside the table is kept as it is";
    EXPECT_EQ(77, FOLVANE_GetActionType(odd.get()));
    EXPECT_EQ(0, FOLVANE_GetActionType(nullptr));
    FOLVANE_DestroyAction(nullptr);

    ActionPtr js = Make(7);
    char buffer[8] = {};
    FOLVANE_OBJECT_ID_s id{1, 0};
    EXPECT_EQ(nullptr, FOLVANE_GetNextAction(js.get(), 0));
    EXPECT_EQ(0, FOLVANE_GetActionSubmitFormat(js.get()));
    EXPECT_EQ(0u, FOLVANE_GetActionJavaScript(js.get(), buffer, sizeof buffer));
    // The read after the refused set shows that nothing was stored on the way.
    EXPECT_EQ(0, FOLVANE_SetActionJavaScript(js.get(), "app.alert(1)"));
    EXPECT_EQ(0u, FOLVANE_GetActionJavaScript(js.get(), buffer, sizeof buffer));
    EXPECT_EQ(nullptr, FOLVANE_GetDocAdditionalAction(nullptr, 0));
    EXPECT_EQ(nullptr, FOLVANE_GetPageAdditionalAction(nullptr, 0, 0));
    EXPECT_EQ(nullptr, FOLVANE_GetAnnotAdditionalAction(nullptr, 0, &id, 0));
    EXPECT_EQ(nullptr, FOLVANE_GetFieldAdditionalAction(nullptr, 0, &id, 0));
}

TEST(FolvaneActionApi, DestinationsOfGoToKindsOnly)
{
    ActionPtr uri = Make(18);
    // The same record is accepted by kinds 3 and 4 at the end, so the refusal here comes from the
    // action's kind and not from the values.
    FOLVANE_DESTINATION_s fit = Record(2);
    EXPECT_EQ(0, FOLVANE_SetActionDestination(uri.get(), &fit));
    EXPECT_EQ(0, FOLVANE_GetActionDestination(uri.get(), nullptr)) << "the URI action stays without one";

    ActionPtr goTo = Make(1);
    // With a null record the getter works as a plain question: 1 when a destination is set, 0 when
    // not.
    EXPECT_EQ(0, FOLVANE_GetActionDestination(goTo.get(), nullptr)) << "no destination yet";
    EXPECT_EQ(0, FOLVANE_SetActionDestination(goTo.get(), nullptr));

    // FitH with its top: only the top comes back, the other values stay as the caller left them.
    FOLVANE_DESTINATION_s fitH = Record(3);
    fitH.top = 500;
    fitH.hasTop = 1;
    // The 9 is a decoy: its flag is 0, so it must not come back in the read below.
    fitH.left = 9;
    fitH.hasLeft = 0;
    ASSERT_EQ(1, FOLVANE_SetActionDestination(goTo.get(), &fitH));
    EXPECT_EQ(1, FOLVANE_GetActionDestination(goTo.get(), nullptr));
    FOLVANE_DESTINATION_s out;
    // No byte of the fill is zero, so a flag that reads 0 afterwards was written by the getter.
    // left then gets a recognisable value of its own.
    std::memset(&out, 0x7f, sizeof out);
    out.left = -1;
    ASSERT_EQ(1, FOLVANE_GetActionDestination(goTo.get(), &out));
    EXPECT_EQ(3, out.kind);
    EXPECT_EQ(2, out.pageIndex);
    EXPECT_EQ(1, out.hasTop);
    EXPECT_FLOAT_EQ(500.0f, out.top);
    EXPECT_EQ(0, out.hasLeft);
    EXPECT_EQ(0, out.hasBottom);
    EXPECT_EQ(0, out.hasRight);
    EXPECT_EQ(0, out.hasZoom);
    EXPECT_FLOAT_EQ(-1.0f, out.left) << "an absent value is not written";

    // Only a flag of exactly 1 counts.
    FOLVANE_DESTINATION_s xyz = Record(1);
    xyz.zoom = 2;
    xyz.hasZoom = 2;
    xyz.top = 700;
    xyz.hasTop = 1;
    // Setting again replaces the earlier destination on the same handle: the kind now reads 1
    // instead of 3.
    ASSERT_EQ(1, FOLVANE_SetActionDestination(goTo.get(), &xyz));
    ASSERT_EQ(1, FOLVANE_GetActionDestination(goTo.get(), &out));
    EXPECT_EQ(1, out.kind);
    EXPECT_EQ(0, out.hasZoom);
    EXPECT_EQ(1, out.hasTop);
    EXPECT_EQ(0u, FOLVANE_GetActionDestinationName(goTo.get(), nullptr, 0));

    for (int32_t kind : {3, 4}) {
        ActionPtr remote = Make(kind);
        EXPECT_EQ(1, FOLVANE_SetActionDestination(remote.get(), &fit)) << kind;
        EXPECT_EQ(1, FOLVANE_GetActionDestination(remote.get(), &out)) << kind;
    }
}

TEST(FolvaneActionApi, HandleOutlivesItsDocument)
{
    // Held as a raw handle because the test has to close it halfway, before the action is read.
    folvane_document doc = FOLVANE_LoadFile(fzdoctest::CorpusFile("dvipdfmx.pdf").c_str(), nullptr, nullptr);
    ASSERT_TRUE(doc);
    FOLVANE_OBJECT_ID_s first{0, 0};
    ASSERT_EQ(1, FOLVANE_GetFirstOutlineItemId(doc, &first));
    ActionPtr action(FOLVANE_GetOutlineItemAction(doc, &first));
    // The close comes before the checks on purpose: from here on the action can answer just from
    // what it holds itself. It also runs before the ASSERT, so a missing action does not leave the
    // document open.
    FOLVANE_CloseDoc(doc);
    ASSERT_TRUE(action);
    EXPECT_EQ(1, FOLVANE_GetActionType(action.get()));
    FOLVANE_DESTINATION_s out;
    std::memset(&out, 0, sizeof out);
    ASSERT_EQ(1, FOLVANE_GetActionDestination(action.get(), &out));
    EXPECT_EQ(3, out.pageIndex) << "chapter 1 starts on page 4";
    EXPECT_EQ(1, out.kind);
    EXPECT_EQ(0u, FOLVANE_GetActionDestinationName(action.get(), nullptr, 0))
        << "the named destination it came from is not carried";
}
