#include "annot/PdfPageAnnotManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iomanip>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "annot/PdfAnnot.h"
#include "annot/PdfAnnotAppearanceBuilder.h"
#include "annot/PdfAnnotNameTables.h"
#include "annot/PdfAnnotText.h"
#include "annot/PdfCommentUndoRedoCmd.h"
#include "annot/PdfFieldUndoRedoCmd.h"
#include "annot/PdfLinkUndoRedoCmd.h"
#include "annot/PdfCommentWriter.h"
#include "annot/PdfField.h"
#include "annot/PdfFieldEditor.h"
#include "annot/PdfFreeTextEditor.h"
#include "annot/PdfLinkEditor.h"
#include "annot/PdfFieldManager.h"
#include "annot/PdfWidgetAppearance.h"
#include "text/PdfRichText.h"
#include "annot/PdfSoundData.h"
#include "content/PdfForm.h"
#include "annot/PdfAnnotDocument.h"
#include "fz/FzBuffer.h"
#include "fz/FzColorSpace.h"
#include "fz/FzDocument.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzObjectCopy.h"
#include "navigation/PdfAction.h"
#include "navigation/PdfDestination.h"
#include "navigation/PdfEmbeddedFileManager.h"
#include "navigation/PdfFileSpec.h"
#include "types/Geometry.h"
#include "types/PdfString.h"
#include "types/PdfUtf8.h"
#include "fz/FzObject.h"
#include "fz/FzPage.h"
#include "annot/PdfAnnotPage.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextParagraph.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

namespace folvane {

namespace {

std::vector<PdfPoint> TransformPoints(std::vector<PdfPoint> points, const PdfMatrix& m)
{
    for (PdfPoint& p : points)
        p = FzGeometryMath::TransformPoint(p, m);
    return points;
}

// Through the setters, which write new arrays: an array that another annotation names too is
// left as it is.
void TransformAnnot(PdfAnnot& annot, const PdfMatrix& m)
{
    if (annot.GetDictionary().DictGet("Rect").IsArray())
        annot.SetRect(FzGeometryMath::TransformRect(annot.GetDictionary().DictGet("Rect").ToRect(), m));
    annot.SetQuadPoints(TransformPoints(annot.GetQuadPoints(), m));
    std::vector<std::vector<PdfPoint>> ink = annot.GetInkList();
    if (!ink.empty()) {
        for (std::vector<PdfPoint>& stroke : ink)
            stroke = TransformPoints(std::move(stroke), m);
        annot.SetInkList(ink);
    }
    annot.SetLinePoints(TransformPoints(annot.GetLinePoints(), m));
    annot.SetVertices(TransformPoints(annot.GetVertices(), m));
    // A callout's line must keep pointing at what it points at on the moved content.
    const std::vector<PdfPoint> callout = annot.GetCalloutLine();
    if (!callout.empty())
        annot.SetCalloutLine(TransformPoints(callout, m));
}

// DA split at every space.
std::vector<std::string> DATokens(const FzObject& da)
{
    return SplitAtChar(da.ToPdfString().ToUtf8(), ' ');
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

// A name token with its #xx escapes decoded ("/My#20Font" is "/My Font"); a '#' without two
// hex digits after it stays as it is.
std::string DecodeNameEscapes(const std::string& token)
{
    auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string out;
    out.reserve(token.size());
    for (size_t i = 0; i < token.size(); ++i) {
        if (token[i] == '#' && i + 2 < token.size() && hex(token[i + 1]) >= 0 && hex(token[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(token[i + 1]) * 16 + hex(token[i + 2])));
            i += 2;
        } else {
            out.push_back(token[i]);
        }
    }
    return out;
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
    // A sound comment the interface can add is listed again when the page is read back.
    case PdfAnnot::kSound: return 19;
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
    return tf < 0 ? std::string("SimSun") : DecodeNameEscapes(tokens[static_cast<size_t>(tf - 2)]);
}

float PdfPageAnnotManager::ParseDAFontSize(const FzObject& da)
{
    const std::vector<std::string> tokens = DATokens(da);
    const int tf = FindOperator(tokens, "Tf", 2);
    return tf < 0 ? 10.0f : DANumber(tokens[static_cast<size_t>(tf - 1)]);
}

PdfColor PdfPageAnnotManager::ParseDAColor(const FzObject& da)
{
    // The last colour operator with all its operands: that is the colour the text is drawn in.
    const std::vector<std::string> tokens = DATokens(da);
    for (size_t i = tokens.size(); i-- > 0;) {
        const std::string& op = tokens[i];
        const size_t count = op == "g" ? 1 : op == "rg" ? 3 : op == "k" ? 4 : 0;
        if (count == 0 || i < count)
            continue;
        PdfColor color;
        for (size_t k = i - count; k < i; ++k)
            color.push_back(DANumber(tokens[k]));
        return color;
    }
    return PdfColor();
}

void PdfPageAnnotManager::LoadActionAndAppearance(PdfAnnot& annot) const
{
    const FzObject& dict = annot.GetDictionary();
    PdfAnnotDocument* document = m_page ? m_page->GetDocument() : nullptr;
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
        PdfAnnotDocument* document = m_page ? m_page->GetDocument() : nullptr;
        const FzObject dest = dict.DictGet("Dest");
        annot.SetDestination(dest.IsEmpty() || dest.IsNull()
                                 ? nullptr
                                 : PdfDestination::ReadFromObject(true, document, dest));
    } else if (annot.GetType() == PdfAnnot::kFileAttachment) {
        annot.SetFileSpec(PdfFileSpec::ReadFromObject(dict.DictGet("FS")));
    }
}

namespace {

template <typename T>
void DeleteAll(std::vector<T*>& list)
{
    for (T* item : list)
        delete item;
    list.clear();
}

// The part after the last separator: a name from the document never names a folder.
PdfString LastPathComponent(const PdfString& name)
{
    const std::string text = name.ToUtf8();
    const size_t cut = text.find_last_of("/\\");
    return PdfString(cut == std::string::npos ? text : text.substr(cut + 1));
}

} // namespace

PdfPageAnnotManager::PdfPageAnnotManager(PdfAnnotPage* page)
    : m_page(page),
      m_commentIndex(m_comments, [](const PdfPageComment& c) { return c.GetObjectNumber(); }),
      m_linkIndex(m_links, [](const PdfPageLink& l) { return l.GetObjectNumber(); }),
      m_fieldIndex(m_fields, [](const PdfPageField& f) { return f.GetWidgetNumber(); }),
      m_freeText(new PdfFreeTextEditor(this, page)),
      m_linkEditor(new PdfLinkEditor(this, page)),
      m_fieldEditor(new PdfFieldEditor(this, page)),
      m_commentWriter(new PdfCommentWriter(this, page))
{
}

PdfPageAnnotManager::~PdfPageAnnotManager()
{
    // The field elements point at registry fields, the others at the annotations.
    DeleteAll(m_fields);
    Clear();
    DeleteAll(m_links);
    DeleteAll(m_comments);
}

void PdfPageAnnotManager::Clear()
{
    // Undo steps of a free text's editing point at its block, which goes with the annotation.
    const bool blocks = std::any_of(m_annots.begin(), m_annots.end(), [](const auto& e) { return e.second->GetTextBlock(); }) ||
                        std::any_of(m_deletedAnnots.begin(), m_deletedAnnots.end(), [](const auto& e) { return e.second->GetTextBlock(); });
    if (blocks && m_page && m_page->GetDocument()) {
        if (PdfUndoRedoManager* undo = m_page->GetDocument()->GetUndoRedoManager())
            undo->DropCommandsHolding(m_page);
    }
    for (auto& entry : m_annots)
        delete entry.second;
    m_annots.clear();
    for (PdfAnnot* annot : m_untypedAnnots)
        delete annot;
    m_untypedAnnots.clear();
    for (auto& entry : m_deletedAnnots)
        delete entry.second;
    m_deletedAnnots.clear();
    m_repliesTo.clear();
    m_repliesValid = false;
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
        // The same reference twice is one.
        if (dict.IsIndirect() && seen.insert(dict.GetObjectNumber()).second)
            LoadAnnot(dict);
        else if (!dict.IsIndirect() && dict.IsDict())
            LoadDirectAnnot(dict);
    }
}

int32_t PdfPageAnnotManager::DirectIdOf(const FzObject& dict) const
{
    const void* address = dict.GetObject();
    if (!address)
        return 0;
    const auto found = m_directIds.find(address);
    if (found != m_directIds.end())
        return found->second;
    // One count for every page, so that no two pages give the same id.
    static std::atomic<int32_t> next{kDirectIdBase};
    int32_t id = next.load();
    do {
        if (id == INT32_MAX)
            return 0;
    } while (!next.compare_exchange_weak(id, id + 1));
    m_directIds.emplace(address, id);
    m_directHeld.push_back(dict);
    return id;
}

void PdfPageAnnotManager::LoadDirectAnnot(const FzObject& dict)
{
    std::unique_ptr<PdfAnnot> annot(new PdfAnnot(m_page, dict));
    const PdfAnnot::Type type = annot->GetType();
    // A widget belongs to the form's field tree and a popup to its parent, both by reference.
    if (type == PdfAnnot::kPopup || type == PdfAnnot::kWidget)
        return;
    if (type != PdfAnnot::kUnknown) {
        // Named by an id of the page's own until its first change makes it an object.
        const int32_t id = DirectIdOf(dict);
        if (id == 0 || m_annots.count(id))
            return;
        annot->SetId(id);
        LoadActionAndAppearance(*annot);
        LoadSubtypeData(*annot);
        PdfAnnot* filed = annot.release();
        m_annots[id] = filed;
        NoteFiled(filed);
        return;
    }
    // Unknown kinds are drawn as the file has them (their appearance, never one built).
    const PdfRect rect = annot->GetRect();
    const FzObject ap = dict.DictGet("AP");
    if (rect.x0 != rect.x1 && rect.y0 != rect.y1 && ap.IsDict() && !ap.DictGet("N").IsEmpty())
        m_untypedAnnots.push_back(annot.release());
}

void PdfPageAnnotManager::LoadAnnot(const FzObject& dict)
{
    const int number = dict.GetObjectNumber();
    // Direct dictionaries have no number to be found by (GetObjectNumber gives them the
    // page's).
    if (!m_page || !dict.IsIndirect() || !dict.IsDict() || number <= 0)
        return;
    PdfAnnot* annot = new PdfAnnot(m_page, dict);
    // Once held in Annots itself: it keeps the id it was named by.
    const auto direct = m_directIdOfNumber.find(number);
    if (direct != m_directIdOfNumber.end())
        annot->SetId(direct->second);
    if (annot->GetType() != PdfAnnot::kUnknown) {
        LoadActionAndAppearance(*annot);
        LoadSubtypeData(*annot);
        PdfAnnot*& slot = m_annots[number];
        delete slot;
        slot = annot;
        NoteFiled(annot);
        return;
    }
    // Unknown kinds are only drawn: they need an area and an appearance.
    const PdfRect rect = annot->GetRect();
    if (rect.x0 != rect.x1 && rect.y0 != rect.y1 && dict.DictGet("AP").IsDict())
        m_untypedAnnots.push_back(annot);
    else
        delete annot;
}

std::vector<PdfAnnot*> PdfPageAnnotManager::GetAnnotsInDrawOrder() const
{
    std::vector<PdfAnnot*> result;
    std::vector<PdfAnnot*> redactions;
    for (const auto& entry : m_annots) {
        PdfAnnot* annot = entry.second;
        const PdfRect rect = annot->GetRect();
        // A note at a point still shows the icon built for it (its stored look, mapped onto no
        // area, shows nothing).
        if ((rect.x0 == rect.x1 || rect.y0 == rect.y1) && annot->GetType() != PdfAnnot::kText)
            continue;
        // Redactions cover what lies under them, so they come last.
        (annot->GetType() == PdfAnnot::kRedact ? redactions : result).push_back(annot);
    }
    result.insert(result.end(), redactions.begin(), redactions.end());
    result.insert(result.end(), m_untypedAnnots.begin(), m_untypedAnnots.end());
    return result;
}

int32_t PdfPageAnnotManager::ObjectNumberOf(int32_t id) const
{
    const auto made = id >= kDirectIdBase ? m_numberOfDirectId.find(id) : m_numberOfDirectId.end();
    return made != m_numberOfDirectId.end() ? made->second : id;
}

PdfAnnot* PdfPageAnnotManager::FindAnnot(int objectNumber) const
{
    auto it = m_annots.find(objectNumber);
    if (it == m_annots.end() && objectNumber >= kDirectIdBase)
        it = m_annots.find(ObjectNumberOf(objectNumber));
    return it == m_annots.end() ? nullptr : it->second;
}

PdfAnnot* PdfPageAnnotManager::FindAnnotToEdit(int id)
{
    PdfAnnot* annot = FindAnnot(id);
    if (!annot || annot->GetDictionary().IsIndirect())
        return annot;
    return MakeIndirect(*annot) ? annot : nullptr;
}

bool PdfPageAnnotManager::MakeIndirect(PdfAnnot& annot)
{
    const FzObject dict = annot.GetDictionary();
    const int32_t id = annot.GetId();
    if (dict.IsIndirect() || !m_page || m_annots.count(id) == 0 || m_annots[id] != &annot)
        return dict.IsIndirect();
    const FzObject annots = OwnAnnots();
    int slot = -1;
    for (int i = 0, n = annots.IsArray() ? annots.ArrayLength() : 0; i < n && slot < 0; ++i) {
        if (annots.ArrayGet(i).GetObject() == dict.GetObject())
            slot = i;
    }
    if (slot < 0)
        return false;
    const FzLibDoc doc = m_page->GetDictionary().GetDocument();
    // A copy of its own: another page may list the same dictionary in a shared Annots.
    const FzObject copy = FzObjectCopy::Deep(doc, dict);
    const FzObject ref = copy.IsDict() ? FzObject::AddObject(doc, copy) : FzObject();
    const int number = ref.IsIndirect() ? ref.GetObjectNumber() : 0;
    if (number <= 0)
        return false;
    annots.ArrayPut(slot, ref);
    if (!annots.ArrayGet(slot).IsIndirect()) {
        FzObject::DeleteObject(doc, number);
        return false;
    }
    // The copy names the same appearance streams: the forms read from them stay good.
    annot.Rebind(ref);
    m_annots.erase(id);
    m_annots[number] = &annot;
    m_numberOfDirectId[id] = number;
    m_directIdOfNumber[number] = id;
    m_repliesValid = false;
    return true;
}

bool PdfPageAnnotManager::MakeIndirect(std::unordered_set<int>& numbers)
{
    std::vector<int> direct;
    for (const int number : numbers) {
        const auto it = number >= kDirectIdBase ? m_annots.find(number) : m_annots.end();
        if (it != m_annots.end() && !it->second->GetDictionary().IsIndirect())
            direct.push_back(number);
    }
    for (const int id : direct) {
        PdfAnnot* annot = m_annots[id];
        if (!MakeIndirect(*annot))
            return false;
        numbers.erase(id);
        numbers.insert(annot->GetObjectNumber());
    }
    return true;
}

void PdfPageAnnotManager::ForgetAppearanceForms(int objectNumber) const
{
    if (PdfAnnot* annot = FindAnnot(objectNumber))
        annot->ClearAppearanceForms();
}

namespace {

// The annotation dictionaries of the page's Annots by number (direct ones by their ids), each
// once, as LoadAnnots files them.
template <typename DirectId>
std::map<int, FzObject> AnnotDictsOf(PdfAnnotPage* page, DirectId directId)
{
    std::map<int, FzObject> dicts;
    const FzObject annots = page ? page->GetDictionary().DictGet("Annots") : FzObject();
    for (int i = 0, n = annots.IsArray() ? annots.ArrayLength() : 0; i < n; ++i) {
        const FzObject dict = annots.ArrayGet(i);
        if (!dict.IsDict())
            continue;
        const int number = dict.IsIndirect() ? dict.GetObjectNumber() : directId(dict);
        if (number > 0)
            dicts.emplace(number, dict);
    }
    return dicts;
}

} // namespace

std::vector<int> PdfPageAnnotManager::ReadCommentTypes() const
{
    std::vector<int> types;
    for (const auto& entry : AnnotDictsOf(m_page, [this](const FzObject& d) { return DirectIdOf(d); })) {
        const PdfAnnot annot(m_page, entry.second);
        const int32_t subtype = annot.GetType() == PdfAnnot::kUnknown ? 0 : CommentSubtypeOf(annot);
        if (subtype != 0)
            types.push_back(subtype);
    }
    return types;
}

int PdfPageAnnotManager::ReadLinkCount() const
{
    int count = 0;
    for (const auto& entry : AnnotDictsOf(m_page, [this](const FzObject& d) { return DirectIdOf(d); })) {
        PdfAnnot annot(m_page, entry.second);
        if (annot.GetType() != PdfAnnot::kLink)
            continue;
        LoadActionAndAppearance(annot);
        LoadSubtypeData(annot);
        // As CreateLinkElements: a link that leads nowhere is no element.
        if (PdfPageLink(m_page, &annot).GetData().action.kind != 0)
            ++count;
    }
    return count;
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
    PdfAnnotDocument* document = m_page ? m_page->GetDocument() : nullptr;
    PdfFieldManager* fields = document ? document->GetFieldManager() : nullptr;
    if (!fields)
        return elements;
    for (const auto& entry : m_annots) {
        if (entry.second->GetType() != PdfAnnot::kWidget)
            continue;
        // Every widget is a field of the page, whatever its type.
        if (PdfField* field = fields->FindOrRegisterWidget(entry.second->GetDictionary()))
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
        // Direct dictionaries answer with their holder's number: each is its own.
        const int number = dict.IsIndirect() ? dict.GetObjectNumber() : 0;
        if (number > 0 && !done.insert(number).second)
            continue;
        PdfAnnot annot(m_page, dict);
        TransformAnnot(annot, matrix);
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
bool PdfPageAnnotManager::SetPopupRect(int objectNumber, const PdfRect& rect)
{
    const PdfAnnot* comment = FindAnnot(objectNumber);
    if (!comment || !m_page || !rect.IsBounded())
        return false;
    const int popupNumber = static_cast<int>(comment->GetPopup() & 0xffffffffu);
    PdfAnnot* popup = popupNumber > 0 && popupNumber != objectNumber ? FindAnnot(popupNumber) : nullptr;
    if (!popup || popup->GetType() != PdfAnnot::kPopup)
        return false;
    PdfRect wanted = rect;
    wanted.Normalize();
    PdfRect media = m_page->GetMediaRect();
    media.Normalize();
    // Only the height is held to the page: a popup may stand beside it.
    if (wanted.y0 < media.y0 || wanted.y1 > media.y1)
        return false;
    popup->SetRect(m_page->RotatedToPdfRect(wanted));
    return true;
}

bool PdfPageAnnotManager::UpdateCommentMode(const PdfPageComment::Data& data)
{
    InvalidateElementBoxes();
    PdfAnnot* annot = FindAnnot(static_cast<int>(static_cast<uint32_t>(data.id & 0xffffffffu)));
    if (!annot || annot->GetType() != PdfAnnot::kRedact)
        return false;
    // Only a redaction shows another mode (its overlay); nothing is written or built here.
    const auto wanted = static_cast<PdfAnnot::APMode>(AnnotModeFromCommentMode(data.mode));
    if (wanted == annot->currentMode)
        return false;
    annot->currentMode = wanted;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Comments and replies

namespace {

constexpr int kGroupReply = 1;

// Object number low, generation high 32 bits.
uint64_t ObjectIdOf(const FzObject& object)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(object.GetObjectNumber())) |
           (static_cast<uint64_t>(static_cast<uint32_t>(object.GetGeneration())) << 32);
}

// A reply: a Text annotation in reply to another, not a group member.
bool IsReply(const PdfAnnot& annot)
{
    return annot.GetType() == PdfAnnot::kText && static_cast<uint32_t>(annot.GetInReplyTo()) > 0 &&
           annot.GetReplyType() != kGroupReply;
}

// Of any kind, in a group headed by the annotation it names: it goes where its head goes.
bool IsGroupMember(const PdfAnnot& annot)
{
    return static_cast<uint32_t>(annot.GetInReplyTo()) > 0 && annot.GetReplyType() == kGroupReply;
}

bool IsTextReply(const PdfAnnot& annot)
{
    return IsReply(annot) && annot.GetStateModel() == 0;
}

bool IsStateReply(const PdfAnnot& annot)
{
    return IsReply(annot) && annot.GetStateModel() != 0;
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

bool HasArea(const PdfRect& r)
{
    return r.x0 != r.x1 && r.y0 != r.y1;
}

} // namespace

int PdfPageAnnotManager::GetDefaultAnnotFlags(int annotType, int32_t commentType)
{
    switch (annotType) {
    case PdfAnnot::kFileAttachment: case PdfAnnot::kPopup: case PdfAnnot::kText:
        return 28; // Print, NoZoom, NoRotate: icons keep their size and stand upright.
    case PdfAnnot::kLine: case PdfAnnot::kPolygon: case PdfAnnot::kPolyLine:
        // A measurement's geometry is its value: LockedContents as well.
        return commentType == PdfPageComment::kLineDimension || commentType == PdfPageComment::kPolygonDimension ||
                       commentType == PdfPageComment::kPolyLineDimension
                   ? 516
                   : 4;
    case PdfAnnot::kCaret: case PdfAnnot::kCircle: case PdfAnnot::kFreeText: case PdfAnnot::kHighlight:
    case PdfAnnot::kInk: case PdfAnnot::kSquare: case PdfAnnot::kSquiggly: case PdfAnnot::kStamp:
    case PdfAnnot::kStrikeOut: case PdfAnnot::kUnderline: case PdfAnnot::kWidget:
        return 4;
    default:
        return 0;
    }
}

FzObject PdfPageAnnotManager::CreateAnnotDict(int annotType, int32_t commentType, const PdfRect& rect)
{
    const char* subtype = AnnotTypeToName(annotType);
    if (!subtype || !m_page)
        return FzObject();
    const FzLibDoc doc = m_page->GetDictionary().GetDocument();
    FzObject dict = FzObject::NewDict(doc, 8);
    if (dict.IsEmpty())
        return FzObject();
    dict.DictPut("Type", FzObject::NewName(doc, "Annot"));
    dict.DictPut("Subtype", FzObject::NewName(doc, subtype));
    PdfRect box = rect;
    box.Normalize();
    if (HasArea(box) && box.IsBounded())
        dict.DictPut("Rect", FzObject::NewRect(doc, box));
    const uint64_t pageId = m_page->GetObjectId();
    const int pageNumber = static_cast<int>(static_cast<uint32_t>(pageId & 0xffffffffu));
    if (pageNumber > 0) {
        const FzObject page = FzObject::NewIndirect(doc, pageNumber, static_cast<int>(static_cast<uint32_t>(pageId >> 32)));
        if (!page.IsEmpty())
            dict.DictPut("P", page);
    }
    dict.DictPut("F", FzObject::NewInt(doc, GetDefaultAnnotFlags(annotType, commentType)));
    const std::string date = CurrentPdfDateText();
    dict.DictPut("CreationDate", FzObject::NewString(doc, date.data(), static_cast<int>(date.size())));
    const FzObject ref = FzObject::AddObject(doc, dict);
    if (ref.IsEmpty() || ref.GetObjectNumber() <= 0)
        return FzObject();
    return ref;
}

void PdfPageAnnotManager::AppendToPageAnnots(const FzObject& dict)
{
    FzPage* page = m_page ? m_page->GetFzPage() : nullptr;
    if (!page || dict.GetObjectNumber() <= 0)
        return;
    // An Annots other pages list too is copied first: the new entry belongs to this page only.
    if (m_page->GetDictionary().DictGet("Annots").IsArray() && !OwnAnnots().IsArray())
        return;
    page->AppendAnnotRef(dict.GetObjectNumber(), dict.GetGeneration());
}

void PdfPageAnnotManager::RemoveFromPageAnnots(const FzObject& dict)
{
    const int number = dict.GetObjectNumber();
    if (!m_page || !m_page->GetFzPage() || number <= 0)
        return;
    // A damaged Annots may list one annotation several times: a removed one must not stay
    // listed. One walk from the end; the list is copied only when it names the annotation.
    const FzObject listed = m_page->GetDictionary().DictGet("Annots");
    bool found = false;
    for (int i = 0, n = listed.ArrayLength(); i < n && !found; ++i)
        found = listed.ArrayGet(i).GetObjectNumber() == number;
    if (!found)
        return;
    FzObject annots = OwnAnnots();
    for (int i = annots.ArrayLength(); i-- > 0;) {
        if (annots.ArrayGet(i).GetObjectNumber() == number)
            annots.ArrayDelete(i);
    }
}

bool PdfPageAnnotManager::StoreAndList(PdfAnnot* annot)
{
    const int number = annot->GetObjectNumber();
    auto it = m_annots.find(number);
    if (it != m_annots.end() && it->second != annot) {
        // A new object under the number of one the page holds: the library rebuilt its table
        // under the page. The one held is still shown (elements point at it): never replaced.
        delete annot;
        return false;
    }
    m_annots[number] = annot;
    NoteFiled(annot);
    AppendToPageAnnots(annot->GetDictionary());
    return true;
}

FzObject PdfPageAnnotManager::OwnAnnots() const
{
    FzPage* page = m_page ? m_page->GetFzPage() : nullptr;
    return page ? page->GetOwnAnnots() : FzObject();
}

PdfAnnot* PdfPageAnnotManager::HeldPopupOf(const PdfAnnot& comment) const
{
    const int number = static_cast<int>(comment.GetPopup() & 0xffffffffu);
    PdfAnnot* popup = number > 0 ? FindAnnot(number) : nullptr;
    if (!popup || popup->GetType() != PdfAnnot::kPopup)
        return nullptr;
    const FzObject parent = popup->GetDictionary().DictGet("Parent");
    return parent.IsEmpty() || parent.GetObjectNumber() == comment.GetObjectNumber() ? popup : nullptr;
}

void PdfPageAnnotManager::ListAgain(PdfAnnot* comment, const PdfAnnotsEntries& entries)
{
    const int number = comment->GetObjectNumber();
    const FzObject& dict = comment->GetDictionary();
    const FzLibDoc doc = dict.GetDocument();
    m_annots[number] = comment;
    NoteFiled(comment);
    FzObject annots = OwnAnnots();
    if (!annots.IsArray()) {
        // Never over a list that could not be copied.
        if (m_page->GetDictionary().DictGet("Annots").IsArray())
            return;
        m_page->GetDictionary().DictPut("Annots", FzObject::NewArray(doc, 2));
        annots = m_page->GetDictionary().DictGet("Annots");
    }
    const FzObject heldPopup = dict.DictGet("Popup");
    // Without the deletion's entries: the comment at the end, its popup after it, unless listed.
    PdfAnnotsEntries appended;
    if (entries.empty()) {
        const int end = annots.ArrayLength();
        appended.push_back({end, number, dict.GetGeneration()});
        const int popupNumber = heldPopup.GetObjectNumber();
        if (popupNumber > 0 && popupNumber != number && !FindAnnot(popupNumber))
            appended.push_back({end, popupNumber, heldPopup.GetGeneration()});
    }
    const PdfAnnotsEntries& list = entries.empty() ? appended : entries;
    // Only what hangs on this comment goes back with it: its popup, the replies whose IRT chain
    // leads to it, and their popups. Who hangs on whom is read once per entry.
    std::unordered_multimap<int, int> hanging;
    std::unordered_set<int> held;
    for (const PdfAnnotsEntry& e : list) {
        if (e.objectNumber == number)
            continue;
        const FzObject ref = FzObject::NewIndirect(doc, e.objectNumber, e.generation);
        if (!ref.IsDict())
            continue;
        const FzObject subtype = ref.DictGet("Subtype");
        const std::string name = subtype.IsName() ? subtype.ToName() : std::string();
        if (name == "Popup") {
            if (heldPopup.GetObjectNumber() == e.objectNumber)
                held.insert(e.objectNumber);
            hanging.emplace(ref.DictGet("Parent").GetObjectNumber(), e.objectNumber);
        } else {
            // Replies are Text; members of a group headed by the comment are of any kind.
            const FzObject rt = ref.DictGet("RT");
            const bool group = rt.IsName() && rt.ToName() == "Group";
            if (group || name == "Text") {
                hanging.emplace(ref.DictGet("IRT").GetObjectNumber(), e.objectNumber);
                // A popup the reply names without naming the reply back.
                const int popup = ref.DictGet("Popup").GetObjectNumber();
                if (popup > 0 && popup != e.objectNumber)
                    hanging.emplace(e.objectNumber, popup);
            }
        }
    }
    std::unordered_set<int> back = held;
    std::vector<int> pending{number};
    std::unordered_set<int> visited{number};
    while (!pending.empty()) {
        const int at = pending.back();
        pending.pop_back();
        const auto range = hanging.equal_range(at);
        for (auto h = range.first; h != range.second; ++h) {
            if (!visited.insert(h->second).second)
                continue;
            back.insert(h->second);
            pending.push_back(h->second);
        }
    }
    bool listed = false;
    PdfAnnotsEntries others;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        // Replies that stood on other pages go back there.
        if (it->pageObjectNumber != 0) {
            if (back.count(it->objectNumber))
                others.insert(others.begin(), *it);
            continue;
        }
        const FzObject ref = FzObject::NewIndirect(doc, it->objectNumber, it->generation);
        if (it->objectNumber == number) {
            listed = true;
        } else {
            if (!back.count(it->objectNumber))
                continue;
            if (!FindAnnot(it->objectNumber)) {
                PdfAnnot* annot = TakeDeletedAnnot(it->objectNumber);
                if (!annot)
                    annot = new PdfAnnot(m_page, ref);
                m_annots[it->objectNumber] = annot;
                NoteFiled(annot);
            }
        }
        annots.ArrayInsert(std::min(std::max(it->index, 0), annots.ArrayLength()), ref);
    }
    if (!listed)
        annots.ArrayPush(FzObject::NewIndirect(doc, number, dict.GetGeneration()));
    PutBackOnOtherPages(others);
}

namespace {

// Annots entries the document-wide reply walk reads at most.
constexpr size_t kMaxDocumentAnnots = size_t(1) << 22;

struct Listed {
    int page; // object number of the page that lists it
    int number;
};

} // namespace

bool PdfPageAnnotManager::FindRepliesInDocument(std::unordered_set<int>& numbers,
                                                std::map<int, std::unordered_set<int>>& found) const
{
    found.clear();
    PdfAnnotDocument* document = m_page ? m_page->GetDocument() : nullptr;
    FzDocument* fz = document ? document->GetFzDocument() : nullptr;
    if (!fz || numbers.empty())
        return true;
    // Who answers whom, whose popup is whose, and which popup each reply names, over every page.
    std::unordered_multimap<int, Listed> answers;
    std::unordered_multimap<int, Listed> popups;
    std::unordered_multimap<int, Listed> named;
    size_t read = 0;
    for (int i = 0, n = document->GetPageCount(); i < n; ++i) {
        const FzObject page = fz->GetPageDict(i);
        const FzObject annots = page.DictGet("Annots");
        const int count = annots.IsArray() ? annots.ArrayLength() : 0;
        if (count <= 0)
            continue;
        if (static_cast<size_t>(count) > kMaxDocumentAnnots - read)
            return false;
        read += static_cast<size_t>(count);
        const int pageNumber = page.GetObjectNumber();
        for (int k = 0; k < count; ++k) {
            const FzObject entry = annots.ArrayGet(k);
            if (!entry.IsIndirect() || !entry.IsDict())
                continue;
            const Listed listed{pageNumber, entry.GetObjectNumber()};
            const FzObject subtype = entry.DictGet("Subtype");
            const std::string name = subtype.IsName() ? subtype.ToName() : std::string();
            if (name == "Popup") {
                const FzObject parent = entry.DictGet("Parent");
                if (parent.IsIndirect())
                    popups.emplace(parent.GetObjectNumber(), listed);
                continue;
            }
            const FzObject irt = entry.DictGet("IRT");
            const FzObject rt = entry.DictGet("RT");
            const bool group = rt.IsName() && rt.ToName() == "Group";
            if (!irt.IsIndirect() || !(group || name == "Text"))
                continue;
            answers.emplace(irt.GetObjectNumber(), listed);
            const FzObject popup = entry.DictGet("Popup");
            if (popup.IsIndirect())
                named.emplace(listed.number, Listed{pageNumber, popup.GetObjectNumber()});
        }
    }
    // Each number is walked once, so chains that loop end.
    std::vector<int> pending(numbers.begin(), numbers.end());
    std::unordered_set<int> visited(numbers.begin(), numbers.end());
    auto take = [&](const std::unordered_multimap<int, Listed>& map, int key, bool walk) {
        const auto range = map.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) {
            if (numbers.count(it->second.number))
                continue;
            found[it->second.page].insert(it->second.number);
            if (walk && visited.insert(it->second.number).second)
                pending.push_back(it->second.number);
        }
    };
    while (!pending.empty()) {
        const int at = pending.back();
        pending.pop_back();
        take(answers, at, true);
        take(popups, at, false);
        if (!numbers.count(at))
            take(named, at, false);
    }
    // Those on this page join the numbers.
    const auto own = found.find(m_page->GetDictionary().GetObjectNumber());
    if (own != found.end()) {
        numbers.insert(own->second.begin(), own->second.end());
        found.erase(own);
    }
    return true;
}

void PdfPageAnnotManager::TakeFromOtherPages(const std::map<int, std::unordered_set<int>>& found,
                                             PdfAnnotsEntries& taken)
{
    PdfAnnotDocument* document = m_page ? m_page->GetDocument() : nullptr;
    FzDocument* fz = document ? document->GetFzDocument() : nullptr;
    if (!fz)
        return;
    for (const auto& page : found) {
        const int index = document->GetPageIndexById(page.first);
        FzPage* fzPage = index >= 0 ? fz->GetPage(index) : nullptr;
        const FzObject annots = fzPage ? fzPage->GetOwnAnnots() : FzObject();
        bool changed = false;
        for (int i = 0; annots.IsArray() && i < annots.ArrayLength();) {
            const FzObject entry = annots.ArrayGet(i);
            const int number = entry.IsIndirect() ? entry.GetObjectNumber() : 0;
            if (number <= 0 || !page.second.count(number)) {
                ++i;
                continue;
            }
            taken.push_back({i, number, entry.GetGeneration(), page.first});
            annots.ArrayDelete(i);
            changed = true;
        }
        // A loaded page lists its annotations again.
        if (PdfAnnotPage* loaded = changed ? document->GetLoadedAnnotPageById(page.first) : nullptr)
            loaded->GetAnnotManager()->RebuildAnnotElements();
    }
}

void PdfPageAnnotManager::PutBackOnOtherPages(const PdfAnnotsEntries& entries)
{
    PdfAnnotDocument* document = m_page ? m_page->GetDocument() : nullptr;
    FzDocument* fz = document ? document->GetFzDocument() : nullptr;
    if (!fz || entries.empty())
        return;
    const FzLibDoc doc = m_page->GetDictionary().GetDocument();
    std::set<int> pages;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const int index = document->GetPageIndexById(it->pageObjectNumber);
        FzPage* fzPage = index >= 0 ? fz->GetPage(index) : nullptr;
        if (!fzPage)
            continue;
        const FzObject ref = FzObject::NewIndirect(doc, it->objectNumber, it->generation);
        FzObject annots = fzPage->GetOwnAnnots();
        if (!annots.IsArray()) {
            fzPage->AppendAnnotRef(it->objectNumber, it->generation);
        } else {
            annots.ArrayInsert(std::min(std::max(it->index, 0), annots.ArrayLength()), ref);
        }
        pages.insert(it->pageObjectNumber);
    }
    for (const int page : pages) {
        if (PdfAnnotPage* loaded = document->GetLoadedAnnotPageById(page))
            loaded->GetAnnotManager()->RebuildAnnotElements();
    }
}

PdfAnnot* PdfPageAnnotManager::TakeDeletedAnnot(int objectNumber)
{
    auto it = m_deletedAnnots.find(ObjectNumberOf(objectNumber));
    if (it == m_deletedAnnots.end())
        return nullptr;
    PdfAnnot* annot = it->second;
    m_deletedAnnots.erase(it);
    return annot;
}

PdfPageComment* PdfPageAnnotManager::AddCommentAnnot(PdfPageComment::Data& data, const PdfAnnotsEntries* entries)
{
    if (!m_page || !m_page->GetFzPage())
        return nullptr;
    const FzLibDoc doc = m_page->GetDictionary().GetDocument();
    const int number = static_cast<int>(static_cast<uint32_t>(data.id & 0xffffffffu));
    const bool created = static_cast<int32_t>(number) <= 0;
    PdfAnnot* annot = nullptr;
    if (created) {
        // A file attachment without its file would be written without FS.
        if (data.subtype == PdfPageComment::kFileAttachment && !PdfEmbeddedFileManager::CanEmbedFile(data.filePath))
            return nullptr;
        // Nor is a sound comment anything without its sound: readers refuse one without it.
        PdfSoundData sound;
        if (data.subtype == PdfPageComment::kSound && !sound.ReadWaveFile(data.filePath))
            return nullptr;
        const FzObject ref = m_commentWriter->CreateCommentAnnotDict(data);
        if (ref.IsEmpty())
            return nullptr;
        if (data.subtype == PdfPageComment::kSound && !m_commentWriter->WriteSound(ref, sound)) {
            FzObject::DeleteObject(doc, ref.GetObjectNumber());
            data.id = 0;
            return nullptr;
        }
        annot = NewPdfAnnot(m_page, ref);
    } else if (FindAnnot(number)) {
        // Already on the page: listing it twice would show and save it twice.
        return nullptr;
    } else if (!(annot = TakeDeletedAnnot(number))) {
        // Put back from the document (a temporary page, or a page read again since): only an
        // annotation of a comment kind ever enters Annots this way.
        const int generation = static_cast<int>(static_cast<uint32_t>(data.id >> 32));
        const FzObject ref = FzObject::NewIndirect(doc, ObjectNumberOf(number), generation);
        if (!ref.IsDict())
            return nullptr;
        std::unique_ptr<PdfAnnot> loaded(new PdfAnnot(m_page, ref));
        if (!IsDeletableComment(*loaded))
            return nullptr;
        LoadActionAndAppearance(*loaded);
        LoadSubtypeData(*loaded);
        annot = loaded.release();
    }
    if (created) {
        const int newNumber = annot->GetObjectNumber();
        if (!StoreAndList(annot)) {
            FzObject::DeleteObject(doc, newNumber);
            data.id = 0;
            return nullptr;
        }
    } else {
        ListAgain(annot, entries ? *entries : PdfAnnotsEntries());
    }
    // A comment put back keeps its dictionary as it was: giving it a popup it never had would
    // make undo change the file beyond the step.
    if (created) {
        m_commentWriter->WriteComment(data, nullptr);
        m_freeText->InitFreeTextBlock(*annot, data);
    }
    // Only a new comment's path comes from the local caller; one put back carries the
    // document's name for its file. A new one whose file went missing since is taken back.
    if (!m_commentWriter->AttachCommentFile(*annot, data, created) && created) {
        const int made = annot->GetObjectNumber();
        RemoveFromPageAnnots(annot->GetDictionary());
        m_annots.erase(made);
        delete annot;
        FzObject::DeleteObject(doc, made);
        return nullptr;
    }
    if (created)
        m_commentWriter->EnsurePopup(*annot, data.popupRect);
    return NewPdfPageComment(m_page, annot, data.subtype);
}

std::unordered_set<int> PdfPageAnnotManager::RepliesAndPopupsOf(const std::unordered_set<int>& comments) const
{
    // One pass builds who answers whom and which popups belong to whom; the walk then visits
    // each annotation once.
    std::unordered_multimap<int, int> replies;
    std::unordered_multimap<int, int> popups;
    for (const auto& entry : m_annots) {
        const PdfAnnot& annot = *entry.second;
        if (IsReply(annot) || IsGroupMember(annot)) {
            replies.emplace(static_cast<int>(static_cast<uint32_t>(annot.GetInReplyTo())), entry.first);
        } else if (annot.GetType() == PdfAnnot::kPopup) {
            const int parent = annot.GetDictionary().DictGet("Parent").GetObjectNumber();
            if (parent > 0)
                popups.emplace(parent, entry.first);
        }
    }
    std::unordered_set<int> found;
    std::vector<int> pending(comments.begin(), comments.end());
    std::unordered_set<int> visited(comments.begin(), comments.end());
    while (!pending.empty()) {
        const int number = pending.back();
        pending.pop_back();
        const auto range = replies.equal_range(number);
        for (auto it = range.first; it != range.second; ++it) {
            if (!visited.insert(it->second).second)
                continue;
            found.insert(it->second);
            pending.push_back(it->second);
            const PdfAnnot* reply = FindAnnot(it->second);
            if (const PdfAnnot* held = reply ? HeldPopupOf(*reply) : nullptr)
                found.insert(held->GetObjectNumber());
            const auto own = popups.equal_range(it->second);
            for (auto p = own.first; p != own.second; ++p)
                found.insert(p->second);
        }
    }
    return found;
}

bool PdfPageAnnotManager::DeleteCommentAnnot(int objectNumber, PdfAnnotsEntries* entries)
{
    PdfAnnot* annot = FindAnnot(objectNumber);
    if (!annot || !IsDeletableComment(*annot) || !m_page || !m_page->GetFzPage())
        return false;
    // Undo lists the same objects again: what goes is made an object of its own first.
    if (!(annot = FindAnnotToEdit(objectNumber)))
        return false;
    objectNumber = annot->GetObjectNumber();
    // Only the Annots entries go: the dictionaries stay, so that undo can put the same comment
    // back. Its popups, its replies (and replies to them) and their popups go with it: left
    // listed, each would name a comment the page no longer has. A damaged Annots may list any
    // of them several times. One walk: each round takes an entry out or moves on.
    std::unordered_set<int> going = RepliesAndPopupsOf({objectNumber});
    going.insert(objectNumber);
    if (const PdfAnnot* held = HeldPopupOf(*annot))
        going.insert(held->GetObjectNumber());
    if (!MakeIndirect(going))
        return false;
    // Replies on other pages go too; those that lead back here join the rest.
    std::map<int, std::unordered_set<int>> elsewhere;
    if (!FindRepliesInDocument(going, elsewhere))
        return false;
    PdfAnnotsEntries taken;
    FzObject annots = OwnAnnots();
    if (!annots.IsArray() && m_page->GetDictionary().DictGet("Annots").IsArray())
        return false;
    for (int i = 0; i < annots.ArrayLength();) {
        const FzObject entry = annots.ArrayGet(i);
        const int number = entry.GetObjectNumber();
        const bool take = number > 0 && going.count(number) != 0;
        if (!take) {
            ++i;
            continue;
        }
        taken.push_back({i, number, entry.GetGeneration()});
        annots.ArrayDelete(i);
    }
    for (const PdfAnnotsEntry& entry : taken) {
        const auto found = m_annots.find(entry.objectNumber);
        if (found == m_annots.end())
            continue;
        PdfAnnot*& slot = m_deletedAnnots[entry.objectNumber];
        if (slot != found->second)
            delete slot;
        slot = found->second;
        m_annots.erase(found);
    }
    TakeFromOtherPages(elsewhere, taken);
    if (PdfAnnotDocument* document = m_page->GetDocument())
        document->NoteCommentsTakenOff();
    if (entries)
        *entries = std::move(taken);
    return true;
}

uint32_t PdfPageAnnotManager::DeleteAllCommentAnnots()
{
    FzPage* page = m_page ? m_page->GetFzPage() : nullptr;
    if (!page)
        return 0;
    std::unordered_set<int> numbers;
    std::unordered_set<int> comments;
    bool blocks = false;
    for (const auto& entry : m_annots) {
        if (IsDeletableComment(*entry.second)) {
            comments.insert(entry.first);
            blocks = blocks || entry.second->GetTextBlock();
        }
    }
    if (comments.empty())
        return 0;
    numbers = RepliesAndPopupsOf(comments);
    numbers.insert(comments.begin(), comments.end());
    // A comment's popups go with it: the one it names and any naming it as parent.
    for (const auto& entry : m_annots) {
        const PdfAnnot& annot = *entry.second;
        if (comments.count(entry.first)) {
            if (const PdfAnnot* popup = HeldPopupOf(annot))
                numbers.insert(popup->GetObjectNumber());
        } else if (annot.GetType() == PdfAnnot::kPopup) {
            // A popup without a parent (writers that rewrite annotations drop the links) is
            // one of the comments' too: with all of them gone it belongs to nothing.
            const FzObject parent = annot.GetDictionary().DictGet("Parent");
            if (!parent.IsDict() || comments.count(parent.GetObjectNumber()))
                numbers.insert(entry.first);
        }
    }
    // Replies on other pages go too, each page getting a new array as this one does; those
    // that lead back here join the rest.
    std::map<int, std::unordered_set<int>> elsewhere;
    if (!FindRepliesInDocument(numbers, elsewhere))
        return 0;
    // Dictionaries held in Annots itself go by address: undo sets the old array again, which
    // holds them as they were.
    std::unordered_set<const void*> direct;
    for (const int number : numbers) {
        const PdfAnnot* annot = number >= kDirectIdBase ? FindAnnot(number) : nullptr;
        if (annot && !annot->GetDictionary().IsIndirect())
            direct.insert(annot->GetDictionary().GetObject());
    }
    // One pass over Annots; the caller keeps both values of the key for undo.
    FzObject previous, current;
    if (page->RemoveAnnotRefs(numbers, previous, current, direct) == 0)
        return 0;
    PdfAnnotDocument* document = m_page->GetDocument();
    for (const auto& other : elsewhere) {
        const int index = document ? document->GetPageIndexById(other.first) : -1;
        FzPage* fzPage = index >= 0 ? document->GetFzDocument()->GetPage(index) : nullptr;
        FzObject was, now;
        if (fzPage && fzPage->RemoveAnnotRefs(other.second, was, now) > 0) {
            if (PdfAnnotPage* loaded = document->GetLoadedAnnotPageById(other.first))
                loaded->GetAnnotManager()->RebuildAnnotElements();
        }
    }
    for (const auto& entry : m_deletedAnnots)
        blocks = blocks || entry.second->GetTextBlock();
    // Steps of a free text's editing point at its block, which goes with the annotation.
    if (blocks && m_page->GetDocument()) {
        if (PdfUndoRedoManager* undo = m_page->GetDocument()->GetUndoRedoManager())
            undo->DropCommandsHolding(m_page);
    }
    uint32_t count = 0;
    for (auto it = m_annots.begin(); it != m_annots.end();) {
        if (numbers.count(it->first) == 0) {
            ++it;
            continue;
        }
        if (comments.count(it->first))
            ++count;
        delete it->second;
        it = m_annots.erase(it);
    }
    for (auto& entry : m_deletedAnnots)
        delete entry.second;
    m_deletedAnnots.clear();
    if (PdfAnnotDocument* document = m_page->GetDocument())
        document->NoteCommentsTakenOff();
    return count;
}

PdfRect PdfPageAnnotManager::RefreshCommentAppearance(int objectNumber)
{
    InvalidateElementBoxes();
    PdfAnnot* annot = FindAnnot(objectNumber);
    if (!annot || !IsDeletableComment(*annot) || !m_page || !(annot = FindAnnotToEdit(objectNumber)))
        return PdfRect();
    if (annot->GetType() == PdfAnnot::kFreeText)
        m_freeText->UpdateFreeTextFromBlock(*annot);
    else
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

namespace {

// The reply's record, in the thread of root (none: no comment named).
PdfPageComment::ReplyData ReplyDataIn(const PdfAnnot& reply, const PdfAnnot* root)
{
    PdfPageComment::ReplyData data;
    data.objectNumber = reply.GetObjectNumber();
    data.generation = reply.GetDictionary().GetGeneration();
    data.inReplyTo = reply.GetInReplyTo();
    if (root) {
        data.commentObjectNumber = root->GetObjectNumber();
        data.commentGeneration = root->GetDictionary().GetGeneration();
    }
    data.creationDate = reply.GetCreationDate();
    data.modDate = reply.GetModDate();
    data.contents = reply.GetContents().ToUtf8();
    data.author = reply.GetTitle().ToUtf8();
    data.uniqueName = reply.GetUniqueName().ToUtf8();
    data.stateModel = reply.GetStateModel();
    data.state = reply.GetState();
    return data;
}

} // namespace

PdfPageComment::ReplyData PdfPageAnnotManager::ReplyDataOf(const PdfAnnot& reply, int rootOf) const
{
    return ReplyDataIn(reply, FindThreadRoot(rootOf));
}

PdfPageComment::ReplyData PdfPageAnnotManager::GetReplyData(int replyId) const
{
    const PdfAnnot* annot = FindAnnot(replyId);
    if (!annot || !IsReply(*annot))
        return {};
    return ReplyDataOf(*annot, replyId);
}

void PdfPageAnnotManager::NoteFiled(const PdfAnnot* annot)
{
    if (!m_repliesValid || !annot)
        return;
    const int32_t target = static_cast<int32_t>(static_cast<uint32_t>(annot->GetInReplyTo()));
    if (target > 0)
        m_repliesTo[target].insert(annot->GetObjectNumber());
}

const std::set<int32_t>* PdfPageAnnotManager::RepliesTo(int32_t objectNumber) const
{
    if (!m_repliesValid) {
        m_repliesTo.clear();
        for (const auto& entry : m_annots) {
            const int32_t target = static_cast<int32_t>(static_cast<uint32_t>(entry.second->GetInReplyTo()));
            if (target > 0)
                m_repliesTo[target].insert(entry.first);
        }
        m_repliesIndexed += m_annots.size();
        m_repliesValid = true;
    }
    const auto it = m_repliesTo.find(objectNumber);
    return it == m_repliesTo.end() ? nullptr : &it->second;
}

std::vector<PdfPageComment::ReplyData> PdfPageAnnotManager::GetTextReplies(int commentId) const
{
    std::vector<PdfPageComment::ReplyData> replies;
    if (const std::set<int32_t>* numbers = RepliesTo(commentId)) {
        // Every reply to the comment is in the comment's thread.
        const PdfAnnot* root = FindThreadRoot(commentId);
        for (int32_t number : *numbers) {
            // The index may name one that was taken off or changed since.
            const PdfAnnot* annot = FindAnnot(number);
            if (annot && IsTextReply(*annot) && static_cast<int>(static_cast<uint32_t>(annot->GetInReplyTo())) == commentId)
                replies.push_back(ReplyDataIn(*annot, root));
        }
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
    // Depth first, each level in number order; a stack of our own, as a hostile file may chain
    // replies far deeper than the call stack goes.
    struct Level {
        int parent;
        std::vector<int32_t> children;
        size_t next;
    };
    auto childrenOf = [&](int parent) {
        std::vector<int32_t> children;
        if (const std::set<int32_t>* numbers = RepliesTo(parent)) {
            for (int32_t number : *numbers) {
                const PdfAnnot* annot = FindAnnot(number);
                if (annot && IsStateReply(*annot) && static_cast<int>(static_cast<uint32_t>(annot->GetInReplyTo())) == parent)
                    children.push_back(number);
            }
        }
        return children;
    };
    // Every reply below the number is in its thread.
    const PdfAnnot* root = FindThreadRoot(objectNumber);
    std::vector<Level> stack;
    stack.push_back(Level{objectNumber, childrenOf(objectNumber), 0});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.children.size()) {
            stack.pop_back();
            continue;
        }
        const int32_t number = level.children[level.next++];
        if (!seen.insert(number).second)
            continue;
        out.push_back(ReplyDataIn(*FindAnnot(number), root));
        stack.push_back(Level{number, childrenOf(number), 0});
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
    const FzObject ref = CreateAnnotDict(PdfAnnot::kText, 0, PdfRect());
    if (ref.IsEmpty())
        return nullptr;
    std::unique_ptr<PdfAnnot> reply(NewPdfAnnot(m_page, ref));
    // A state reply is hidden: its state shows in the comment's list. A model of neither kind
    // writes no state, so the reply stays a visible text reply.
    if (StateModelToName(data.stateModel))
        reply->SetFlags(30);
    const int commentNumber = comment.GetObjectNumber();
    const int commentGeneration = comment.GetDictionary().GetGeneration();
    reply->SetInReplyTo(ObjectIdOf(comment.GetDictionary()));
    reply->SetReplyType(0);
    // Readers refuse an annotation without Rect; a reply draws nothing, so a point at the
    // comment's upper-left corner, as other producers write it.
    PdfRect parent = comment.GetRect();
    parent.Normalize();
    if (!parent.IsBounded())
        parent = PdfRect();
    reply->SetRect(PdfRect{parent.x0, parent.y1, parent.x0, parent.y1});
    reply->SetContents(PdfString(data.contents));
    reply->SetTitle(PdfString(data.author));
    reply->SetUniqueName(PdfString(std::vector<char>(data.uniqueName.begin(), data.uniqueName.end())));
    // A model of neither kind writes neither key.
    reply->SetStateModel(data.stateModel);
    reply->SetState(data.state);
    data.objectNumber = ref.GetObjectNumber();
    data.generation = ref.GetGeneration();
    data.inReplyTo = static_cast<uint64_t>(static_cast<uint32_t>(commentNumber)) |
                     (static_cast<uint64_t>(static_cast<uint32_t>(commentGeneration)) << 32);
    if (const PdfAnnot* root = FindThreadRoot(commentNumber)) {
        data.commentObjectNumber = root->GetObjectNumber();
        data.commentGeneration = root->GetDictionary().GetGeneration();
    }
    return reply.release();
}

bool PdfPageAnnotManager::AddReply(int commentId, PdfPageComment::ReplyData& data, const PdfAnnotsEntries* entries)
{
    if (!m_page || !m_page->GetFzPage())
        return false;
    PdfAnnot* annot = nullptr;
    if (data.objectNumber <= 0) {
        // The reply names the comment by reference.
        const PdfAnnot* comment = FindAnnotToEdit(commentId);
        if (!comment)
            return false;
        annot = CreateReplyAnnot(*comment, data);
    } else {
        // Redo of an undone reply: the same object goes back, when it still is a reply.
        const FzObject ref = FzObject::NewIndirect(m_page->GetDictionary().GetDocument(), data.objectNumber,
                                                   data.generation);
        if (!ref.IsDict())
            return false;
        if (FindAnnot(data.objectNumber))
            return false;
        std::unique_ptr<PdfAnnot> loaded(TakeDeletedAnnot(data.objectNumber));
        if (!loaded)
            loaded.reset(new PdfAnnot(m_page, ref));
        if (!IsReply(*loaded))
            return false;
        if (entries && !entries->empty()) {
            ListAgain(loaded.release(), *entries);
            return true;
        }
        annot = loaded.release();
    }
    if (!annot)
        return false;
    return StoreAndList(annot);
}

bool PdfPageAnnotManager::UpdateTextReply(const PdfPageComment::ReplyData& data)
{
    PdfAnnot* annot = FindAnnot(data.objectNumber);
    if (!annot || !IsTextReply(*annot) || !(annot = FindAnnotToEdit(data.objectNumber)))
        return false;
    PdfCommentWriter::NormaliseReviewState(*annot);
    annot->SetContents(PdfString(data.contents));
    annot->SetModDate(PdfDate::Now().GetText());
    annot->SetTitle(PdfString(data.author));
    return true;
}

bool PdfPageAnnotManager::DeleteReply(int replyId, PdfAnnotsEntries* entries)
{
    PdfAnnot* annot = FindAnnot(replyId);
    if (!annot || !IsReply(*annot) || !m_page || !m_page->GetFzPage() || !(annot = FindAnnotToEdit(replyId)))
        return false;
    replyId = annot->GetObjectNumber();
    // Replies to it would name a reply that is gone.
    std::unordered_set<int> going = RepliesAndPopupsOf({replyId});
    going.insert(replyId);
    if (const PdfAnnot* held = HeldPopupOf(*annot))
        going.insert(held->GetObjectNumber());
    if (!MakeIndirect(going))
        return false;
    for (const auto& entry : m_annots) {
        if (entry.second->GetType() == PdfAnnot::kPopup &&
            entry.second->GetDictionary().DictGet("Parent").GetObjectNumber() == replyId)
            going.insert(entry.first);
    }
    std::map<int, std::unordered_set<int>> elsewhere;
    if (!FindRepliesInDocument(going, elsewhere))
        return false;
    FzObject annots = OwnAnnots();
    if (!annots.IsArray() && m_page->GetDictionary().DictGet("Annots").IsArray())
        return false;
    PdfAnnotsEntries taken;
    for (int i = 0; i < annots.ArrayLength();) {
        const FzObject entry = annots.ArrayGet(i);
        const int number = entry.GetObjectNumber();
        if (number <= 0 || !going.count(number)) {
            ++i;
            continue;
        }
        taken.push_back({i, number, entry.GetGeneration()});
        annots.ArrayDelete(i);
    }
    for (const int number : going) {
        const auto found = m_annots.find(number);
        if (found == m_annots.end())
            continue;
        PdfAnnot*& slot = m_deletedAnnots[number];
        if (slot != found->second)
            delete slot;
        slot = found->second;
        m_annots.erase(found);
    }
    TakeFromOtherPages(elsewhere, taken);
    if (PdfAnnotDocument* document = m_page->GetDocument())
        document->NoteCommentsTakenOff();
    if (entries)
        *entries = std::move(taken);
    return true;
}

} // namespace folvane

// ---------------------------------------------------------------------------------------------
// Links and fields

namespace folvane {

namespace {

int NumberOfId(uint64_t id)
{
    return static_cast<int>(static_cast<uint32_t>(id & 0xffffffffu));
}

int GenerationOfId(uint64_t id)
{
    return static_cast<int>(static_cast<uint32_t>(id >> 32));
}

} // namespace

PdfAnnot* PdfPageAnnotManager::LoadForPutBack(uint64_t id, int annotType)
{
    const int number = ObjectNumberOf(NumberOfId(id));
    // Already on the page: listing it twice would show and save it twice.
    if (!m_page || number <= 0 || FindAnnot(number))
        return nullptr;
    const FzObject ref = FzObject::NewIndirect(m_page->GetDictionary().GetDocument(), number, GenerationOfId(id));
    const FzObject subtype = ref.DictGet("Subtype");
    const char* wanted = AnnotTypeToName(annotType);
    if (!ref.IsDict() || !wanted || !subtype.IsName() || subtype.ToName() != wanted)
        return nullptr;
    LoadAnnot(ref);
    return FindAnnot(number);
}

void PdfPageAnnotManager::Unfile(PdfAnnot* annot, bool deleteObject)
{
    const int number = annot->GetObjectNumber();
    const FzLibDoc doc = annot->GetDictionary().GetDocument();
    m_annots.erase(number);
    delete annot;
    if (deleteObject)
        FzObject::DeleteObject(doc, number);
}

bool PdfPageAnnotManager::ListOnPage(PdfAnnot* annot, bool created)
{
    AppendToPageAnnots(annot->GetDictionary());
    // A shared Annots that could not be made the page's own gets no entry.
    if (m_page->GetDictionary().DictGet("Annots").ArrayContainsObjectNumber(annot->GetDictionary()))
        return true;
    Unfile(annot, created);
    return false;
}

bool PdfPageAnnotManager::RemoveOfType(int objectNumber, int annotType)
{
    PdfAnnot* annot = FindAnnot(objectNumber);
    // Undo puts back the same object.
    if (!annot || annot->GetType() != annotType || !m_page || !(annot = FindAnnotToEdit(objectNumber)))
        return false;
    objectNumber = annot->GetObjectNumber();
    RemoveFromPageAnnots(annot->GetDictionary());
    if (m_page->GetDictionary().DictGet("Annots").ArrayContainsObjectNumber(annot->GetDictionary()))
        return false;
    m_annots.erase(objectNumber);
    delete annot;
    InvalidateElementBoxes();
    return true;
}

uint32_t PdfPageAnnotManager::DeleteAllLinks()
{
    std::vector<int> numbers;
    for (const auto& entry : m_annots) {
        if (entry.second->GetType() == PdfAnnot::kLink)
            numbers.push_back(entry.first);
    }
    InvalidateElementBoxes();
    uint32_t count = 0;
    for (int number : numbers)
        count += RemoveOfType(number, PdfAnnot::kLink) ? 1 : 0;
    // The list is made again from what stayed: a link the manager kept keeps its element.
    std::vector<PdfPageLink*> links = CreateLinkElements();
    m_links.swap(links);
    m_linkIndex.Reset();
    DeleteAll(links);
    return count;
}

uint32_t PdfPageAnnotManager::DeleteAllFields(std::vector<int>* removed)
{
    std::vector<int> numbers;
    for (const auto& entry : m_annots) {
        if (entry.second->GetType() == PdfAnnot::kWidget)
            numbers.push_back(entry.first);
    }
    InvalidateElementBoxes();
    std::vector<int> gone;
    uint32_t count = 0;
    for (int number : numbers) {
        if (!RemoveOfType(number, PdfAnnot::kWidget))
            continue;
        ++count;
        gone.push_back(number);
    }
    // The elements point at registry fields: they go before the fields do.
    m_fieldIndex.Reset();
    DeleteAll(m_fields);
    PdfAnnotDocument* document = m_page ? m_page->GetDocument() : nullptr;
    if (PdfFieldManager* fields = document ? document->GetFieldManager() : nullptr) {
        for (int number : gone)
            fields->RemoveField(number);
    }
    m_fields = CreateFieldElements();
    m_fieldIndex.Reset();
    if (removed)
        removed->insert(removed->end(), gone.begin(), gone.end());
    return count;
}

// The element lists.

void PdfPageAnnotManager::RebuildAnnotElements()
{
    InvalidateElementBoxes();
    LoadAnnots();
    std::vector<PdfPageComment*> comments = CreateCommentElements();
    m_comments.swap(comments);
    m_commentIndex.Reset();
    DeleteAll(comments);
    std::vector<PdfPageLink*> links = CreateLinkElements();
    m_links.swap(links);
    m_linkIndex.Reset();
    DeleteAll(links);
    std::vector<PdfPageField*> fields = CreateFieldElements();
    m_fields.swap(fields);
    m_fieldIndex.Reset();
    DeleteAll(fields);
    m_annotElementsBuilt = true;
}

const std::vector<PdfPageAnnotManager::ElementBox>& PdfPageAnnotManager::GetCommentBoxes() const
{
    BuildElementBoxes();
    return m_commentBoxes;
}

const std::vector<PdfPageAnnotManager::ElementBox>& PdfPageAnnotManager::GetLinkBoxes() const
{
    BuildElementBoxes();
    return m_linkBoxes;
}

void PdfPageAnnotManager::BuildElementBoxes() const
{
    // A new crop box or rotation moves every box in rotated space.
    const PdfMatrix matrix = m_page ? m_page->GetRotatedMatrix() : PdfMatrix();
    const bool sameMatrix = matrix.a == m_boxesMatrix.a && matrix.b == m_boxesMatrix.b && matrix.c == m_boxesMatrix.c &&
                            matrix.d == m_boxesMatrix.d && matrix.e == m_boxesMatrix.e && matrix.f == m_boxesMatrix.f;
    if (m_boxesValid && sameMatrix)
        return;
    m_commentBoxes.clear();
    m_commentBoxes.reserve(m_comments.size());
    for (const PdfPageComment* comment : m_comments) {
        ElementBox box;
        box.rect = comment->GetBBox();
        box.id = static_cast<uint32_t>(comment->GetObjectNumber()) |
                 (static_cast<uint64_t>(static_cast<uint32_t>(comment->GetGeneration())) << 32);
        box.redaction = comment->GetSubtype() == PdfPageComment::kRedact;
        m_commentBoxes.push_back(box);
    }
    m_linkBoxes.clear();
    m_linkBoxes.reserve(m_links.size());
    for (const PdfPageLink* link : m_links) {
        ElementBox box;
        box.rect = link->GetBBox();
        box.id = static_cast<uint32_t>(link->GetObjectNumber()) |
                 (static_cast<uint64_t>(static_cast<uint32_t>(link->GetGeneration())) << 32);
        m_linkBoxes.push_back(box);
    }
    m_boxesMatrix = matrix;
    m_boxesValid = true;
    ++m_boxBuilds;
}

int PdfPageAnnotManager::GetCommentCount() const
{
    return static_cast<int>(m_comments.size());
}

std::vector<PdfPageComment::Data> PdfPageAnnotManager::GetCommentRecords(int subtype) const
{
    std::vector<PdfPageComment::Data> records;
    records.reserve(m_comments.size());
    for (const PdfPageComment* comment : m_comments) {
        if (subtype == 0 || comment->GetSubtype() == subtype)
            records.push_back(comment->GetData());
    }
    return records;
}

std::vector<int> PdfPageAnnotManager::GetCommentTypeList() const
{
    std::vector<int> types;
    types.reserve(m_comments.size());
    for (const PdfPageComment* comment : m_comments)
        types.push_back(comment->GetSubtype());
    return types;
}

PdfPageComment::Data PdfPageAnnotManager::GetCommentRecordById(int commentId) const
{
    const PdfPageComment* comment = m_commentIndex.Find(commentId);
    return comment ? comment->GetData() : PdfPageComment::Data();
}

PdfPageComment::Data PdfPageAnnotManager::GetCommentRecordByIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_comments.size()))
        return PdfPageComment::Data();
    return m_comments[static_cast<size_t>(index)]->GetData();
}

PdfPageComment::Data PdfPageAnnotManager::CommentRecordOf(int commentId) const
{
    PdfPageComment::Data record = GetCommentRecordById(commentId);
    if (record.id != 0)
        return record;
    // A page whose elements were never made still has its comments: the record comes from the
    // annotation, so that a step puts back what was there.
    PdfAnnot* annot = FindAnnot(commentId);
    const int32_t subtype = annot ? CommentSubtypeOf(*annot) : 0;
    if (subtype == 0)
        return record;
    std::unique_ptr<PdfPageComment> element(NewPdfPageComment(m_page, annot, subtype));
    return element ? element->GetData() : record;
}

std::vector<std::unique_ptr<PdfFileSpec>> PdfPageAnnotManager::GetAttachmentFileSpecs() const
{
    std::vector<std::unique_ptr<PdfFileSpec>> specs;
    const uint64_t pageId = m_page ? m_page->GetObjectId() : 0;
    for (const PdfPageComment* comment : m_comments) {
        const PdfAnnot* annot = comment->GetSubtype() == PdfPageComment::kFileAttachment ? comment->GetAnnot() : nullptr;
        const PdfFileSpec* held = annot ? annot->GetFileSpec() : nullptr;
        if (!held || held->object.IsEmpty())
            continue;
        std::unique_ptr<PdfFileSpec> spec(PdfFileSpec::ReadFromObject(held->object));
        if (!spec)
            continue;
        spec->name = LastPathComponent(spec->uf.ToUtf8().empty() ? spec->f : spec->uf);
        spec->annotObjectNumber = comment->GetObjectNumber();
        spec->annotGeneration = comment->GetGeneration();
        spec->pageObjectNumber = static_cast<int32_t>(pageId & 0xffffffffu);
        spec->pageGeneration = static_cast<int32_t>(pageId >> 32);
        specs.push_back(std::move(spec));
    }
    return specs;
}

int PdfPageAnnotManager::GetLinkCount() const
{
    return static_cast<int>(m_links.size());
}

std::vector<PdfPageLink::Data> PdfPageAnnotManager::GetLinkRecords() const
{
    std::vector<PdfPageLink::Data> records;
    records.reserve(m_links.size());
    for (const PdfPageLink* link : m_links)
        records.push_back(link->GetData());
    return records;
}

PdfPageLink::Data PdfPageAnnotManager::GetLinkRecordById(int linkId) const
{
    const PdfPageLink* link = m_linkIndex.Find(linkId);
    return link ? link->GetData() : PdfPageLink::Data();
}

PdfPageLink::Data PdfPageAnnotManager::GetLinkRecordByIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_links.size()))
        return PdfPageLink::Data();
    return m_links[static_cast<size_t>(index)]->GetData();
}

int PdfPageAnnotManager::GetFieldCount() const
{
    return static_cast<int>(m_fields.size());
}

std::vector<PdfPageField::Data> PdfPageAnnotManager::GetFieldRecords() const
{
    std::vector<PdfPageField::Data> records;
    records.reserve(m_fields.size());
    for (const PdfPageField* field : m_fields)
        records.push_back(field->GetData());
    return records;
}

PdfPageField::Data PdfPageAnnotManager::GetFieldRecordById(int fieldId) const
{
    const PdfPageField* field = m_fieldIndex.Find(fieldId);
    return field ? field->GetData() : PdfPageField::Data();
}

PdfPageComment* PdfPageAnnotManager::InsertComment(PdfPageComment::Data& data, const PdfAnnotsEntries* entries, bool list)
{
    InvalidateElementBoxes();
    PdfPageComment* made = AddCommentAnnot(data, entries);
    if (!made)
        return nullptr;
    // Members of its group came back with it: their elements too.
    const int number = static_cast<int>(static_cast<uint32_t>(data.id & 0xffffffffu));
    std::unordered_set<int> others;
    if (entries) {
        for (const PdfAnnotsEntry& entry : *entries) {
            if (entry.objectNumber != number && !m_commentIndex.Find(entry.objectNumber))
                others.insert(entry.objectNumber);
        }
    }
    if (!others.empty()) {
        for (PdfPageComment* comment : CreateCommentElements()) {
            if (others.count(comment->GetObjectNumber()))
                AppendCommentElement(comment);
            else
                delete comment;
        }
    }
    if (list)
        AppendCommentElement(made);
    return made;
}

bool PdfPageAnnotManager::RemoveComment(int objectNumber, PdfAnnotsEntries* entries)
{
    InvalidateElementBoxes();
    PdfAnnotsEntries taken;
    if (!DeleteCommentAnnot(objectNumber, &taken))
        return false;
    // The comment (its id may differ from the number its entry had), and members of its group
    // that went with it.
    RemoveCommentElements(objectNumber);
    for (const PdfAnnotsEntry& entry : taken) {
        if (entry.objectNumber == objectNumber || m_commentIndex.Find(entry.objectNumber))
            RemoveCommentElements(entry.objectNumber);
    }
    if (entries)
        *entries = std::move(taken);
    return true;
}

uint32_t PdfPageAnnotManager::DeleteAllComments()
{
    InvalidateElementBoxes();
    // The list is made again from what stayed: a comment the manager kept keeps its element.
    const uint32_t count = DeleteAllCommentAnnots();
    std::vector<PdfPageComment*> comments = CreateCommentElements();
    m_comments.swap(comments);
    m_commentIndex.Reset();
    DeleteAll(comments);
    return count;
}

void PdfPageAnnotManager::AppendCommentElement(PdfPageComment* element)
{
    InvalidateElementBoxes();
    if (element) {
        m_comments.push_back(element);
        m_commentIndex.Added(element);
    }
}

void PdfPageAnnotManager::RemoveCommentElements(int objectNumber)
{
    InvalidateElementBoxes();
    auto kept = std::stable_partition(m_comments.begin(), m_comments.end(), [&](const PdfPageComment* c) {
        return c->GetObjectNumber() != objectNumber;
    });
    for (auto it = kept; it != m_comments.end(); ++it) {
        m_commentIndex.Removed(*it);
        delete *it;
    }
    m_comments.erase(kept, m_comments.end());
}

PdfPageLink* PdfPageAnnotManager::InsertLink(PdfPageLink::Data& data)
{
    PdfPageLink* link = m_linkEditor->AddLinkAnnot(data);
    if (!link)
        return nullptr;
    InvalidateElementBoxes();
    m_links.push_back(link);
    m_linkIndex.Added(link);
    return link;
}

bool PdfPageAnnotManager::RemoveLink(int objectNumber)
{
    InvalidateElementBoxes();
    if (!RemoveOfType(objectNumber, PdfAnnot::kLink))
        return false;
    while (PdfPageLink* link = m_linkIndex.Find(objectNumber)) {
        m_linkIndex.Removed(link);
        const auto it = std::find(m_links.begin(), m_links.end(), link);
        if (it != m_links.end())
            m_links.erase(it);
        delete link;
    }
    return true;
}

PdfPageField* PdfPageAnnotManager::InsertField(PdfPageField::Data& data)
{
    PdfPageField* field = m_fieldEditor->AddFieldAnnot(data);
    if (!field)
        return nullptr;
    InvalidateElementBoxes();
    m_fields.push_back(field);
    m_fieldIndex.Added(field);
    return field;
}

bool PdfPageAnnotManager::RemoveField(int objectNumber)
{
    // Elements and registry change only for a widget taken off the page.
    if (!RemoveOfType(objectNumber, PdfAnnot::kWidget))
        return false;
    // The elements point at registry fields: they go before the field does (the registry has
    // the other pages that hold one drop theirs).
    DropFieldElements(objectNumber);
    // Out of the form too, or other readers would still list the field.
    PdfAnnotDocument* document = m_page ? m_page->GetDocument() : nullptr;
    if (PdfFieldManager* fields = document ? document->GetFieldManager() : nullptr)
        fields->RemoveField(objectNumber);
    return true;
}

void PdfPageAnnotManager::DropFieldElements(int widgetNumber)
{
    InvalidateElementBoxes();
    while (PdfPageField* field = m_fieldIndex.Find(widgetNumber)) {
        m_fieldIndex.Removed(field);
        const auto it = std::find(m_fields.begin(), m_fields.end(), field);
        if (it != m_fields.end())
            m_fields.erase(it);
        delete field;
    }
}

// Changes as undo steps.

void PdfPageAnnotManager::PushUndoCommand(PdfUndoRedoCmd* command)
{
    if (!command)
        return;
    PdfAnnotDocument* document = m_page ? m_page->GetDocument() : nullptr;
    PdfUndoRedoManager* undo = document ? document->GetUndoRedoManager() : nullptr;
    if (!undo) {
        delete command;
        return;
    }
    undo->Push(command);
}

bool PdfPageAnnotManager::AddComment(PdfPageComment::Data& data, bool undo)
{
    if (!InsertComment(data))
        return false;
    data.pageId = m_page->GetObjectId();
    if (undo) {
        auto* command = new PdfCommentUndoRedoCmd(m_page->GetDocument(), PdfCommentUndoRedoCmd::kAdd);
        command->pageId = data.pageId;
        command->comment = data;
        PushUndoCommand(command);
    }
    return true;
}

bool PdfPageAnnotManager::UpdateComment(const PdfPageComment::Data& data, bool undo)
{
    InvalidateElementBoxes();
    const int number = static_cast<int>(static_cast<uint32_t>(data.id & 0xffffffffu));
    const PdfPageComment::Data old = GetCommentRecordById(number);
    std::unique_ptr<PdfCompositeUndoRedoCmd> composite(new PdfCompositeUndoRedoCmd());
    PdfPageComment::Data written = data;
    if (!m_commentWriter->WriteComment(written, composite.get()))
        return false;
    if (undo) {
        auto* command = new PdfCommentUndoRedoCmd(m_page->GetDocument(), PdfCommentUndoRedoCmd::kUpdate);
        command->pageId = m_page->GetObjectId();
        command->commentId = data.id;
        command->comment = data;
        command->comment.pageId = command->pageId;
        command->oldComment = old;
        command->oldComment.pageId = command->pageId;
        composite->Append(command);
        PushUndoCommand(composite.release());
    }
    return true;
}

bool PdfPageAnnotManager::DeleteComment(int commentId, bool undo)
{
    const PdfPageComment::Data old = CommentRecordOf(commentId);
    PdfAnnotsEntries taken;
    if (!RemoveComment(commentId, &taken))
        return false;
    // A kind that makes no element has no record to put back (as for links and fields).
    if (undo && old.id != 0) {
        auto* command = new PdfCommentUndoRedoCmd(m_page->GetDocument(), PdfCommentUndoRedoCmd::kDelete);
        command->pageId = m_page->GetObjectId();
        command->comment = old;
        command->entries = std::move(taken);
        PushUndoCommand(command);
    }
    return true;
}

bool PdfPageAnnotManager::AddCommentTextReply(int commentId, PdfPageComment::ReplyData& data)
{
    if (!AddReply(commentId, data))
        return false;
    auto* command = new PdfCommentUndoRedoCmd(m_page->GetDocument(), PdfCommentUndoRedoCmd::kAddReply);
    command->pageId = m_page->GetObjectId();
    command->reply = data;
    PushUndoCommand(command);
    return true;
}

bool PdfPageAnnotManager::UpdateCommentTextReply(const PdfPageComment::ReplyData& data)
{
    const PdfPageComment::ReplyData old = GetReplyData(data.objectNumber);
    if (!UpdateTextReply(data))
        return false;
    auto* command = new PdfCommentUndoRedoCmd(m_page->GetDocument(), PdfCommentUndoRedoCmd::kUpdateReply);
    command->pageId = m_page->GetObjectId();
    command->reply = data;
    command->oldReply = old;
    PushUndoCommand(command);
    return true;
}

bool PdfPageAnnotManager::DeleteCommentTextReply(int replyId)
{
    const PdfPageComment::ReplyData old = GetReplyData(replyId);
    PdfAnnotsEntries taken;
    if (!DeleteReply(replyId, &taken))
        return false;
    auto* command = new PdfCommentUndoRedoCmd(m_page->GetDocument(), PdfCommentUndoRedoCmd::kDeleteReply);
    command->pageId = m_page->GetObjectId();
    command->reply = old;
    command->entries = std::move(taken);
    PushUndoCommand(command);
    return true;
}

bool PdfPageAnnotManager::AddCommentStateReply(int commentId, PdfPageComment::ReplyData& data)
{
    return AddCommentTextReply(commentId, data);
}

bool PdfPageAnnotManager::DeleteCommentStateReply(int replyId)
{
    return DeleteCommentTextReply(replyId);
}

} // namespace folvane
