#include "annot/PdfPageAnnotManager.h"

#include <set>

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
#include "page/PdfPage.h"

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
uint32_t PdfPageAnnotManager::DeleteAllComments() { return 0; }
bool PdfPageAnnotManager::UpdateCommentMode(const PdfPageComment::Data&) { return false; }
PdfRect PdfPageAnnotManager::RefreshCommentAppearance(int) { return PdfRect(); }
PdfPageComment::ReplyData PdfPageAnnotManager::GetReplyData(int) const { return {}; }
std::vector<PdfPageComment::ReplyData> PdfPageAnnotManager::GetTextReplies(int) const { return {}; }
std::vector<PdfPageComment::ReplyData> PdfPageAnnotManager::GetStateReplies(int) const { return {}; }
bool PdfPageAnnotManager::AddReply(int, PdfPageComment::ReplyData&) { return false; }
bool PdfPageAnnotManager::UpdateTextReply(const PdfPageComment::ReplyData&) { return false; }
bool PdfPageAnnotManager::DeleteReply(int) { return false; }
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

} // namespace folvane
