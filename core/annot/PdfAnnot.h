#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "annot/PdfBorderStyle.h"
#include "annot/PdfCommentImage.h"
#include "annot/PdfMeasureInfo.h"
#include "content/PdfFormOwner.h"
#include "text/PdfRichText.h"
#include "fz/FzObject.h"
#include "types/PdfDate.h"
#include "types/PdfColor.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"
#include "types/PdfString.h"

namespace folvane {

class PdfAction;
class PdfDestination;
class PdfFileSpec;
class PdfForm;
class PdfAnnotPage;
class PdfTextBlock;

// The engine's object for one annotation dictionary of a page: typed access to its keys, its
// appearance forms (one cached per mode), its default appearance and the records the page's
// annotation manager attaches to it.
class PdfAnnot : public PdfFormOwner {
public:
    // By Subtype; 0 for a missing Subtype, one that is not a name, or any other name.
    enum Type {
        kUnknown = 0, kCaret = 1, kCircle = 2, kFileAttachment = 3, kFreeText = 4, kHighlight = 5,
        kInk = 6, kLine = 7, kLink = 8, kMovie = 9, kPolygon = 10, kPolyLine = 11, kPopup = 12,
        kPrinterMark = 13, kProjection = 14, kRedact = 15, kRichMedia = 16, kScreen = 17,
        kSound = 18, kSquare = 19, kSquiggly = 20, kStamp = 21, kStrikeOut = 22, kText = 23,
        k3D = 24, kTrapNet = 25, kUnderline = 26, kWatermark = 27, kWidget = 28,
    };
    // Appearance modes and their keys under AP: "N", "R", "D".
    enum APMode { kNormal = 0, kRollover = 1, kDown = 2 };

    PdfAnnot(PdfAnnotPage* page, const FzObject& dict);
    PdfAnnot(const PdfAnnot&) = delete;
    PdfAnnot& operator=(const PdfAnnot&) = delete;
    ~PdfAnnot() override;

    const FzObject& GetDictionary() const { return m_dict; }
    Type GetType() const { return m_type; }
    PdfAnnotPage* GetPage() const { return m_page; }
    // The dictionary's object number; for a dictionary held in Annots itself the id the page
    // gave it (above every object number, so the two never meet).
    int GetObjectNumber() const { return m_id > 0 && !m_dict.IsIndirect() ? m_id : m_dict.GetObjectNumber(); }
    // The number records and elements name it by: the page's id for one that was held in
    // Annots itself (kept after it became an object of its own), else its object number.
    int GetId() const { return m_id > 0 ? m_id : m_dict.GetObjectNumber(); }
    int GetIdGeneration() const { return m_id > 0 ? 0 : m_dict.GetGeneration(); }
    void SetId(int id) { m_id = id; }
    // The dictionary became an object of its own: the same annotation, held by reference.
    void Rebind(const FzObject& dict) { m_dict = dict; }
    // Rect in PDF space, normalised; all zero when missing.
    PdfRect GetRect() const;

    // The form of the current mode, owned by the annotation: read from AP (through AS for a
    // dictionary of states) and parsed on first use, then cached, a missing one as null. AP
    // changed in the dictionary directly is not seen until the entry is replaced or cleared.
    PdfForm* GetAppearanceForm() const;
    // A new form XObject entered under the mode's key of AP (AP made when missing), replacing
    // whatever stood there, also a dictionary of states; it becomes the mode's cache entry.
    // Null when it cannot be made: the entry is then null and AP is left as it was.
    PdfForm* CreateAppearanceForm(APMode mode, const PdfRect& bbox, const PdfMatrix& matrix);
    // The form of the current mode, made this annotation's own before it is changed: a stream
    // (or resources) the file gave it, which other annotations may draw too, is replaced in AP
    // by a copy first, once. Null when there is no form.
    PdfForm* OwnAppearanceForm();
    // Takes the form as the mode's cache entry (deleting the one held) and records this
    // annotation as its owner. The dictionary is not touched.
    void SetAppearanceForm(PdfForm* form, APMode mode = kNormal);
    // Deletes every cached form; the next GetAppearanceForm reads AP again.
    void ClearAppearanceForms();
    // Maps the appearance form's BBox, after its Matrix, onto Rect: form space reaches page
    // space through the form's Matrix and then this. Identity without an appearance form.
    PdfMatrix GetAppearanceMatrix() const override;
    // The same for a given appearance form, e.g. one from LoadAppearanceForm.
    PdfMatrix GetAppearanceMatrix(const PdfForm& form) const;
    // A new form of the current mode's appearance (AP entry, or its AS state), parsed and owned
    // by the caller; null when there is none. Nothing is cached.
    PdfForm* LoadAppearanceForm() const;
    FzObject GetAppearanceDict() const;
    // Stored as AP when it is a dictionary, else AP is removed.
    void SetAppearanceDict(const FzObject& ap);
    // The AS name; empty when absent.
    std::string GetAppearanceState() const;
    // An empty state removes AS.
    void SetAppearanceState(const std::string& state);
    // The stream of the current mode's appearance (AP entry, or its AS state); empty when none.
    FzObject GetAppearanceStream() const;
    // LoadAppearanceForm; when there is none, a widget other than a signed signature is drawn
    // in memory from its field (PdfWidgetAppearance). Nothing is written into the annotation:
    // the appearances other kinds lack are built for display by the page's PdfAppearanceCache.
    PdfForm* GetOrBuildAppearanceForm();
    // Regenerates the appearance with the document's builder, into the dictionary: only for an
    // annotation being created or edited. False when none was produced.
    bool RebuildAppearance();
    // Counts the changes of the annotation's appearance and its engine-side records; a display
    // appearance built for another count is out of date.
    uint32_t GetChangeCount() const { return m_changeCount; }
    void NoteChanged() { ++m_changeCount; }
    // A detached copy that display appearances are built on: it is no annotation of the page
    // and must not move the page's editing state.
    bool IsDisplayCopy() const { return m_displayCopy; }
    void SetDisplayCopy(bool copy) { m_displayCopy = copy; }

    // Typed access to the keys of the dictionary. A read of an absent or mistyped entry gives
    // the neutral value (0, false, empty); a write stores a new direct object, and a setter
    // whose annotation type does not take the key changes nothing. Names and strings are kept
    // apart as each key has them. Numbers that are not finite are written as 0. Nothing here
    // marks the page changed or records undo.
    void SetRect(const PdfRect& rect);

    // F; and its bits Hidden (2), Print (4), NoView (32).
    int GetFlags() const;
    void SetFlags(int flags);
    bool IsHidden() const { return (GetFlags() & 2) != 0; }
    bool IsPrintable() const { return (GetFlags() & 4) != 0; }
    bool IsViewable() const { return (GetFlags() & 32) == 0; }
    // IRT as an object id (number low, generation high 32 bits) when it is a reference, else 0.
    uint64_t GetInReplyTo() const;
    // A reference to the object id; 0 removes IRT.
    void SetInReplyTo(uint64_t id);
    // RT: 1 for "Group", else 0.
    int GetReplyType() const;
    // "Group" for 1, "R" for any other value.
    void SetReplyType(int type);

    // Rect less the four RD differences; Rect without exactly four.
    PdfRect GetInnerRect() const;
    // Grows Rect to hold the inner rectangle (PDF space) and writes RD as the distances of
    // its edges from Rect. An empty or unbounded inner rectangle changes nothing.
    void SetInnerRect(const PdfRect& inner);
    std::vector<float> GetRectDifferences() const;
    // Exactly four values; any other count changes nothing.
    void SetRectDifferences(const std::vector<float>& differences);
    // BS, else Border; BE.
    PdfBorderStyle GetBorderStyle() const;
    // BS with W, S and (dashed with a dash) D, replacing the old BS; BE only for a non-zero
    // effect. Not for Caret, Highlight, Squiggly, Stamp, StrikeOut, Text, Underline.
    void SetBorderStyle(const PdfBorderStyle& border);
    PdfColor GetColor() const;
    // An empty colour removes the key.
    void SetColor(const PdfColor& color);
    PdfColor GetInteriorColor() const;
    // Circle, FileAttachment, Line, Polygon, PolyLine, Redact, Square and Stamp only.
    void SetInteriorColor(const PdfColor& color);
    // CA; 1.0 when absent.
    float GetOpacity() const;
    void SetOpacity(float opacity);
    std::vector<int32_t> GetLineEndings() const;
    int32_t GetLineEndingStart() const;
    // The second LE entry when there are exactly two.
    int32_t GetLineEndingEnd() const;
    // One entry: a single name; any other count: an array of names.
    void SetLineEndings(const std::vector<int32_t>& endings);
    // Line and PolyLine keep two entries, a callout free text one; others change nothing.
    void SetLineEndingStart(int32_t ending);
    // Line and PolyLine only.
    void SetLineEndingEnd(int32_t ending);
    PdfDate GetCreationDate() const;
    PdfDate GetModDate() const;
    // The bytes of a date text as a string.
    void SetCreationDate(const std::string& text);
    void SetModDate(const std::string& text);
    PdfString GetContents() const;
    PdfString GetSubject() const;
    PdfString GetTitle() const;
    PdfString GetUniqueName() const;
    PdfString GetDefaultStyle() const;
    PdfString GetRichContents() const;
    // Strings; an empty value removes the key.
    void SetContents(const PdfString& value);
    void SetSubject(const PdfString& value);
    void SetTitle(const PdfString& value);
    void SetDefaultStyle(const PdfString& value);
    void SetRichContents(const PdfString& value);
    // Written also when empty.
    void SetUniqueName(const PdfString& value);
    // Popup as an object id, 0 when it is no reference.
    uint64_t GetPopup() const;
    // A reference to the object id; 0 removes Popup.
    void SetPopup(uint64_t id);
    std::string GetIconName() const;
    // FileAttachment, Sound, Stamp and Text only; an empty name removes the key.
    void SetIconName(const std::string& name);
    std::string GetIntent() const;
    // An empty intent changes nothing.
    void SetIntent(const std::string& intent);
    // H: 0 "I" (also any other name) .. 3 "P".
    int32_t GetHighlightMode() const;
    void SetHighlightMode(int32_t mode);
    bool GetOpen() const;
    void SetOpen(bool open);
    int GetQuadding() const;
    // FreeText and Redact only.
    void SetQuadding(int quadding);
    int GetRotate() const;
    // 0 removes the key.
    void SetRotate(int rotate);
    // StateModel: 1 "Marked", 2 "Review", else 0; read as a text string or a name.
    int32_t GetStateModel() const;
    // A text string "Marked" for 1, "Review" for 2; any other model writes nothing.
    void SetStateModel(int32_t model);
    // State under the current model: "Marked" 1 under Marked, the review states under Review;
    // 0 without a model or a State.
    int32_t GetState() const;
    // Under the current model only; without one nothing is written.
    void SetState(int32_t state);
    float GetLeaderLineLength() const;
    void SetLeaderLineLength(float length);
    float GetLeaderLineExtension() const;
    void SetLeaderLineExtension(float extension);
    bool GetCaption() const;
    void SetCaption(bool caption);
    // 1 for "Top", else 0.
    int32_t GetCaptionPosition() const;
    // "Top" for 1, "Inline" for any other value.
    void SetCaptionPosition(int32_t position);
    // Taken only from an array of exactly two numbers.
    void GetCaptionOffset(float* x, float* y) const;
    void SetCaptionOffset(float x, float y);
    PdfMeasureInfo GetMeasure() const;
    // Writes Measure from a completed copy of the record; only a Line, Polygon or PolyLine
    // whose IT is the matching dimension intent takes one. False when nothing was written.
    bool SetMeasure(const PdfMeasureInfo& info, const std::string& locale);
    std::vector<PdfPoint> GetQuadPoints() const;
    std::vector<PdfPoint> GetLinePoints() const;
    std::vector<PdfPoint> GetVertices() const;
    std::vector<PdfPoint> GetCalloutLine() const;
    // An empty list changes nothing.
    void SetQuadPoints(const std::vector<PdfPoint>& points);
    // Line only, exactly two points.
    void SetLinePoints(const std::vector<PdfPoint>& points);
    // Polygon and PolyLine only; an empty list changes nothing.
    void SetVertices(const std::vector<PdfPoint>& points);
    // A free text whose IT is "FreeTextCallout" only; written also when empty.
    void SetCalloutLine(const std::vector<PdfPoint>& points);
    // Strokes until the first element that is not an array.
    std::vector<std::vector<PdfPoint>> GetInkList() const;
    // Ink only; no strokes write an empty array.
    void SetInkList(const std::vector<std::vector<PdfPoint>>& strokes);
    FzObject GetAdditionalActions() const;
    // Stored when it is a dictionary, else the key is removed.
    void SetAdditionalActions(const FzObject& actions);
    // BBox of AP N when N is an indirect stream; all zero otherwise.
    PdfRect GetAppearanceBBox() const;
    // Into that same N object only; otherwise nothing.
    void SetAppearanceBBox(const PdfRect& bbox);
    // Object id of the "VYIMG" XObject of AP N's resources; 0 when none.
    uint64_t GetImageXObjectId() const;
    // A reference under "VYIMG" in the XObject dictionary of AP N's Resources (made when
    // missing); nothing for an id without a positive number or without N and its Resources.
    void SetImageXObjectId(uint64_t id);

    // Default appearance, parsed from DA by the annotation manager.
    const std::string& GetFontName() const { return m_fontName; }
    // Drops one leading "/"; an empty name changes nothing.
    void SetFontName(std::string name);
    float GetFontSize() const { return m_fontSize; }
    void SetFontSize(float size) { m_fontSize = size; }
    const PdfColor& GetTextColor() const { return m_textColor; }
    void SetTextColor(const PdfColor& color) { m_textColor = color; }
    // DA of a free text or redaction from the three values: the colour operator by component
    // count (g, rg, k; none for an empty colour), then the font name as a name token and the
    // size rounded: "1.000 0.000 0.000 rg /Helv 12 Tf". Other kinds are left alone.
    void WriteDefaultAppearance() const;

    // Records held for the annotation; each setter takes ownership and deletes the old one.
    PdfAction* GetAction() const { return m_action.get(); }
    void SetAction(PdfAction* action);
    PdfDestination* GetDestination() const { return m_destination.get(); }
    void SetDestination(PdfDestination* destination);
    PdfFileSpec* GetFileSpec() const { return m_fileSpec.get(); }
    void SetFileSpec(PdfFileSpec* fileSpec);
    // A from the held action, removing Dest; nothing without an action or when it writes no
    // object.
    void WriteAction() const;
    // FS from the held file specification; without one FS is removed.
    void WriteFileSpec() const;
    // Box of the measurement label, as the line appearance last placed it (PDF space).
    const PdfRect& GetCaptionRect() const { return m_captionRect; }
    void SetCaptionRect(const PdfRect& rect) { m_captionRect = rect; }

    // Mode whose appearance is used.
    APMode currentMode = kNormal;
    // The image of an image stamp, set from the comment record.
    PdfCommentImage commentImage;

private:
    FzObject m_dict;
    int m_id = 0;
    PdfAnnotPage* m_page = nullptr;
    Type m_type = kUnknown;
    // Indexed by APMode; a null entry of a mode that has been looked up records that it has
    // no form.
    mutable std::unique_ptr<PdfForm> m_forms[3];
    mutable bool m_formLooked[3] = {false, false, false};
    // The form of the mode is one this annotation made or copied for itself.
    bool m_ownForm[3] = {false, false, false};
    std::string m_fontName;
    float m_fontSize = 1.0f;
    PdfColor m_textColor;
    std::unique_ptr<PdfAction> m_action;
    std::unique_ptr<PdfDestination> m_destination;
    std::unique_ptr<PdfFileSpec> m_fileSpec;
    PdfRect m_captionRect;
    uint32_t m_changeCount = 0;
    bool m_displayCopy = false;

    // A widget whose field in the document's field list is a signature field.
    bool IsSignatureWidget() const;

public:
    // The editable text of a free text, owned; null until one is built.
    PdfTextBlock* GetTextBlock() const { return m_textBlock.get(); }
    void SetTextBlock(PdfTextBlock* block);

    // What a free text's block was first built from: the dictionary's own Contents, DS and RC
    // and the block's text right then. While the block holds that text, they are what is
    // written back, as they were.
    struct TextOrigin {
        bool recorded = false;
        FzObject contents, defaultStyle, richContents;
        PdfRichText text;
    };
    const TextOrigin& GetTextOrigin() const { return m_textOrigin; }
    void SetTextOrigin(const TextOrigin& origin) { m_textOrigin = origin; }
    // False while the block lacks some of the dictionary's text: it is shown, never edited or
    // written back.
    bool IsTextBlockFaithful() const { return m_textBlockFaithful; }
    void SetTextBlockFaithful(bool faithful) { m_textBlockFaithful = faithful; }

private:
    std::unique_ptr<PdfTextBlock> m_textBlock;
    TextOrigin m_textOrigin;
    bool m_textBlockFaithful = true;
};

// A new annotation over the dictionary, owned by the caller.
PdfAnnot* NewPdfAnnot(PdfAnnotPage* page, const FzObject& dict);

// Turns the rectangle about its centre by the angle (exact for multiples of 90) and puts the
// turned box's lower-left corner at the origin.
PdfMatrix RectRotationMatrix(int degrees, const PdfRect& rect);

// Subtype names, whole and case-sensitive; kUnknown for a null or other name.
PdfAnnot::Type AnnotTypeFromName(const std::string& name);
PdfAnnot::Type AnnotTypeFromName(const char* name);
// Null for kUnknown or a value outside the table.
const char* AnnotTypeToName(int type);

} // namespace folvane
