/*
 * The code keeps sample calls on FolvaneEngine, each paired with the engine function expected to
 * receive it and the argument texts expected there. To use a row, run its call with an engine and
 * a MethodArgs, which yields one int64_t through the V overloads, then run its args with the same
 * MethodArgs to get the expected texts. It must be the same object, because many of those texts
 * are addresses of its fields. The tables are built once, on first use, and AllRows joins copies
 * of them. A literal such as page 3 stands in both lambdas of a row, so the two have to change
 * together.
 */
#pragma once

// Every facade method of the page-text, outline, attachment, link, image, comment, text-block,
// page-decoration and XObject families (the classification aside), called with arguments that
// tell each other apart. Both the fake-engine tests and the real-engine tests walk this table:
// the first check what reaches the engine, the second what comes back without a document.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FolvaneEngine.h"

namespace facadetable {

// What a method's result says, as one number: a flag as 0/1, an int as itself, a text, list or
// holder by whether it holds anything, a value record by whether it differs from its default.
inline int64_t V(bool b) { return b ? 1 : 0; }
// Widening keeps the sign, so a result of -1 arrives as -1 and stays apart from 0. This overload
// also serves the row of a void method, which hands over a literal 0 once the call has been made.
inline int64_t V(int i) { return i; }
// Needed as an exact match: an unsigned result would otherwise convert equally well to bool, int
// or float, and the call would not compile. The value never turns negative on the way to int64_t;
// 4294967295 stays that number instead of becoming -1.
inline int64_t V(unsigned int u) { return u; }
// The cast yields the enumerator's own number, so a row whose neutral is 0 expects the enumerator
// with value 0. Results of another enum type would need an overload like this one if their exact
// type is to decide which V is chosen.
inline int64_t V(FOLVANE_TEXT_BLOCK_GRANULARITY g) { return static_cast<int64_t>(g); }
// Only the length in char units is kept, so "New" gives 3 and any other three-char text gives 3 as
// well. An empty string gives 0, which is what the default neutral expects. A raw char pointer
// would not come here: the built-in conversion to bool beats the one to std::string, so it would
// be reported as 0 or 1 by the bool overload.
inline int64_t V(const std::string& s) { return static_cast<int64_t>(s.size()); }
// Works for any element type and counts only the outer elements: a vector holding two empty
// vectors gives 2, not 0. The contents are not looked at, so a row can tell an empty list from a
// filled one but not a right list from a wrong one of the same size.
template <typename T>
int64_t V(const std::vector<T>& v) { return static_cast<int64_t>(v.size()); }
// Both the handle type H and the function R are deduced from the holder's type, so one template
// serves every FolvaneHandleHolder and a new kind of handle needs no overload here. The holder is
// taken by const reference, so nothing is copied and ownership stays with it. A holder returned by
// a facade method is a temporary that lives until the end of the full expression, long enough for
// this test.
template <typename H, void (*R)(H)>
int64_t V(const FolvaneHandleHolder<H, R>& h) { return h ? 1 : 0; }
// Compares the raw bytes of two objects of the same type and turns any nonzero memcmp result into
// 1. T must be a plain record that can be judged by its bytes: a pointer member counts by its
// address rather than by what it points at, padding takes part if there is any, and -0.0f differs
// from 0.0f although the two compare equal as numbers. There is no tolerance for rounding either.
template <typename T>
int64_t DiffersFrom(const T& value, const T& reference) { return std::memcmp(&value, &reference, sizeof(T)) != 0; }
// The reference is a value-initialised record. An id of {0, 0} therefore gives 0 and {12, 0} gives
// 1; which id came back is not reported.
inline int64_t V(const FOLVANE_OBJECT_ID_s& id) { return DiffersFrom(id, FOLVANE_OBJECT_ID_s{}); }
// An untouched {0, 0, 0, 0} gives 0, while {1, 2, 3, 4} gives 1. A rectangle with no area but a
// nonzero position also gives 1, because the bytes are compared and not the extent.
inline int64_t V(const FOLVANE_DEVICE_RECT_F_s& r) { return DiffersFrom(r, FOLVANE_DEVICE_RECT_F_s{}); }
// One nonzero side is enough for 1: {64, 48} and {64, 0} both give it, and only the
// value-initialised size gives 0.
inline int64_t V(const FOLVANE_DEVICE_SIZE_s& s) { return DiffersFrom(s, FOLVANE_DEVICE_SIZE_s{}); }
// The reference here is the identity matrix and not an all-zero record. {1, 0, 0, 1, 0, 0} gives
// 0, whereas a matrix of six zeros gives 1. A row that keeps the default neutral of 0 thus expects
// the identity from a call made without a document, and would notice a zeroed matrix.
inline int64_t V(const FOLVANE_MATRIX_s& m) { return DiffersFrom(m, FOLVANE_MATRIX_s{1, 0, 0, 1, 0, 0}); }
// Full opacity, 1.0, is the reference, so 1.0f gives 0 while 0.25f and 0.0f both give 1. The
// comparison is exact, and a NaN gives 1 too because it is unequal to everything. Every float
// result lands here, so a method returning another float quantity would also be measured against
// 1.0.
inline int64_t V(float opacity) { return opacity != 1.0f; }

// The objects a call points at, each at its own address.
struct MethodArgs {
    // Target of most calls that take an object id. As the first member it shares its address with
    // the MethodArgs object itself. Some rows pass it where a method can write, such as
    // AddAttachment and GetFirstOutlineItemId, so its value may not be {12, 0} any more when later
    // rows reuse the same object. The expected texts do not suffer, since they hold its address
    // and not its value.
    FOLVANE_OBJECT_ID_s id{12, 0};
    // Used by the rows that act on an existing reply, while the rows that add or list replies pass
    // the parent comment through id. Having two objects means that a method forwarding the wrong
    // one shows a different address.
    FOLVANE_OBJECT_ID_s reply{34, 0};
    // Mostly handed over by address, but GetPageElementAtPos and TryGetPageElementAtPos take it by
    // value. For those two the expected argument is "*", because the engine gets a point whose
    // address this object cannot know.
    FOLVANE_POINT_s point{10, 20};
    // The second end of a selection. The rows UpdateCommentSelection and UpdateTextBlockSelection
    // pass point first and point2 second, so swapping the ends inside the facade would show up as
    // swapped addresses.
    FOLVANE_POINT_s point2{30, 40};
    // Serves as input for calls such as AddImage and SetImageRect and as the output slot for
    // GetTextBlockRectByIndex and GetTextBlockSelectionLineRect. The contents may change during a
    // walk over several rows; the expected text stays valid because only the address is compared.
    FOLVANE_DEVICE_RECT_F_s rect{1, 2, 3, 4};
    // Shared by the two "InRange" rows, one in the image table and one in the decoration table.
    // The braces give it a defined starting value, as they do for the other records here, so no
    // call ever hands over indeterminate bytes.
    FOLVANE_PAGE_RANGE_s range{};
    // Input when an outline item is added or moved, output when its family is read. In
    // AddOutlineItem it comes first and outlineStyle last, and their different addresses fix that
    // order.
    FOLVANE_OUTLINE_FAMILY_s family{};
    FOLVANE_OUTLINE_STYLE_s outlineStyle{};
    FOLVANE_ATTACHMENT_INFO_s attachment{};
    FOLVANE_LINK_INFO_s link{};
    // A facade type, not an engine record, and left to its own default construction.
    // ReadLinkAction gets its address, yet the row's args leave it out: that method first calls
    // FOLVANE_GetLinkAction with just the page and the id.
    FolvaneEngine::LinkAction linkAction;
    FOLVANE_PAGE_ELEMENT_s element{};
    // One record serves reading, adding and updating a comment. Adding and updating show only the
    // page and this address, so whatever identifies the comment to update has to travel inside the
    // record and is not visible in the expected texts.
    FOLVANE_COMMENT_INFO_s comment{};
    FOLVANE_COMMENT_REPLY_INFO_s replyInfo{};
    // Shared by the comment cursor row and the text block cursor row. Both expect the same two
    // texts, the page and this address, so it is the engine function's name that tells the two
    // calls apart.
    FOLVANE_TEXT_CURSOR_s cursor{};
    FOLVANE_RGB_s color{0.5f, 0.25f, 1};
    // Passed by address to CreateXObjectThumbnail. The sides differ, so a swap of width and height
    // would be visible to a check that reads the record; the row itself compares only the address.
    FOLVANE_DEVICE_SIZE_s thumbnailSize{64, 48};
    FOLVANE_TEXT_STYLE_s textStyle{};
    FOLVANE_TEXT_FIND_OPTIONS_s find{};
    // The image rows hand over the address of this number, not the number, so the 7 never appears
    // in the expected texts. GetImageIdByIndex uses the literal index 5 instead and does not touch
    // this field.
    unsigned int imageId = 7;
    // Output slot for the index of a text block that was found or added. The rows that name a
    // block as input use the literal 4 instead, so whatever is written here does not reach later
    // calls.
    int block = 0;
    // Three codes here against two in codes2, so the counts as well as the addresses tell the
    // searched text from its replacement. The rows write the counts as literals: changing the
    // length of either array means changing the number in both lambdas of each row that passes it.
    int codes[3] = {72, 105, 33};
    int codes2[2] = {79, 75};
    // ReadAttachmentData style output goes here through GetAttachmentData, whose call passes
    // sizeof buffer while the expected text is the literal "16". Resizing the array changes the
    // first by itself and not the second.
    char buffer[16] = {};
    // Handles only the fake sees; the real engine gets none.
    folvane_action action = nullptr;
    // As long as the handles are null they all show as "null", and a method that forwarded the
    // wrong one could not be caught. A check of what reaches the fake therefore has to give each
    // handle its own nonnull value before it runs the rows. The fields hold plain handles, and
    // nothing in this struct releases them.
    folvane_bitmap bitmap = nullptr;
    // This and the next two are passed as they are, not by address, so their rows show the
    // handle's value through ShowPointer. The value is read when args runs: setting a handle
    // between a row's call and its args would make the two disagree.
    folvane_background_settings background = nullptr;
    folvane_header_footer_settings headerFooter = nullptr;
    folvane_watermark_settings watermark = nullptr;
};

using Shown = std::vector<std::string>;

// Pointer as the fake shows it.
inline std::string ShowPointer(const void* p)
{
    // Null gets a fixed word because what %p prints for a null pointer is up to the C library. The
    // same word is written literally in rows whose first engine call passes no buffer, so both
    // ways of stating a null argument agree.
    if (!p)
        return "null";
    // Room for the "p:" mark, a "0x", the 16 hex digits of a 64-bit address and the final zero, 21
    // chars in all. With sizeof as the limit a longer form would be cut short and not overrun the
    // array.
    char text[32];
    // The look of %p depends on the platform, so the expected texts can match only if the other
    // side formats its pointers in the same way. The "p:" mark keeps an address from being
    // mistaken for a number, as "s:" and "f:" do for texts and floats in the rows.
    std::snprintf(text, sizeof text, "p:%p", p);
    // The char array converts to a std::string here, which copies the text, so nothing points into
    // the local array after the return.
    return text;
}
// Gives the text for an argument passed as "address of this field". The parameter is a reference
// so that no copy is made; the address of a copy would match nothing. Arrays work as well: for
// a.codes it takes the address of the whole array, which equals that of its first element. A
// handle must go to ShowPointer directly, since P(a.action) would show where the field lies and
// not what it holds.
template <typename T>
std::string P(const T& object) { return ShowPointer(&object); }

// An unscoped enum, so the tables can write Flag or Other without a prefix. In the rows, ZeroFlag
// marks just ReplaceImage and ReplaceImageFromFile; Status marks counts, the attachment data call
// and the granularity query; Other covers holders, lists, texts, value records and the void
// setter.
enum ResultKind { Flag, ZeroFlag, Status, Other };

// A plain aggregate filled with braces, so the order of the fields is the order of the values in
// every row. The last field has a default and is left out nearly everywhere. Adding a field
// anywhere but at the end would shift the values of all the tables. The two text pointers refer to
// string literals, which live as long as the program, so rows can be copied freely.
struct MethodRow {
    // Names the case and not always just the method: when a method appears with different
    // arguments, the argument is added, as in "DeleteImageObject(5)" and "DeleteImageObject(0)".
    // Code that needs the engine's name must use the next field, since even a plain label can
    // differ from it: GetPageText reaches FOLVANE_CreatePageText.
    const char* label;
    // The engine function of the method's first call.
    const char* function;
    // Chosen by hand for each row. Neither V nor the call looks at it, so nothing here notices a
    // kind that does not suit the method's return type; a new row should follow a row whose method
    // returns the same sort of value.
    ResultKind kind;
    // The lambdas capture nothing and get the engine and the arguments from outside, so one row
    // can be run on any engine and any number of times. MethodArgs comes as a non-const reference
    // because many methods need a place to write their results. What a method writes there is
    // still present for the next row unless a fresh MethodArgs is used.
    std::function<int64_t(FolvaneEngine&, MethodArgs&)> call;
    // The arguments of that call after the document; "*" is a value the facade makes itself.
    std::function<Shown(MethodArgs&)> args;
    // The result with no document.
    int64_t neutral = 0;
};

// Holds the outline, attachment, link, page-text, page-element and image rows. Being inline with a
// static inside, the function shares one table among all the source files that include this
// header. The table is built on the first call, and the language makes that first build happen
// once even if several threads arrive together.
inline const std::vector<MethodRow>& PageFamilyRows()
{
    // Reading a row: the page is 3, and a final "null", "0" means the first engine call passes no
    // buffer and no room. ReadLinkAction is given a.id itself, yet P(a.id) is expected, so the id
    // has to reach the engine by reference and not as a copy. DeleteImageObject is run with 5 and
    // with 0 because the int arrives as 1 or 0. The maybe_unused marks keep rows that ignore their
    // arguments free of warnings.
    static const std::vector<MethodRow> rows = {
        {"HasOutlines", "FOLVANE_HasOutlines", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.HasOutlines()); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{}; }},
        {"GetFirstOutlineItemId", "FOLVANE_GetFirstOutlineItemId", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetFirstOutlineItemId(&a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id)}; }},
        {"GetOutlineItemFamily", "FOLVANE_GetOutlineItemFamily", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetOutlineItemFamily(&a.id, &a.family)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id), P(a.family)}; }},
        {"AddOutlineItem", "FOLVANE_AddOutlineItem", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddOutlineItem(&a.family, "Title", a.action, &a.outlineStyle)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.family), "s:Title", ShowPointer(a.action), P(a.outlineStyle)}; }},
        {"DeleteOutlineItem", "FOLVANE_DeleteOutlineItem", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteOutlineItem(&a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id)}; }},
        {"DeleteAllOutlineItems", "FOLVANE_DeleteAllOutlineItems", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteAllOutlineItems()); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{}; }},
        {"MoveOutlineItem", "FOLVANE_MoveOutlineItem", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.MoveOutlineItem(&a.id, &a.family)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id), P(a.family)}; }},
        {"GetOutlineItemTitle", "FOLVANE_GetOutlineItemTitle", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetOutlineItemTitle(&a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id), "null", "0"}; }},
        {"UpdateOutlineItemTitle", "FOLVANE_UpdateOutlineItemTitle", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.UpdateOutlineItemTitle(&a.id, "New")); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id), "s:New"}; }},
        {"GetOutlineItemAction", "FOLVANE_GetOutlineItemAction", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetOutlineItemAction(&a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id)}; }},
        {"UpdateOutlineItemAction", "FOLVANE_UpdateOutlineItemAction", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.UpdateOutlineItemAction(&a.id, a.action)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id), ShowPointer(a.action)}; }},
        {"GetOutlineItemStyle", "FOLVANE_GetOutlineItemStyle", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetOutlineItemStyle(&a.id, &a.outlineStyle)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id), P(a.outlineStyle)}; }},
        {"UpdateOutlineItemStyle", "FOLVANE_UpdateOutlineItemStyle", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.UpdateOutlineItemStyle(&a.id, &a.outlineStyle)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id), P(a.outlineStyle)}; }},
        {"GetAttachmentInfo", "FOLVANE_GetAttachmentInfo", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetAttachmentInfo(&a.id, &a.attachment)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id), P(a.attachment)}; }},
        {"GetAttachmentInfoList", "FOLVANE_GetAttachmentInfoList", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetAttachmentInfoList()); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"null", "0"}; }},
        {"GetAttachmentName", "FOLVANE_GetAttachmentName", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetAttachmentName(&a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id), "null", "0"}; }},
        {"GetAttachmentDescription", "FOLVANE_GetAttachmentDescription", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetAttachmentDescription(&a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id), "null", "0"}; }},
        {"SetAttachmentDescription", "FOLVANE_SetAttachmentDescription", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetAttachmentDescription(&a.id, "Desc")); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id), "s:Desc"}; }},
        {"GetAttachmentData", "FOLVANE_GetAttachmentData", Status,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetAttachmentData(&a.id, a.buffer, sizeof a.buffer)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id), P(a.buffer), "16"}; }},
        {"SaveAttachmentToFile", "FOLVANE_SaveAttachmentToFile", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SaveAttachmentToFile(&a.id, "out.bin")); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id), "s:out.bin"}; }},
        {"AddAttachment", "FOLVANE_AddAttachment", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddAttachment("in.txt", "name.txt", "desc", &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"s:in.txt", "s:name.txt", "s:desc", P(a.id)}; }},
        {"DeleteAttachment", "FOLVANE_DeleteAttachment", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteAttachment(&a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.id)}; }},
        {"GetLinkInfo", "FOLVANE_GetLinkInfo", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetLinkInfo(3, &a.id, &a.link)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), P(a.link)}; }},
        {"GetLinkInfoList", "FOLVANE_GetLinkInfoList", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetLinkInfoList(3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "null", "0"}; }},
        {"GetLinkAction", "FOLVANE_GetLinkAction", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetLinkAction(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id)}; }},
        {"ReadLinkAction", "FOLVANE_GetLinkAction", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.ReadLinkAction(3, a.id, &a.linkAction)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id)}; }},
        {"UpdateLink", "FOLVANE_UpdateLink", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.UpdateLink(3, &a.id, &a.link, a.action)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), P(a.link), ShowPointer(a.action)}; }},
        {"AddLink", "FOLVANE_AddLink", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddLink(3, &a.link, a.action)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.link), ShowPointer(a.action), "*"}; }},
        {"DeleteLink", "FOLVANE_DeleteLink", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteLink(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id)}; }},
        {"CreatePageText", "FOLVANE_CreatePageText", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.CreatePageText(3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3"}; }},
        {"GetPageText", "FOLVANE_CreatePageText", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetPageText(3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3"}; }},
        {"GetPageElementAtPos", "FOLVANE_GetPageElementAtPos", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetPageElementAtPos(3, a.point, &a.element)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "*", P(a.element)}; }},
        {"TryGetPageElementAtPos", "FOLVANE_GetPageElementAtPos", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.TryGetPageElementAtPos(3, a.point, &a.element)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "*", P(a.element)}; }},
        {"GetImageCount", "FOLVANE_GetImageCount", Status,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetImageCount(3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3"}; }},
        {"GetImageIdByIndex", "FOLVANE_GetImageIdByIndex", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetImageIdByIndex(3, 5)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "5", "*"}; }},
        {"GetImageObjectId", "FOLVANE_GetImageObjectId", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetImageObjectId(3, &a.imageId)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.imageId), "*"}; }},
        {"GetImageRect", "FOLVANE_GetImageRect", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetImageRect(3, &a.imageId)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.imageId), "*"}; }},
        {"GetImageMatrix", "FOLVANE_GetImageMatrix", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetImageMatrix(3, &a.imageId)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.imageId), "*"}; }},
        {"GetImageOpacity", "FOLVANE_GetImageOpacity", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetImageOpacity(3, &a.imageId)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.imageId), "*"}; }},
        {"GetImagePixelSize", "FOLVANE_GetImagePixelSize", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetImagePixelSize(3, &a.imageId)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.imageId), "*"}; }},
        {"GetImageIdAtPos", "FOLVANE_GetImageIdAtPos", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetImageIdAtPos(3, &a.point)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.point), "*"}; }},
        {"GetImageBitmap", "FOLVANE_GetImageBitmap", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetImageBitmap(3, &a.imageId)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.imageId)}; }},
        {"GetImageRenderedBitmap", "FOLVANE_GetImageRenderedBitmap", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetImageRenderedBitmap(3, &a.imageId)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.imageId)}; }},
        {"AddImage", "FOLVANE_AddImage", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddImage(3, a.bitmap, &a.rect)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", ShowPointer(a.bitmap), P(a.rect), "*"}; }},
        {"AddImageFromFile", "FOLVANE_AddImageFromFile", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddImageFromFile(3, "pic.png", &a.rect)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "s:pic.png", P(a.rect), "*"}; }},
        {"DeleteImage", "FOLVANE_DeleteImage", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteImage(3, &a.imageId)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.imageId)}; }},
        {"ReplaceImage", "FOLVANE_ReplaceImage", ZeroFlag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.ReplaceImage(3, &a.imageId, a.bitmap)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.imageId), ShowPointer(a.bitmap)}; }},
        {"ReplaceImageFromFile", "FOLVANE_ReplaceImageFromFile", ZeroFlag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.ReplaceImageFromFile(3, &a.imageId, "pic.png")); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.imageId), "s:pic.png"}; }},
        {"RotateImage", "FOLVANE_RotateImage", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.RotateImage(3, &a.imageId, 22.5f)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.imageId), "f:22.5"}; }},
        {"FlipImage", "FOLVANE_FlipImage", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.FlipImage(3, &a.imageId, 2, 0)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.imageId), "2", "0"}; }},
        {"SetImageRect", "FOLVANE_SetImageRect", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetImageRect(3, &a.imageId, &a.rect)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.imageId), P(a.rect)}; }},
        {"SetImageOpacity", "FOLVANE_SetImageOpacity", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetImageOpacity(3, &a.imageId, 0.25f)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.imageId), "f:0.25"}; }},
        {"SetImageTopBottom", "FOLVANE_SetImageTopBottom", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetImageTopBottom(3, &a.imageId, true)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.imageId), "1"}; }},
        {"UpdateImageZOrder", "FOLVANE_UpdateImageZOrder", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.UpdateImageZOrder(3, &a.imageId, -2)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.imageId), "-2"}; }},
        {"AddImageObject", "FOLVANE_AddImageObject", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddImageObject(3, &a.id, &a.rect)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), P(a.rect)}; }},
        {"DeleteImageObject(5)", "FOLVANE_DeleteImageObject", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteImageObject(3, &a.id, 5)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "1"}; }},
        {"DeleteImageObject(0)", "FOLVANE_DeleteImageObject", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteImageObject(3, &a.id, 0)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "0"}; }},
        {"AddImageObjectInRange", "FOLVANE_AddImageObjectInRange", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddImageObjectInRange(&a.range, &a.id, &a.rect)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.range), P(a.id), P(a.rect)}; }},
    };
    // The reference stays valid until the program ends, so callers may keep pointers or iterators
    // to the rows. The const keeps one test from altering the table for another.
    return rows;
}

// Rows for comments, their replies and the text edited inside them. The id field stands for the
// comment and reply for an existing reply; AddCommentTextReply passes id because the reply does
// not exist yet, while DeleteCommentTextReply passes reply. Only the page, the ids and the values
// given by the caller appear, in the engine's order.
inline const std::vector<MethodRow>& CommentRows()
{
    // Enumerators in the calls are expected as plain numbers: the file attachment type as "4", the
    // right direction as "2", right alignment as "2". Renumbering one of these enums breaks the
    // texts here. Three list methods name a function other than their own: the selection
    // rectangles start with FOLVANE_GetCommentSelectionLineCount, the ink lists with
    // FOLVANE_GetCommentInkListCount, and the selection text with a function lacking the "List"
    // ending. Only that first call is described, so the rectangles expect just the page.
    static const std::vector<MethodRow> rows = {
        {"GetCommentCount", "FOLVANE_GetCommentCount", Status,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentCount(3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3"}; }},
        {"GetSpecificTypeCommentCount", "FOLVANE_GetSpecificTypeCommentCount", Status,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetSpecificTypeCommentCount(3, FOLVANE_COMMENT_FILE_ATTACHMENT)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "4"}; }},
        {"GetCommentInfo", "FOLVANE_GetCommentInfo", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentInfo(3, &a.id, &a.comment)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), P(a.comment)}; }},
        {"AddComment", "FOLVANE_AddComment", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddComment(3, &a.comment)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.comment)}; }},
        {"UpdateComment", "FOLVANE_UpdateComment", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.UpdateComment(3, &a.comment)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.comment)}; }},
        {"DeleteComment", "FOLVANE_DeleteComment", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteComment(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id)}; }},
        {"GetCommentContents", "FOLVANE_GetCommentContents", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentContents(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "null", "0"}; }},
        {"GetCommentUserName", "FOLVANE_GetCommentUserName", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentUserName(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "null", "0"}; }},
        {"GetCommentSubject", "FOLVANE_GetCommentSubject", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentSubject(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "null", "0"}; }},
        {"GetCommentUniqueName", "FOLVANE_GetCommentUniqueName", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentUniqueName(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "null", "0"}; }},
        {"GetCommentFilePath", "FOLVANE_GetCommentFilePath", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentFilePath(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "null", "0"}; }},
        {"GetCommentReplyContents", "FOLVANE_GetCommentReplyContents", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentReplyContents(3, &a.reply)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.reply), "null", "0"}; }},
        {"GetCommentReplyUserName", "FOLVANE_GetCommentReplyUserName", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentReplyUserName(3, &a.reply)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.reply), "null", "0"}; }},
        {"AddCommentTextReply", "FOLVANE_AddCommentTextReply", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddCommentTextReply(3, &a.id, &a.replyInfo)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), P(a.replyInfo)}; }},
        {"UpdateCommentTextReply", "FOLVANE_UpdateCommentTextReply", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.UpdateCommentTextReply(3, &a.reply, "text", "author")); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.reply), "s:text", "s:author"}; }},
        {"DeleteCommentTextReply", "FOLVANE_DeleteCommentTextReply", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteCommentTextReply(3, &a.reply)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.reply)}; }},
        {"AddCommentStateReply", "FOLVANE_AddCommentStateReply", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddCommentStateReply(3, &a.id, &a.replyInfo)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), P(a.replyInfo)}; }},
        {"DeleteCommentStateReply", "FOLVANE_DeleteCommentStateReply", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteCommentStateReply(3, &a.reply)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.reply)}; }},
        {"GetCommentReplyInfo", "FOLVANE_GetCommentReplyInfo", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentReplyInfo(3, &a.reply, &a.replyInfo)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.reply), P(a.replyInfo)}; }},
        {"GetCommentCursor", "FOLVANE_GetCommentCursor", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentCursor(3, &a.cursor)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.cursor)}; }},
        {"SetCommentFocus", "FOLVANE_SetCommentFocus", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetCommentFocus(3, &a.id, &a.point)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), P(a.point)}; }},
        {"KillCommentFocus", "FOLVANE_KillCommentFocus", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.KillCommentFocus(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id)}; }},
        {"MoveCommentCursor", "FOLVANE_MoveCommentCursor", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.MoveCommentCursor(3, &a.id, FOLVANE_DIRECTION_RIGHT)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "2"}; }},
        {"AddTextLinesInComment", "FOLVANE_AddTextLinesInComment", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddTextLinesInComment(3, &a.id, a.codes, 3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), P(a.codes), "3"}; }},
        {"AddCharInComment", "FOLVANE_AddCharInComment", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddCharInComment(3, &a.id, 65)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "65"}; }},
        {"DeleteCharInComment(true)", "FOLVANE_DeleteCharInComment", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteCharInComment(3, &a.id, true)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "1"}; }},
        {"DeleteCharInComment(false)", "FOLVANE_DeleteCharInComment", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteCharInComment(3, &a.id, false)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "0"}; }},
        {"UpdateCommentSelection", "FOLVANE_UpdateCommentSelection", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.UpdateCommentSelection(3, &a.id, &a.point, &a.point2)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), P(a.point), P(a.point2)}; }},
        {"DeleteCommentSelection", "FOLVANE_DeleteCommentSelection", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteCommentSelection(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id)}; }},
        {"SetCommentFontName", "FOLVANE_SetCommentFontName", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetCommentFontName(3, &a.id, "Helvetica")); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "s:Helvetica"}; }},
        {"SetCommentFontSize", "FOLVANE_SetCommentFontSize", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetCommentFontSize(3, &a.id, 10.5f)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "f:10.5"}; }},
        {"SetCommentFontColor", "FOLVANE_SetCommentFontColor", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetCommentFontColor(3, &a.id, &a.color)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), P(a.color)}; }},
        {"SetCommentBold(true)", "FOLVANE_SetCommentBold", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetCommentBold(3, &a.id, true)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "1"}; }},
        {"SetCommentItalic(true)", "FOLVANE_SetCommentItalic", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetCommentItalic(3, &a.id, true)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "1"}; }},
        {"SetCommentUnderline(true)", "FOLVANE_SetCommentUnderline", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetCommentUnderline(3, &a.id, true)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "1"}; }},
        {"SetCommentStrikethrough(true)", "FOLVANE_SetCommentStrikethrough", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetCommentStrikethrough(3, &a.id, true)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "1"}; }},
        {"SetCommentSuperscript(true)", "FOLVANE_SetCommentSuperscript", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetCommentSuperscript(3, &a.id, true)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "1"}; }},
        {"SetCommentSubscript(true)", "FOLVANE_SetCommentSubscript", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetCommentSubscript(3, &a.id, true)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "1"}; }},
        {"SetCommentBold(false)", "FOLVANE_SetCommentBold", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetCommentBold(3, &a.id, false)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "0"}; }},
        {"SetCommentCharScale", "FOLVANE_SetCommentCharScale", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetCommentCharScale(3, &a.id, 1.5f)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "f:1.5"}; }},
        {"SetCommentCharSpacing", "FOLVANE_SetCommentCharSpacing", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetCommentCharSpacing(3, &a.id, 0.75f)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "f:0.75"}; }},
        {"SetCommentAlignment", "FOLVANE_SetCommentAlignment", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetCommentAlignment(3, &a.id, FOLVANE_TEXT_ALIGN_RIGHT)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "2"}; }},
        {"SetCommentLineGap", "FOLVANE_SetCommentLineGap", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetCommentLineGap(3, &a.id, 2.5f)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "f:2.5"}; }},
        {"SetCommentParagraphGap", "FOLVANE_SetCommentParagraphGap", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetCommentParagraphGap(3, &a.id, 4.5f)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "f:4.5"}; }},
        {"ApplyRedactComment", "FOLVANE_ApplyRedactComment", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.ApplyRedactComment(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id)}; }},
        {"ApplyAllRedactComments", "FOLVANE_ApplyAllRedactComments", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.ApplyAllRedactComments(3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3"}; }},
        {"GetCommentInfoList", "FOLVANE_GetCommentInfoList", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentInfoList(3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "null", "0"}; }},
        {"GetSpecificTypeCommentInfoList", "FOLVANE_GetSpecificTypeCommentInfoList", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetSpecificTypeCommentInfoList(3, FOLVANE_COMMENT_FILE_ATTACHMENT)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "4", "null", "0"}; }},
        {"GetCommentTextReplyInfoList", "FOLVANE_GetCommentTextReplyInfoList", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentTextReplyInfoList(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "null", "0"}; }},
        {"GetCommentStateReplyInfoList", "FOLVANE_GetCommentStateReplyInfoList", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentStateReplyInfoList(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "null", "0"}; }},
        {"GetCommentVerticesPoints", "FOLVANE_GetCommentVerticesPoints", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentVerticesPoints(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "null", "0"}; }},
        {"GetCommentQuadPoints", "FOLVANE_GetCommentQuadPoints", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentQuadPoints(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "null", "0"}; }},
        {"GetCommentCalloutPoints", "FOLVANE_GetCommentCalloutPoints", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentCalloutPoints(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), "null", "0"}; }},
        {"GetCommentSelectionLineUnicodeList", "FOLVANE_GetCommentSelectionLineUnicode", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentSelectionLineUnicodeList(3, 2)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "2", "null", "0"}; }},
        {"GetCommentSelectionLineRectList", "FOLVANE_GetCommentSelectionLineCount", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentSelectionLineRectList(3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3"}; }},
        {"GetCommentInkListArray", "FOLVANE_GetCommentInkListCount", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetCommentInkListArray(3, &a.id)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id)}; }},
    };
    // SetCommentBold and DeleteCharInComment appear with both true and false; the other style
    // switches appear with true alone. A bool shows as "1" or "0", so a switch that ignored its
    // argument and always sent 1 would be caught only where the false row exists.
    return rows;
}

// Rows for text blocks. A block index, where a method takes one, is 4 so that it cannot be
// confused with page 3. Many editing calls take no index at all and show only the page and the new
// value. The leading "3" of SetTextBlockGranularity is the granularity and not a page.
inline const std::vector<MethodRow>& TextBlockRows()
{
    // SetTextBlockGranularity returns nothing, so its call uses the comma operator to run it and
    // then yield 0; the inner parentheses keep the comma from separating two arguments of V.
    // IsTextBlockEmpty is the one row with a sixth value: without a document it answers true, so
    // its neutral is 1. Integer switches are expected unchanged: DeleteCharInTextBlock with 5
    // shows "5" and SetTextBlockBold with 2 shows "2", unlike DeleteImageObject, where 5 becomes
    // "1".
    static const std::vector<MethodRow> rows = {
        {"GetTextBlockGranularity", "FOLVANE_GetTextBlockGranularity", Status,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetTextBlockGranularity()); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{}; }},
        {"SetTextBlockGranularity", "FOLVANE_SetTextBlockGranularity", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V((e.SetTextBlockGranularity(FOLVANE_TEXT_BLOCK_GRANULARITY_3), 0)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3"}; }},
        {"GetTextBlockRectByIndex", "FOLVANE_GetTextBlockRectByIndex", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetTextBlockRectByIndex(3, 4, &a.rect)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "4", P(a.rect)}; }},
        {"GetTextBlockIndexAtPos", "FOLVANE_GetTextBlockIndexAtPos", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetTextBlockIndexAtPos(3, &a.point, &a.block)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.point), P(a.block)}; }},
        {"IsTextBlockEmpty", "FOLVANE_IsTextBlockEmpty", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.IsTextBlockEmpty(3, 4)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "4"}; }, 1},
        {"AddTextBlockAtPos", "FOLVANE_AddTextBlockAtPos", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddTextBlockAtPos(3, &a.point, &a.textStyle, &a.block)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.point), P(a.textStyle), P(a.block)}; }},
        {"DeleteTextBlock", "FOLVANE_DeleteTextBlock", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteTextBlock(3, 4)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "4"}; }},
        {"UpdateTextBlockRect", "FOLVANE_UpdateTextBlockRect", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.UpdateTextBlockRect(3, &a.rect)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.rect)}; }},
        {"GetTextBlockCursor", "FOLVANE_GetTextBlockCursor", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetTextBlockCursor(3, &a.cursor)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.cursor)}; }},
        {"SetTextBlockFocus", "FOLVANE_SetTextBlockFocus", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetTextBlockFocus(3, &a.point)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.point)}; }},
        {"KillTextBlockFocus", "FOLVANE_KillTextBlockFocus", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.KillTextBlockFocus(3, 4, 2)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "4", "2"}; }},
        {"MoveTextBlockCursor", "FOLVANE_MoveTextBlockCursor", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.MoveTextBlockCursor(3, FOLVANE_DIRECTION_DOWN)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "3"}; }},
        {"AddTextLinesInTextBlock", "FOLVANE_AddTextLinesInTextBlock", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddTextLinesInTextBlock(3, a.codes, 3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.codes), "3"}; }},
        {"AddCharInTextBlock", "FOLVANE_AddCharInTextBlock", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddCharInTextBlock(3, 13)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "13"}; }},
        {"DeleteCharInTextBlock(1)", "FOLVANE_DeleteCharInTextBlock", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteCharInTextBlock(3, 1)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "1"}; }},
        {"DeleteCharInTextBlock(0)", "FOLVANE_DeleteCharInTextBlock", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteCharInTextBlock(3, 0)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "0"}; }},
        {"DeleteCharInTextBlock(5)", "FOLVANE_DeleteCharInTextBlock", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteCharInTextBlock(3, 5)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "5"}; }},
        {"SetTextBlockFontName", "FOLVANE_SetTextBlockFontName", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetTextBlockFontName(3, "Courier")); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "s:Courier"}; }},
        {"SetTextBlockFontSize", "FOLVANE_SetTextBlockFontSize", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetTextBlockFontSize(3, 10.5f)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "f:10.5"}; }},
        {"SetTextBlockFontColor", "FOLVANE_SetTextBlockFontColor", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetTextBlockFontColor(3, &a.color)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.color)}; }},
        {"SetTextBlockBold(2)", "FOLVANE_SetTextBlockBold", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetTextBlockBold(3, 2)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "2"}; }},
        {"SetTextBlockItalic(2)", "FOLVANE_SetTextBlockItalic", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetTextBlockItalic(3, 2)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "2"}; }},
        {"SetTextBlockUnderline(2)", "FOLVANE_SetTextBlockUnderline", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetTextBlockUnderline(3, 2)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "2"}; }},
        {"SetTextBlockStrikethrough(2)", "FOLVANE_SetTextBlockStrikethrough", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetTextBlockStrikethrough(3, 2)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "2"}; }},
        {"SetTextBlockSuperscript(2)", "FOLVANE_SetTextBlockSuperscript", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetTextBlockSuperscript(3, 2)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "2"}; }},
        {"SetTextBlockSubscript(2)", "FOLVANE_SetTextBlockSubscript", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetTextBlockSubscript(3, 2)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "2"}; }},
        {"SetTextBlockCharScale", "FOLVANE_SetTextBlockCharScale", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetTextBlockCharScale(3, 1.5f)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "f:1.5"}; }},
        {"SetTextBlockCharSpacing", "FOLVANE_SetTextBlockCharSpacing", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetTextBlockCharSpacing(3, 0.75f)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "f:0.75"}; }},
        {"UpdateTextBlockIndent", "FOLVANE_UpdateTextBlockIndent", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.UpdateTextBlockIndent(3, -1.5f)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "f:-1.5"}; }},
        {"SetTextBlockAlignment", "FOLVANE_SetTextBlockAlignment", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetTextBlockAlignment(3, FOLVANE_TEXT_ALIGN_CENTER)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "1"}; }},
        {"SetTextBlockLineGap", "FOLVANE_SetTextBlockLineGap", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetTextBlockLineGap(3, 2.5f)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "f:2.5"}; }},
        {"SetTextBlockParagraphGap", "FOLVANE_SetTextBlockParagraphGap", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.SetTextBlockParagraphGap(3, 4.5f)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "f:4.5"}; }},
        {"GetTextBlockSelectionLineCount", "FOLVANE_GetTextBlockSelectionLineCount", Status,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetTextBlockSelectionLineCount(3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3"}; }},
        {"GetTextBlockSelectionLineRect", "FOLVANE_GetTextBlockSelectionLineRect", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetTextBlockSelectionLineRect(3, 1, &a.rect)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "1", P(a.rect)}; }},
        {"UpdateTextBlockSelectionAtPos", "FOLVANE_UpdateTextBlockSelectionAtPos", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.UpdateTextBlockSelectionAtPos(3, &a.point)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.point)}; }},
        {"UpdateTextBlockSelection", "FOLVANE_UpdateTextBlockSelection", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.UpdateTextBlockSelection(3, &a.point, &a.point2)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.point), P(a.point2)}; }},
        {"DeleteTextBlockSelection", "FOLVANE_DeleteTextBlockSelection", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteTextBlockSelection(3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3"}; }},
        {"FindTextInTextBlock", "FOLVANE_FindTextInTextBlock", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.FindTextInTextBlock(3, a.codes, 3, &a.find)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.codes), "3", P(a.find)}; }},
        {"ReplaceTextInTextBlock", "FOLVANE_ReplaceTextInTextBlock", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.ReplaceTextInTextBlock(3, a.codes2, 2)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.codes2), "2"}; }},
        {"ReplaceAllTextInTextBlock", "FOLVANE_ReplaceAllTextInTextBlock", Status,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.ReplaceAllTextInTextBlock(3, a.codes, 3, a.codes2, 2, &a.find)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.codes), "3", P(a.codes2), "2", P(a.find)}; }},
        {"GetTextBlockRectList", "FOLVANE_GetTextBlockRectList", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetTextBlockRectList(3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "null", "0"}; }},
        {"GetTextBlockSelectionLineUnicodeList", "FOLVANE_GetTextBlockSelectionLineUnicode", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.GetTextBlockSelectionLineUnicodeList(3, 1)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "1", "null", "0"}; }},
    };
    // The float arguments in these rows, such as 10.5, 0.75 and -1.5, are sums of powers of two.
    // They are stored exactly, so the expected text "f:0.75" needs no rounding; a value like 0.1
    // would make the text depend on how many digits are printed.
    return rows;
}

// Rows for backgrounds, headers and footers, and watermarks. The settings are handles, so
// ShowPointer gives their values; with handles left null, adding a background and adding a
// watermark would show the same arguments and differ only in the function name.
inline const std::vector<MethodRow>& DecorationRows()
{
    // bool arguments alternate between true and false, so that both forms show.
    static const std::vector<MethodRow> rows = {
        {"LoadFirstBackgroundSettings", "FOLVANE_LoadFirstBackgroundSettings", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.LoadFirstBackgroundSettings()); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{}; }},
        {"DeleteBackground", "FOLVANE_DeleteBackground", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteBackground(3, true)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "1"}; }},
        {"RestoreBackupBackground", "FOLVANE_RestoreBackupBackground", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.RestoreBackupBackground(3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3"}; }},
        {"AddBackground", "FOLVANE_AddBackground", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddBackground(3, a.background, false)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", ShowPointer(a.background), "0"}; }},
        {"UpdateBackground", "FOLVANE_UpdateBackground", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.UpdateBackground(3, a.background)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", ShowPointer(a.background)}; }},
        {"DeleteBackgroundWithSettings", "FOLVANE_DeleteBackgroundWithSettings", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteBackgroundWithSettings(3, a.background, true)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", ShowPointer(a.background), "1"}; }},
        {"LoadFirstHeaderFooterSettings", "FOLVANE_LoadFirstHeaderFooterSettings", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.LoadFirstHeaderFooterSettings()); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{}; }},
        {"DeleteHeaderFooter", "FOLVANE_DeleteHeaderFooter", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteHeaderFooter(3, false)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "0"}; }},
        {"RestoreBackupHeaderFooter", "FOLVANE_RestoreBackupHeaderFooter", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.RestoreBackupHeaderFooter(3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3"}; }},
        {"AddHeaderFooter", "FOLVANE_AddHeaderFooter", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddHeaderFooter(3, a.headerFooter, true)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", ShowPointer(a.headerFooter), "1"}; }},
        {"UpdateHeaderFooter", "FOLVANE_UpdateHeaderFooter", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.UpdateHeaderFooter(3, a.headerFooter)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", ShowPointer(a.headerFooter)}; }},
        {"DeleteHeaderFooterWithSettings", "FOLVANE_DeleteHeaderFooterWithSettings", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteHeaderFooterWithSettings(3, a.headerFooter)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", ShowPointer(a.headerFooter)}; }},
        {"HasWatermark", "FOLVANE_HasWatermark", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.HasWatermark(3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3"}; }},
        {"LoadFirstWatermarkSettings", "FOLVANE_LoadFirstWatermarkSettings", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.LoadFirstWatermarkSettings()); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{}; }},
        {"DeleteWatermark", "FOLVANE_DeleteWatermark", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteWatermark(3, true)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "1"}; }},
        {"RestoreBackupWatermark", "FOLVANE_RestoreBackupWatermark", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.RestoreBackupWatermark(3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3"}; }},
        {"AddWatermark", "FOLVANE_AddWatermark", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddWatermark(3, a.watermark, false)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", ShowPointer(a.watermark), "0"}; }},
        {"AddWatermarkInRange", "FOLVANE_AddWatermarkInRange", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.AddWatermarkInRange(&a.range, a.watermark, 7)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{P(a.range), ShowPointer(a.watermark), "1"}; }},
        {"UpdateWatermark", "FOLVANE_UpdateWatermark", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.UpdateWatermark(3, a.watermark)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", ShowPointer(a.watermark)}; }},
        {"DeleteWatermarkWithSettings", "FOLVANE_DeleteWatermarkWithSettings", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteWatermarkWithSettings(3, a.watermark, false)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", ShowPointer(a.watermark), "0"}; }},
        {"DeleteAllWatermarks", "FOLVANE_DeleteAllWatermarks", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteAllWatermarks(3)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3"}; }},
    };
    // AddWatermarkInRange is given the int 7 and expects "1", so any nonzero value has to arrive
    // as 1; passing 1 in the row would not show that. DeleteHeaderFooterWithSettings takes no
    // flag, unlike the matching background and watermark methods, and so expects only the page and
    // the handle.
    return rows;
}

// The XObject methods of one engine call (the classification makes many, tested on its own).
inline const std::vector<MethodRow>& XObjectRows()
{
    // DeleteXObjects is given a temporary list with one entry made from a.id. The engine receives
    // data the facade puts together, so its address is written as "*", followed by "1" for the
    // single entry. CreateXObjectThumbnail instead passes on the caller's own id and size, so both
    // addresses are expected as they are.
    static const std::vector<MethodRow> rows = {
        {"DeleteXObjects", "FOLVANE_DeleteXObjects", Flag,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.DeleteXObjects(3, {PdfXObjectInfo{a.id, 5}})); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", "*", "1"}; }},
        {"CreateXObjectThumbnail", "FOLVANE_CreateXObjectThumbnail", Other,
         [](FolvaneEngine& e, [[maybe_unused]] MethodArgs& a) { return V(e.CreateXObjectThumbnail(3, &a.id, &a.thumbnailSize)); },
         []([[maybe_unused]] MethodArgs& a) { return Shown{"3", P(a.id), P(a.thumbnailSize)}; }},
    };
    return rows;
}

// Joins the tables in a fixed order: page families, comments, text blocks, decorations, XObjects.
// A new table function has to be added here as well, or callers of AllRows will not see its rows.
// The result is a vector of its own that the caller may sort or filter without touching the
// tables.
inline std::vector<MethodRow> AllRows()
{
    // A copy, although the function returns a reference: the variable is a plain vector, so the
    // rows and their std::function objects are duplicated and the inserts below leave the shared
    // table alone.
    std::vector<MethodRow> all = PageFamilyRows();
    // The function is called twice for one range. That works because both calls return the same
    // static vector; if a table function returned by value, begin and end would belong to two
    // different vectors and the insert would be undefined.
    all.insert(all.end(), CommentRows().begin(), CommentRows().end());
    all.insert(all.end(), TextBlockRows().begin(), TextBlockRows().end());
    all.insert(all.end(), DecorationRows().begin(), DecorationRows().end());
    // The source ranges are the static tables and never the vector being filled, so growth of the
    // result cannot invalidate the iterators being read.
    all.insert(all.end(), XObjectRows().begin(), XObjectRows().end());
    // Returned by value, so the local vector is moved or built in place and the rows are not
    // copied a second time.
    return all;
}

} // namespace facadetable
