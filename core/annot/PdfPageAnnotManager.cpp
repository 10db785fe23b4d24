#include "annot/PdfPageAnnotManager.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

#include "annot/PdfAnnot.h"
#include "annot/PdfAnnotNameTables.h"
#include "annot/PdfAnnotText.h"
#include "annot/PdfField.h"
#include "annot/PdfFieldManager.h"
#include "document/PdfDocument.h"
#include "fz/FzGeometryMath.h"
#include "navigation/PdfAction.h"
#include "navigation/PdfDestination.h"
#include "navigation/PdfFileSpec.h"
#include "types/PdfString.h"
#include "fz/FzObject.h"
#include "fz/FzPage.h"
#include "os/PdfPlatformFilePosix.h"
#include "page/PdfPage.h"
#include "text/PdfTextBlock.h"

namespace folvane {

namespace {

// Rewrites a flat array of x y pairs through the matrix; false when it holds none.
bool TransformPointArray(const FzObject& array, const PdfMatrix& m)
{
    if (!array.IsArray())
        return false;
    const int count = array.ArrayLength() / 2 * 2;
    if (count == 0)
        return false;
    const FzLibDoc doc = array.GetDocument();
    for (int i = 0; i < count; i += 2) {
        PdfPoint p;
        p.x = array.ArrayGet(i).ToReal();
        p.y = array.ArrayGet(i + 1).ToReal();
        p = FzGeometryMath::TransformPoint(p, m);
        array.ArrayPut(i, FzObject::NewReal(doc, p.x));
        array.ArrayPut(i + 1, FzObject::NewReal(doc, p.y));
    }
    return true;
}

void TransformAnnotDict(const FzObject& dict, const PdfMatrix& m)
{
    const FzObject rect = dict.DictGet("Rect");
    if (rect.IsArray())
        dict.DictPut("Rect", FzObject::NewRect(dict.GetDocument(),
                                               FzGeometryMath::TransformRect(rect.ToRect(), m)));
    TransformPointArray(dict.DictGet("QuadPoints"), m);
    const FzObject ink = dict.DictGet("InkList");
    if (ink.IsArray()) {
        for (int i = 0, n = ink.ArrayLength(); i < n; ++i)
            TransformPointArray(ink.ArrayGet(i), m);
    }
    const FzObject line = dict.DictGet("L");
    if (line.IsArray() && line.ArrayLength() == 4)
        TransformPointArray(line, m);
    TransformPointArray(dict.DictGet("Vertices"), m);
}

// DA split at every space.
std::vector<std::string> DATokens(const FzObject& da)
{
    return SplitAtChar(PdfString(da).ToUtf8(), ' ');
}

// Position of the first token equal to op at `from` or later; -1 when none.
int FindOperator(const std::vector<std::string>& tokens, const char* op, int from)
{
    for (size_t i = static_cast<size_t>(from); i < tokens.size(); ++i) {
        if (tokens[i] == op)
            return static_cast<int>(i);
    }
    return -1;
}

float DANumber(const std::string& token)
{
    return ReadDecimal(KeepNumberChars(token, false));
}

// Comment type of an annotation of the map; 0 when it gets no comment element.
int32_t CommentSubtypeOf(const PdfAnnot& annot)
{
    const std::string intent = annot.GetIntent();
    const int32_t named = CommentSubtypeFromIntent(intent.c_str());
    // Kinds whose intent chooses the comment type; an intent that names none makes none.
    auto byIntent = [&](int32_t plain) { return intent.empty() ? plain : named; };
    switch (annot.GetType()) {
    case PdfAnnot::kCaret: return 2;
    case PdfAnnot::kCircle: return 3;
    case PdfAnnot::kFileAttachment: return 4;
    case PdfAnnot::kFreeText: return byIntent(5);
    case PdfAnnot::kHighlight: return named != 0 ? named : 8;
    case PdfAnnot::kInk: return 9;
    case PdfAnnot::kLine: return byIntent(10);
    case PdfAnnot::kPolygon: return byIntent(13);
    case PdfAnnot::kPolyLine: return byIntent(16);
    case PdfAnnot::kRedact: return 18;
    case PdfAnnot::kSquare: return 20;
    case PdfAnnot::kSquiggly: return 21;
    case PdfAnnot::kStamp: return 22;
    case PdfAnnot::kStrikeOut: return 23;
    // Replies (IRT, not a group) are no comments of their own.
    case PdfAnnot::kText: return annot.GetInReplyTo() != 0 && annot.GetReplyType() != 1 ? 0 : 24;
    case PdfAnnot::kUnderline: return 25;
    default: return 0;
    }
}

} // namespace

std::string PdfPageAnnotManager::ParseDAFontName(const FzObject& da)
{
    const std::vector<std::string> tokens = DATokens(da);
    const int tf = FindOperator(tokens, "Tf", 2);
    return tf < 0 ? std::string("SimSun") : tokens[static_cast<size_t>(tf - 2)];
}

float PdfPageAnnotManager::ParseDAFontSize(const FzObject& da)
{
    const std::vector<std::string> tokens = DATokens(da);
    const int tf = FindOperator(tokens, "Tf", 2);
    return tf < 0 ? 10.0f : DANumber(tokens[static_cast<size_t>(tf - 1)]);
}

PdfColor PdfPageAnnotManager::ParseDAColor(const FzObject& da)
{
    const std::vector<std::string> tokens = DATokens(da);
    const int rg = FindOperator(tokens, "rg", 3);
    if (rg < 0)
        return PdfColor();
    const size_t at = static_cast<size_t>(rg);
    return PdfColor(DANumber(tokens[at - 3]), DANumber(tokens[at - 2]), DANumber(tokens[at - 1]));
}

void PdfPageAnnotManager::LoadActionAndAppearance(PdfAnnot& annot) const
{
    const FzObject& dict = annot.GetDictionary();
    PdfDocument* document = m_page ? m_page->GetDocument() : nullptr;
    annot.SetAction(PdfAction::ReadFromObject(document, dict.DictGet("A")));
    const FzObject da = dict.DictGet("DA");
    if (da.IsEmpty() || da.IsNull())
        return;
    annot.SetFontName(ParseDAFontName(da));
    annot.SetFontSize(ParseDAFontSize(da));
    annot.SetTextColor(ParseDAColor(da));
}

void PdfPageAnnotManager::LoadSubtypeData(PdfAnnot& annot) const
{
    const FzObject& dict = annot.GetDictionary();
    if (annot.GetType() == PdfAnnot::kLink) {
        PdfDocument* document = m_page ? m_page->GetDocument() : nullptr;
        const FzObject dest = dict.DictGet("Dest");
        annot.SetDestination(dest.IsEmpty() || dest.IsNull()
                                 ? nullptr
                                 : PdfDestination::ReadFromObject(true, document, dest));
    } else if (annot.GetType() == PdfAnnot::kFileAttachment) {
        annot.SetFileSpec(PdfFileSpec::ReadFromObject(dict.DictGet("FS")));
    }
}

PdfPageAnnotManager::PdfPageAnnotManager(PdfPage* page) : m_page(page) {}

PdfPageAnnotManager::~PdfPageAnnotManager()
{
    Clear();
}

void PdfPageAnnotManager::Clear()
{
    for (auto& entry : m_annots)
        delete entry.second;
    m_annots.clear();
    for (PdfAnnot* annot : m_untypedAnnots)
        delete annot;
    m_untypedAnnots.clear();
    for (auto& entry : m_deletedAnnots)
        delete entry.second;
    m_deletedAnnots.clear();
}

void PdfPageAnnotManager::LoadAnnots()
{
    Clear();
    if (!m_page)
        return;
    const FzObject annots = m_page->GetDictionary().DictGet("Annots");
    if (!annots.IsArray())
        return;
    std::set<int> seen;
    for (int i = 0, n = annots.ArrayLength(); i < n; ++i) {
        const FzObject dict = annots.ArrayGet(i);
        const int number = dict.GetObjectNumber();
        // Direct dictionaries have no number to be found by; the same reference twice is one.
        if (!dict.IsDict() || number <= 0 || !seen.insert(number).second)
            continue;
        PdfAnnot* annot = new PdfAnnot(m_page, dict);
        if (annot->GetType() != PdfAnnot::kUnknown) {
            LoadActionAndAppearance(*annot);
            LoadSubtypeData(*annot);
            m_annots[number] = annot;
            continue;
        }
        // Unknown kinds are only drawn: they need an area and an appearance.
        const PdfRect rect = annot->GetRect();
        if (rect.x0 != rect.x1 && rect.y0 != rect.y1 && dict.DictGet("AP").IsDict())
            m_untypedAnnots.push_back(annot);
        else
            delete annot;
    }
}

std::vector<PdfAnnot*> PdfPageAnnotManager::GetAnnotsInDrawOrder() const
{
    std::vector<PdfAnnot*> result;
    std::vector<PdfAnnot*> redactions;
    for (const auto& entry : m_annots) {
        PdfAnnot* annot = entry.second;
        const PdfRect rect = annot->GetRect();
        if (rect.x0 == rect.x1 || rect.y0 == rect.y1)
            continue;
        // Redactions cover what lies under them, so they come last.
        (annot->GetType() == PdfAnnot::kRedact ? redactions : result).push_back(annot);
    }
    result.insert(result.end(), redactions.begin(), redactions.end());
    result.insert(result.end(), m_untypedAnnots.begin(), m_untypedAnnots.end());
    return result;
}

PdfAnnot* PdfPageAnnotManager::FindAnnot(int objectNumber) const
{
    const auto it = m_annots.find(objectNumber);
    return it == m_annots.end() ? nullptr : it->second;
}

std::vector<PdfPageComment*> PdfPageAnnotManager::CreateCommentElements()
{
    std::vector<PdfPageComment*> elements;
    for (const auto& entry : m_annots) {
        const int32_t subtype = CommentSubtypeOf(*entry.second);
        if (subtype != 0)
            elements.push_back(NewPdfPageComment(m_page, entry.second, subtype));
    }
    return elements;
}

std::vector<PdfPageLink*> PdfPageAnnotManager::CreateLinkElements()
{
    std::vector<PdfPageLink*> elements;
    for (const auto& entry : m_annots) {
        if (entry.second->GetType() != PdfAnnot::kLink)
            continue;
        auto* link = new PdfPageLink(m_page, entry.second);
        // A link that leads nowhere is no element.
        if (link->GetData().action.kind != 0)
            elements.push_back(link);
        else
            delete link;
    }
    return elements;
}

std::vector<PdfPageField*> PdfPageAnnotManager::CreateFieldElements()
{
    std::vector<PdfPageField*> elements;
    PdfDocument* document = m_page ? m_page->GetDocument() : nullptr;
    PdfFieldManager* fields = document ? document->GetFieldManager() : nullptr;
    if (!fields)
        return elements;
    for (const auto& entry : m_annots) {
        if (entry.second->GetType() != PdfAnnot::kWidget)
            continue;
        PdfField* field = fields->FindField(entry.first);
        if (field && field->GetFieldType() == PdfField::kSignature)
            elements.push_back(new PdfPageField(m_page, entry.second, field));
    }
    return elements;
}

void PdfPageAnnotManager::TransformAnnots(const PdfMatrix& matrix)
{
    if (!m_page)
        return;
    // Walk the page's Annots itself, so that a page whose annotations were never loaded still
    // keeps them on its content; each dictionary moves once even when listed twice.
    const FzObject annots = m_page->GetDictionary().DictGet("Annots");
    if (!annots.IsArray())
        return;
    std::set<int> done;
    for (int i = 0, n = annots.ArrayLength(); i < n; ++i) {
        const FzObject dict = annots.ArrayGet(i);
        if (!dict.IsDict())
            continue;
        const int number = dict.GetObjectNumber();
        if (number > 0 && !done.insert(number).second)
            continue;
        TransformAnnotDict(dict, matrix);
    }
}

PdfRect PdfPageAnnotManager::GetPopupRect(int objectNumber) const
{
    const PdfAnnot* comment = FindAnnot(objectNumber);
    if (!comment || !m_page)
        return PdfRect();
    const int popupNumber = static_cast<int>(comment->GetPopup() & 0xffffffffu);
    const PdfAnnot* popup = popupNumber > 0 ? FindAnnot(popupNumber) : nullptr;
    if (!popup || popup->GetType() != PdfAnnot::kPopup)
        return PdfRect();
    return m_page->PdfToRotatedRect(popup->GetRect());
}
bool PdfPageAnnotManager::SetPopupRect(int, const PdfRect&) { return false; }
bool PdfPageAnnotManager::UpdateCommentMode(const PdfPageComment::Data&) { return false; }
void PdfPageAnnotManager::UpdateCommentSelection(int, const PdfPoint&, const PdfPoint&) {}
bool PdfPageAnnotManager::SetCommentFocus(int, const PdfPoint&) { return false; }
bool PdfPageAnnotManager::KillCommentFocus(int) { return false; }
int PdfPageAnnotManager::MoveCommentCursor(int, int) { return 0; }
bool PdfPageAnnotManager::UpdateLink(const PdfPageLink::Data&) { return false; }
bool PdfPageAnnotManager::DeleteLink(int) { return false; }
uint32_t PdfPageAnnotManager::DeleteAllLinks() { return 0; }
bool PdfPageAnnotManager::UpdateField(const PdfPageField::Data&) { return false; }
bool PdfPageAnnotManager::DeleteField(int) { return false; }
uint32_t PdfPageAnnotManager::DeleteAllFields() { return 0; }

// ---------------------------------------------------------------------------------------------
// Comments and replies

namespace {

constexpr int kGroupReply = 1;

// The annotation Subtype and intent of a comment subtype; null for a subtype without one.
const char* AnnotSubtypeOf(int32_t subtype)
{
    static const char* const names[] = {
        nullptr, "Highlight", "Caret", "Circle", "FileAttachment", "FreeText", "FreeText", "FreeText",
        "Highlight", "Ink", "Line", "Line", "Line", "Polygon", "Polygon", "Polygon", "PolyLine", "PolyLine",
        "Redact", "Sound", "Square", "Squiggly", "Stamp", "StrikeOut", "Text", "Underline",
    };
    return subtype > 0 && subtype < static_cast<int32_t>(sizeof names / sizeof names[0]) ? names[subtype] : nullptr;
}

// StateModel: 1 Marked, 2 Review, else 0; read as a name or a text string.
int32_t StateModelOf(const PdfAnnot& annot)
{
    const FzObject model = annot.GetDictionary().DictGet("StateModel");
    const std::string text = model.IsName() ? model.ToName() : PdfString(model).ToUtf8();
    return text == "Marked" ? 1 : text == "Review" ? 2 : 0;
}

int32_t StateOf(const PdfAnnot& annot, int32_t model)
{
    const FzObject state = annot.GetDictionary().DictGet("State");
    const std::string text = state.IsName() ? state.ToName() : PdfString(state).ToUtf8();
    if (model == 1)
        return text == "Marked" ? 1 : 0;
    static const char* const review[] = {"None", "Accepted", "Cancelled", "Completed", "Rejected"};
    for (int32_t i = 1; i < 5; ++i) {
        if (text == review[i])
            return i;
    }
    return 0;
}

const char* StateName(int32_t model, int32_t state)
{
    if (model == 1)
        return state == 1 ? "Marked" : "Unmarked";
    static const char* const review[] = {"None", "Accepted", "Cancelled", "Completed", "Rejected"};
    return state >= 0 && state < 5 ? review[state] : "None";
}

// A reply: a Text annotation in reply to another, not a group member.
bool IsReply(const PdfAnnot& annot)
{
    return annot.GetType() == PdfAnnot::kText && static_cast<uint32_t>(annot.GetInReplyTo()) > 0 &&
           annot.GetReplyType() != kGroupReply;
}

bool IsTextReply(const PdfAnnot& annot)
{
    return IsReply(annot) && StateModelOf(annot) == 0;
}

bool IsStateReply(const PdfAnnot& annot)
{
    return IsReply(annot) && StateModelOf(annot) != 0;
}

// The kinds that count as comments for deletion; a Text note only when it is no reply.
bool IsDeletableComment(const PdfAnnot& annot)
{
    switch (annot.GetType()) {
    case PdfAnnot::kCaret: case PdfAnnot::kCircle: case PdfAnnot::kFileAttachment: case PdfAnnot::kFreeText:
    case PdfAnnot::kHighlight: case PdfAnnot::kInk: case PdfAnnot::kLine: case PdfAnnot::kPolygon:
    case PdfAnnot::kPolyLine: case PdfAnnot::kProjection: case PdfAnnot::kRedact: case PdfAnnot::kSound:
    case PdfAnnot::kSquare: case PdfAnnot::kSquiggly: case PdfAnnot::kStamp: case PdfAnnot::kStrikeOut:
    case PdfAnnot::kUnderline:
        return true;
    case PdfAnnot::kText:
        return !IsReply(annot);
    default:
        return false;
    }
}

// Kinds whose comment shows its text in a popup.
bool TakesPopup(const PdfAnnot& annot)
{
    switch (annot.GetType()) {
    case PdfAnnot::kCaret: case PdfAnnot::kCircle: case PdfAnnot::kHighlight: case PdfAnnot::kInk:
    case PdfAnnot::kLine: case PdfAnnot::kPolygon: case PdfAnnot::kPolyLine: case PdfAnnot::kSquare:
    case PdfAnnot::kSquiggly: case PdfAnnot::kStamp: case PdfAnnot::kStrikeOut: case PdfAnnot::kUnderline:
        return true;
    case PdfAnnot::kText:
        // Any Text in reply to another (IRT a reference), whatever its state, is a reply.
        return !(annot.GetDictionary().DictGet("IRT").IsIndirect() && annot.GetReplyType() != kGroupReply);
    default:
        return false;
    }
}

bool HasArea(const PdfRect& r)
{
    return r.x0 != r.x1 && r.y0 != r.y1;
}

PdfDate NowDate()
{
    return PdfDate(PdfPlatformFilePosix::FormatPdfDate(static_cast<int64_t>(std::time(nullptr))));
}

// A text string entry; an empty text removes the key.
void PutText(const FzObject& dict, const char* key, const std::string& text)
{
    const FzObject value = PdfString(text).EncodeText(dict.GetDocument());
    if (value.IsEmpty())
        dict.DictDelete(key);
    else
        dict.DictPut(key, value);
}

void PutBytes(const FzObject& dict, const char* key, const std::string& bytes)
{
    dict.DictPut(key, FzObject::NewString(dict.GetDocument(), bytes.data(), static_cast<int>(bytes.size())));
}

void PutColor(const FzObject& dict, const char* key, const PdfColor& color)
{
    const FzObject value = color.ToPdfArray(dict.GetDocument());
    if (value.IsEmpty())
        dict.DictDelete(key);
    else
        dict.DictPut(key, value);
}

FzObject PointArray(FzLibDoc doc, const std::vector<PdfPoint>& points)
{
    FzObject array = FzObject::NewArray(doc, static_cast<int>(points.size() * 2));
    for (const PdfPoint& p : points) {
        array.ArrayPush(FzObject::NewReal(doc, p.x));
        array.ArrayPush(FzObject::NewReal(doc, p.y));
    }
    return array;
}

std::string FormatNumber(float value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::setprecision(6) << value;
    return out.str();
}

// DA from the cached font, size and colour (gray, RGB or CMYK operator by component count).
void WriteDefaultAppearance(const PdfAnnot& annot)
{
    std::ostringstream da;
    da.imbue(std::locale::classic());
    const std::string font = annot.GetFontName().empty() ? std::string("Helv") : annot.GetFontName();
    da << '/' << font << ' ' << FormatNumber(annot.GetFontSize()) << " Tf";
    const PdfColor& color = annot.GetTextColor();
    const char* op = color.size() == 1 ? "g" : color.size() == 3 ? "rg" : color.size() == 4 ? "k" : nullptr;
    if (op) {
        for (float c : color)
            da << ' ' << FormatNumber(c);
        da << ' ' << op;
    }
    const std::string text = da.str();
    PutBytes(annot.GetDictionary(), "DA", text);
}

} // namespace

void PdfPageAnnotManager::StoreAndList(PdfAnnot* annot)
{
    const int number = annot->GetObjectNumber();
    auto it = m_annots.find(number);
    if (it != m_annots.end() && it->second != annot) {
        delete it->second;
        it->second = annot;
    } else {
        m_annots[number] = annot;
    }
    if (m_page && m_page->GetFzPage())
        m_page->GetFzPage()->AppendAnnotRef(number, annot->GetDictionary().GetGeneration());
}

void PdfPageAnnotManager::RemoveFromAnnots(int objectNumber)
{
    // A damaged Annots may list one annotation several times: a deleted one must not stay
    // listed. Each round removes one entry, so the array's length bounds the loop.
    FzPage* page = m_page ? m_page->GetFzPage() : nullptr;
    const int entries = m_page ? m_page->GetDictionary().DictGet("Annots").ArrayLength() : 0;
    for (int i = 0; page && i < entries && page->DeleteAnnot(objectNumber, false); ++i) {
    }
}

PdfAnnot* PdfPageAnnotManager::TakeDeletedAnnot(int objectNumber)
{
    auto it = m_deletedAnnots.find(objectNumber);
    if (it == m_deletedAnnots.end())
        return nullptr;
    PdfAnnot* annot = it->second;
    m_deletedAnnots.erase(it);
    return annot;
}

PdfPageComment* PdfPageAnnotManager::AddComment(PdfPageComment::Data& data)
{
    if (!m_page || !m_page->GetFzPage())
        return nullptr;
    const FzLibDoc doc = m_page->GetDictionary().GetDocument();
    const int number = static_cast<int>(static_cast<uint32_t>(data.id & 0xffffffffu));
    const bool created = static_cast<int32_t>(number) <= 0;
    PdfAnnot* annot = nullptr;
    if (created) {
        const char* subtype = AnnotSubtypeOf(data.subtype);
        PdfRect rect = m_page->RotatedToPdfRect(data.rect);
        rect.Normalize();
        if (!subtype || !HasArea(rect) || !rect.IsBounded())
            return nullptr;
        FzObject dict = FzObject::NewDict(doc, 8);
        dict.DictPut("Type", FzObject::NewName(doc, "Annot"));
        dict.DictPut("Subtype", FzObject::NewName(doc, subtype));
        dict.DictPut("Rect", FzObject::NewRect(doc, rect));
        dict.DictPut("F", FzObject::NewInt(doc, 4));
        PutBytes(dict, "CreationDate", NowDate().GetText());
        const std::string intent = CommentSubtypeToIntent(data.subtype);
        if (!intent.empty())
            dict.DictPut("IT", FzObject::NewName(doc, intent));
        const FzObject page = FzObject::NewIndirect(doc, m_page->GetDictionary().GetObjectNumber(),
                                                    m_page->GetDictionary().GetGeneration());
        if (!page.IsEmpty())
            dict.DictPut("P", page);
        const FzObject ref = FzObject::AddObject(doc, dict);
        if (ref.IsEmpty() || ref.GetObjectNumber() <= 0)
            return nullptr;
        annot = new PdfAnnot(m_page, ref);
        data.id = static_cast<uint64_t>(static_cast<uint32_t>(ref.GetObjectNumber())) |
                  (static_cast<uint64_t>(static_cast<uint32_t>(ref.GetGeneration())) << 32);
    } else if (FindAnnot(number)) {
        // Already on the page: listing it twice would show and save it twice.
        return nullptr;
    } else if (!(annot = TakeDeletedAnnot(number))) {
        // Put back from the document (a temporary page, or a page read again since): only an
        // annotation of a comment kind ever enters Annots this way.
        const int generation = static_cast<int>(static_cast<uint32_t>(data.id >> 32));
        const FzObject ref = FzObject::NewIndirect(doc, number, generation);
        if (!ref.IsDict())
            return nullptr;
        std::unique_ptr<PdfAnnot> loaded(new PdfAnnot(m_page, ref));
        if (!IsDeletableComment(*loaded))
            return nullptr;
        LoadActionAndAppearance(*loaded);
        LoadSubtypeData(*loaded);
        annot = loaded.release();
    }
    StoreAndList(annot);
    // A comment put back keeps its dictionary as it was: giving it a popup it never had would
    // make undo change the file beyond the step.
    if (created) {
        UpdateComment(data, nullptr);
        EnsurePopup(*annot, data.popupRect);
    }
    return NewPdfPageComment(m_page, annot, data.subtype);
}

int PdfPageAnnotManager::UpdateComment(PdfPageComment::Data& data, PdfCompositeUndoRedoCmd* /*composite*/)
{
    PdfAnnot* annot = FindAnnot(static_cast<int>(static_cast<uint32_t>(data.id & 0xffffffffu)));
    if (!annot || !m_page)
        return 0;
    const FzObject& dict = annot->GetDictionary();
    const FzLibDoc doc = dict.GetDocument();
    const PdfAnnot::Type type = annot->GetType();

    const std::string intent = CommentSubtypeToIntent(data.subtype);
    if (!intent.empty())
        dict.DictPut("IT", FzObject::NewName(doc, intent));
    annot->SetFontName(data.fontName);
    annot->SetFontSize(data.fontSize);

    if (type == PdfAnnot::kLine || type == PdfAnnot::kPolyLine) {
        FzObject le = FzObject::NewArray(doc, 2);
        le.ArrayPush(FzObject::NewName(doc, LineEndingToName(data.lineEndingStart)));
        le.ArrayPush(FzObject::NewName(doc, LineEndingToName(data.lineEndingEnd)));
        dict.DictPut("LE", le);
    } else if (data.subtype == PdfPageComment::kFreeTextCallout) {
        dict.DictPut("LE", FzObject::NewName(doc, LineEndingToName(data.lineEndingStart)));
    }

    switch (type) {
    case PdfAnnot::kCaret: case PdfAnnot::kHighlight: case PdfAnnot::kSquiggly: case PdfAnnot::kStamp:
    case PdfAnnot::kStrikeOut: case PdfAnnot::kText: case PdfAnnot::kUnderline:
        break;
    default: {
        FzObject bs = FzObject::NewDict(doc, 3);
        bs.DictPut("W", FzObject::NewReal(doc, data.border.width));
        bs.DictPut("S", FzObject::NewName(doc, BorderStyleToName(data.border.style)));
        if (data.border.style == 2 && !data.border.dash.empty()) {
            FzObject dash = FzObject::NewArray(doc, static_cast<int>(data.border.dash.size()));
            for (float d : data.border.dash)
                dash.ArrayPush(FzObject::NewReal(doc, d));
            bs.DictPut("D", dash);
        }
        dict.DictPut("BS", bs);
        if (data.border.effect != 0) {
            FzObject be = FzObject::NewDict(doc, 2);
            be.DictPut("S", FzObject::NewName(doc, "C"));
            be.DictPut("I", FzObject::NewReal(doc, data.border.intensity));
            dict.DictPut("BE", be);
        }
    }
    }

    PutText(dict, "Contents", data.contents);
    if (!data.uniqueName.empty())
        PutBytes(dict, "NM", data.uniqueName);
    data.modDate = NowDate();
    PutBytes(dict, "M", data.modDate.GetText());
    const int rotate = m_page->GetRotate();
    if (rotate == 0)
        dict.DictDelete("Rotate");
    else
        dict.DictPut("Rotate", FzObject::NewInt(doc, rotate));
    PdfRect rect = m_page->RotatedToPdfRect(data.rect);
    rect.Normalize();
    if (rect.IsBounded())
        dict.DictPut("Rect", FzObject::NewRect(doc, rect));
    dict.DictPut("CA", FzObject::NewReal(doc, data.opacity));
    if (!data.subject.empty())
        PutText(dict, "Subj", data.subject);
    if (!data.author.empty())
        PutText(dict, "T", data.author);

    if (data.icon != -1) {
        const char* icon = type == PdfAnnot::kFileAttachment ? FileAttachmentIconToName(data.icon)
                           : type == PdfAnnot::kSound       ? SoundIconToName(data.icon)
                           : type == PdfAnnot::kStamp       ? StampIndexToName(data.icon)
                           : type == PdfAnnot::kText        ? TextIconToName(data.icon)
                                                            : nullptr;
        if (icon)
            dict.DictPut("Name", FzObject::NewName(doc, icon));
    }

    auto toPdf = [&](const std::vector<PdfPoint>& points) {
        std::vector<PdfPoint> out;
        out.reserve(points.size());
        for (const PdfPoint& p : points)
            out.push_back(m_page->RotatedToPdfPoint(p));
        return out;
    };
    if (!data.ink.empty() && type == PdfAnnot::kInk) {
        FzObject ink = FzObject::NewArray(doc, static_cast<int>(data.ink.size()));
        for (const std::vector<PdfPoint>& stroke : data.ink)
            ink.ArrayPush(PointArray(doc, toPdf(stroke)));
        dict.DictPut("InkList", ink);
    }
    if (!data.points.empty()) {
        const std::vector<PdfPoint> points = toPdf(data.points);
        if (type == PdfAnnot::kLine) {
            if (points.size() == 2)
                dict.DictPut("L", PointArray(doc, points));
        } else if (type == PdfAnnot::kPolygon || type == PdfAnnot::kPolyLine) {
            dict.DictPut("Vertices", PointArray(doc, points));
        } else if (type == PdfAnnot::kHighlight || type == PdfAnnot::kSquiggly || type == PdfAnnot::kStrikeOut ||
                   type == PdfAnnot::kUnderline || type == PdfAnnot::kLink) {
            // Two corners per quadrilateral, written upper-left, upper-right, lower-left, lower-right.
            std::vector<PdfPoint> quads;
            for (size_t k = 0; k + 1 < points.size(); k += 2) {
                const float x0 = std::min(points[k].x, points[k + 1].x), x1 = std::max(points[k].x, points[k + 1].x);
                const float y0 = std::min(points[k].y, points[k + 1].y), y1 = std::max(points[k].y, points[k + 1].y);
                quads.push_back({x0, y1});
                quads.push_back({x1, y1});
                quads.push_back({x0, y0});
                quads.push_back({x1, y0});
            }
            if (!quads.empty())
                dict.DictPut("QuadPoints", PointArray(doc, quads));
        } else if (type == PdfAnnot::kCaret) {
            dict.DictPut("QuadPoints", PointArray(doc, points));
        } else if (type == PdfAnnot::kFreeText && data.subtype == PdfPageComment::kFreeTextCallout) {
            dict.DictPut("CL", PointArray(doc, points));
        }
    }

    if (type == PdfAnnot::kFreeText) {
        PutColor(dict, "C", data.interiorColor);
        annot->SetTextColor(data.color);
    } else {
        PutColor(dict, "C", data.color);
        switch (type) {
        case PdfAnnot::kCircle: case PdfAnnot::kFileAttachment: case PdfAnnot::kLine: case PdfAnnot::kPolygon:
        case PdfAnnot::kPolyLine: case PdfAnnot::kRedact: case PdfAnnot::kSquare: case PdfAnnot::kStamp:
            PutColor(dict, "IC", data.interiorColor);
            break;
        default:
            break;
        }
    }
    annot->commentImage = data.stamp;
    data.rect = m_page->PdfToRotatedRect(annot->GetRect());
    if (type == PdfAnnot::kFreeText || type == PdfAnnot::kRedact)
        WriteDefaultAppearance(*annot);
    return 1;
}

bool PdfPageAnnotManager::DeleteComment(int objectNumber)
{
    PdfAnnot* annot = FindAnnot(objectNumber);
    if (!annot || !IsDeletableComment(*annot) || !m_page || !m_page->GetFzPage())
        return false;
    // Only the Annots entries go: the dictionary and its popup stay, so that undo can put the
    // same comment back.
    RemoveFromAnnots(objectNumber);
    m_annots.erase(objectNumber);
    auto it = m_deletedAnnots.find(objectNumber);
    if (it != m_deletedAnnots.end()) {
        delete it->second;
        it->second = annot;
    } else {
        m_deletedAnnots[objectNumber] = annot;
    }
    return true;
}

uint32_t PdfPageAnnotManager::DeleteAllComments()
{
    std::vector<int> numbers;
    for (const auto& entry : m_annots) {
        if (IsDeletableComment(*entry.second))
            numbers.push_back(entry.first);
    }
    uint32_t count = 0;
    for (int number : numbers)
        count += DeleteComment(number) ? 1 : 0;
    for (auto& entry : m_deletedAnnots)
        delete entry.second;
    m_deletedAnnots.clear();
    return count;
}

void PdfPageAnnotManager::EnsurePopup(PdfAnnot& annot, const PdfRect& popupRect)
{
    if (!TakesPopup(annot) || static_cast<uint32_t>(annot.GetPopup()) > 0 || !m_page)
        return;
    const FzObject& comment = annot.GetDictionary();
    const FzLibDoc doc = comment.GetDocument();
    FzObject dict = FzObject::NewDict(doc, 6);
    dict.DictPut("Type", FzObject::NewName(doc, "Annot"));
    dict.DictPut("Subtype", FzObject::NewName(doc, "Popup"));
    PdfRect rect = m_page->RotatedToPdfRect(popupRect);
    rect.Normalize();
    if (HasArea(rect) && rect.IsBounded())
        dict.DictPut("Rect", FzObject::NewRect(doc, rect));
    const FzObject page = FzObject::NewIndirect(doc, m_page->GetDictionary().GetObjectNumber(),
                                                m_page->GetDictionary().GetGeneration());
    if (!page.IsEmpty())
        dict.DictPut("P", page);
    dict.DictPut("Open", FzObject::NewBool(doc, false));
    const FzObject commentRef = FzObject::NewIndirect(doc, comment.GetObjectNumber(), comment.GetGeneration());
    dict.DictPut("Parent", commentRef);
    const FzObject ref = FzObject::AddObject(doc, dict);
    if (ref.IsEmpty() || ref.GetObjectNumber() <= 0)
        return;
    comment.DictPut("Popup", ref);
    StoreAndList(new PdfAnnot(m_page, ref));
}

PdfRect PdfPageAnnotManager::RefreshCommentAppearance(int objectNumber)
{
    PdfAnnot* annot = FindAnnot(objectNumber);
    if (!annot || !IsDeletableComment(*annot) || !m_page)
        return PdfRect();
    // A free text is brought up to date from its text block by its own editing path.
    if (annot->GetType() != PdfAnnot::kFreeText)
        annot->RebuildAppearance();
    return m_page->PdfToRotatedRect(annot->GetRect());
}

PdfAnnot* PdfPageAnnotManager::FindThreadRoot(int objectNumber) const
{
    // IRT chains of a hostile file may loop: each annotation is visited once.
    std::set<int> seen;
    PdfAnnot* annot = FindAnnot(objectNumber);
    while (annot && seen.insert(annot->GetObjectNumber()).second) {
        const int next = static_cast<int>(static_cast<uint32_t>(annot->GetInReplyTo()));
        if (next <= 0)
            return annot;
        annot = FindAnnot(next);
    }
    return nullptr;
}

PdfPageComment::ReplyData PdfPageAnnotManager::ReplyDataOf(const PdfAnnot& reply, int rootOf) const
{
    PdfPageComment::ReplyData data;
    data.objectNumber = reply.GetObjectNumber();
    data.generation = reply.GetDictionary().GetGeneration();
    data.inReplyTo = reply.GetInReplyTo();
    if (const PdfAnnot* root = FindThreadRoot(rootOf)) {
        data.commentObjectNumber = root->GetObjectNumber();
        data.commentGeneration = root->GetDictionary().GetGeneration();
    }
    data.creationDate = reply.GetCreationDate();
    data.modDate = reply.GetModDate();
    data.contents = reply.GetContents().ToUtf8();
    data.author = reply.GetTitle().ToUtf8();
    data.uniqueName = reply.GetUniqueName().ToUtf8();
    data.stateModel = StateModelOf(reply);
    data.state = data.stateModel != 0 ? StateOf(reply, data.stateModel) : 0;
    return data;
}

PdfPageComment::ReplyData PdfPageAnnotManager::GetReplyData(int replyId) const
{
    const PdfAnnot* annot = FindAnnot(replyId);
    if (!annot || !IsReply(*annot))
        return {};
    return ReplyDataOf(*annot, replyId);
}

std::vector<PdfPageComment::ReplyData> PdfPageAnnotManager::GetTextReplies(int commentId) const
{
    std::vector<PdfPageComment::ReplyData> replies;
    for (const auto& entry : m_annots) {
        const PdfAnnot& annot = *entry.second;
        if (IsTextReply(annot) && static_cast<int>(static_cast<uint32_t>(annot.GetInReplyTo())) == commentId)
            replies.push_back(ReplyDataOf(annot, entry.first));
    }
    auto key = [](const PdfDate& d) {
        return std::make_tuple(d.GetYear(), d.GetMonth(), d.GetDay(), d.GetHour(), d.GetMinute(), d.GetSecond());
    };
    std::stable_sort(replies.begin(), replies.end(),
                     [&](const PdfPageComment::ReplyData& a, const PdfPageComment::ReplyData& b) {
                         return key(a.creationDate) < key(b.creationDate);
                     });
    return replies;
}

void PdfPageAnnotManager::CollectStateReplies(int objectNumber, std::vector<PdfPageComment::ReplyData>& out,
                                              std::set<int>& seen) const
{
    for (const auto& entry : m_annots) {
        const PdfAnnot& annot = *entry.second;
        if (!IsStateReply(annot) || static_cast<int>(static_cast<uint32_t>(annot.GetInReplyTo())) != objectNumber)
            continue;
        if (!seen.insert(entry.first).second)
            continue;
        out.push_back(ReplyDataOf(annot, objectNumber));
        CollectStateReplies(entry.first, out, seen);
    }
}

std::vector<PdfPageComment::ReplyData> PdfPageAnnotManager::GetStateReplies(int commentId) const
{
    std::vector<PdfPageComment::ReplyData> replies;
    std::set<int> seen{commentId};
    CollectStateReplies(commentId, replies, seen);
    return replies;
}

PdfAnnot* PdfPageAnnotManager::CreateReplyAnnot(const PdfAnnot& comment, PdfPageComment::ReplyData& data)
{
    const FzLibDoc doc = comment.GetDictionary().GetDocument();
    FzObject dict = FzObject::NewDict(doc, 12);
    dict.DictPut("Type", FzObject::NewName(doc, "Annot"));
    dict.DictPut("Subtype", FzObject::NewName(doc, "Text"));
    dict.DictPut("F", FzObject::NewInt(doc, data.stateModel != 0 ? 30 : 28));
    PutBytes(dict, "CreationDate", NowDate().GetText());
    const FzObject page = FzObject::NewIndirect(doc, m_page->GetDictionary().GetObjectNumber(),
                                                m_page->GetDictionary().GetGeneration());
    if (!page.IsEmpty())
        dict.DictPut("P", page);
    const int commentNumber = comment.GetObjectNumber();
    const int commentGeneration = comment.GetDictionary().GetGeneration();
    dict.DictPut("IRT", FzObject::NewIndirect(doc, commentNumber, commentGeneration));
    dict.DictPut("RT", FzObject::NewName(doc, "R"));
    PutText(dict, "Contents", data.contents);
    PutText(dict, "T", data.author);
    PutBytes(dict, "NM", data.uniqueName);
    if (data.stateModel == 1 || data.stateModel == 2) {
        PutText(dict, "StateModel", data.stateModel == 1 ? "Marked" : "Review");
        PutText(dict, "State", StateName(data.stateModel, data.state));
    }
    const FzObject ref = FzObject::AddObject(doc, dict);
    if (ref.IsEmpty() || ref.GetObjectNumber() <= 0)
        return nullptr;
    data.objectNumber = ref.GetObjectNumber();
    data.generation = ref.GetGeneration();
    data.inReplyTo = static_cast<uint64_t>(static_cast<uint32_t>(commentNumber)) |
                     (static_cast<uint64_t>(static_cast<uint32_t>(commentGeneration)) << 32);
    if (const PdfAnnot* root = FindThreadRoot(commentNumber)) {
        data.commentObjectNumber = root->GetObjectNumber();
        data.commentGeneration = root->GetDictionary().GetGeneration();
    }
    return new PdfAnnot(m_page, ref);
}

bool PdfPageAnnotManager::AddReply(int commentId, PdfPageComment::ReplyData& data)
{
    if (!m_page || !m_page->GetFzPage())
        return false;
    PdfAnnot* annot = nullptr;
    if (data.objectNumber <= 0) {
        const PdfAnnot* comment = FindAnnot(commentId);
        if (!comment)
            return false;
        annot = CreateReplyAnnot(*comment, data);
    } else {
        // Redo of an undone reply: the same object goes back, when it still is a reply.
        const FzObject ref = FzObject::NewIndirect(m_page->GetDictionary().GetDocument(), data.objectNumber,
                                                   data.generation);
        if (!ref.IsDict())
            return false;
        std::unique_ptr<PdfAnnot> loaded(new PdfAnnot(m_page, ref));
        if (!IsReply(*loaded))
            return false;
        annot = loaded.release();
    }
    if (!annot)
        return false;
    StoreAndList(annot);
    return true;
}

bool PdfPageAnnotManager::UpdateTextReply(const PdfPageComment::ReplyData& data)
{
    PdfAnnot* annot = FindAnnot(data.objectNumber);
    if (!annot || !IsTextReply(*annot))
        return false;
    const FzObject& dict = annot->GetDictionary();
    PutText(dict, "Contents", data.contents);
    PutBytes(dict, "M", NowDate().GetText());
    PutText(dict, "T", data.author);
    return true;
}

bool PdfPageAnnotManager::DeleteReply(int replyId)
{
    PdfAnnot* annot = FindAnnot(replyId);
    if (!annot || !IsReply(*annot) || !m_page || !m_page->GetFzPage())
        return false;
    RemoveFromAnnots(replyId);
    m_annots.erase(replyId);
    delete annot;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Free-text editing

PdfTextBlock* PdfPageAnnotManager::GetCommentTextBlock(int objectNumber) const
{
    const PdfAnnot* annot = FindAnnot(objectNumber);
    return annot && annot->GetType() == PdfAnnot::kFreeText ? annot->GetTextBlock() : nullptr;
}

bool PdfPageAnnotManager::InsertCommentTextLines(int objectNumber, const std::vector<std::vector<uint32_t>>& lines,
                                                 PdfCompositeUndoRedoCmd* /*composite*/)
{
    PdfTextBlock* block = GetCommentTextBlock(objectNumber);
    return block && m_textCursor && block->AddTextLines(*m_textCursor, lines);
}

bool PdfPageAnnotManager::AddCommentChar(int objectNumber, uint32_t codePoint, PdfCompositeUndoRedoCmd* composite)
{
    PdfTextBlock* block = GetCommentTextBlock(objectNumber);
    if (!block || !m_textCursor)
        return false;
    PdfTextStyle& style = m_textCursor->style;
    if (style.fontName.empty())
        style.fontName = "SimSun";
    if (style.fontSize < 0.01f)
        style.fontSize = 12.0f;
    // The block cannot break a paragraph yet.
    if (codePoint == 13)
        return false;
    return InsertCommentTextLines(objectNumber, {{codePoint}}, composite);
}

// The text block has no deleting or styling edits yet: these change nothing.
bool PdfPageAnnotManager::DeleteCommentChar(int, bool, PdfCompositeUndoRedoCmd*) { return false; }
bool PdfPageAnnotManager::DeleteCommentSelection(int, PdfCompositeUndoRedoCmd*) { return false; }
bool PdfPageAnnotManager::SetCommentFontName(int, const std::string&, PdfCompositeUndoRedoCmd*) { return false; }
bool PdfPageAnnotManager::SetCommentFontSize(int, float, PdfCompositeUndoRedoCmd*) { return false; }
bool PdfPageAnnotManager::SetCommentFontColor(int, float, float, float, PdfCompositeUndoRedoCmd*) { return false; }
bool PdfPageAnnotManager::SetCommentBold(int, bool, PdfCompositeUndoRedoCmd*) { return false; }
bool PdfPageAnnotManager::SetCommentItalic(int, bool, PdfCompositeUndoRedoCmd*) { return false; }
bool PdfPageAnnotManager::SetCommentUnderline(int, bool, PdfCompositeUndoRedoCmd*) { return false; }
bool PdfPageAnnotManager::SetCommentStrikethrough(int, bool, PdfCompositeUndoRedoCmd*) { return false; }
bool PdfPageAnnotManager::SetCommentSuperscript(int, bool, PdfCompositeUndoRedoCmd*) { return false; }
bool PdfPageAnnotManager::SetCommentSubscript(int, bool, PdfCompositeUndoRedoCmd*) { return false; }
bool PdfPageAnnotManager::SetCommentCharScale(int, float, PdfCompositeUndoRedoCmd*) { return false; }
bool PdfPageAnnotManager::SetCommentCharSpacing(int, float, PdfCompositeUndoRedoCmd*) { return false; }
bool PdfPageAnnotManager::SetCommentAlignment(int, int, PdfCompositeUndoRedoCmd*) { return false; }
bool PdfPageAnnotManager::SetCommentLineGap(int, float, PdfCompositeUndoRedoCmd*) { return false; }
bool PdfPageAnnotManager::SetCommentParagraphGap(int, float, PdfCompositeUndoRedoCmd*) { return false; }

} // namespace folvane
