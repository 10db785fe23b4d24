#include "annot/PdfPageAnnotManager.h"

#include <set>

#include "annot/PdfAnnot.h"
#include "fz/FzGeometryMath.h"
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

} // namespace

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
    return {};
}

std::vector<PdfPageLink*> PdfPageAnnotManager::CreateLinkElements()
{
    return {};
}

std::vector<PdfPageField*> PdfPageAnnotManager::CreateFieldElements()
{
    return {};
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

PdfRect PdfPageAnnotManager::GetPopupRect(int) const { return PdfRect(); }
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
