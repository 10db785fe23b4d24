#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "fz/FzContentLexer.h"
#include "fz/FzObject.h"
#include "content/PdfAllStates.h"
#include "content/PdfContentMarks.h"
#include "content/PdfParseFontCache.h"
#include "content/PdfTextObject.h"

namespace folvane {

class PdfPageObject;
class PdfPageObjectHolder;
class PdfParseStop;
class PdfTextObject;

// Which kinds of objects a parse creates.
enum PdfParseFlags : uint32_t {
    SkipForms = 1,
    SkipImages = 2,
    SkipPaths = 4,
    SkipShadings = 8,
    SkipText = 16,
    NoFormContent = 64,
};

// What one parse of a page, or of a form on its own, may build and read, shared with every
// form it parses inside it. Hostile content must not exhaust memory or time: past a limit the
// parse stops and fails, so that nothing is written back from what was read.
struct PdfParseBudget {
    // Saved states (q without Q) open at once in one content stream.
    static constexpr size_t kMaxStateDepth = 2048;
    // Marked-content sequences open at once in one content stream; each copies the chain of
    // the sequences around it.
    static constexpr size_t kMaxMarkDepth = 256;
    // Forms parsed inside forms.
    static constexpr int kMaxFormDepth = 64;
    // Page objects made, those of nested forms included (a form painted twice parses twice).
    static constexpr int64_t kMaxObjects = 1000000;
    // What a form object counts against kMaxObjects: with the holder it opens, it takes about
    // the memory of three path objects.
    static constexpr int64_t kFormObjectCost = 3;
    // Clip paths and text clips recorded, with the copies of those already in force that a new
    // clip makes when their record is shared (by an object or a saved state).
    static constexpr int64_t kMaxClipEntries = 1000000;
    // Decoded content read, a form's each time it is painted.
    static constexpr int64_t kMaxContentBytes = int64_t(256) << 20;

    int64_t objectsLeft = kMaxObjects;
    int64_t clipEntriesLeft = kMaxClipEntries;
    int64_t contentBytesLeft = kMaxContentBytes;
    int formDepth = 0;
    // Asked between operators whether the caller still wants the parse (not owned; null: the
    // parse runs to its end or a limit).
    PdfParseStop* stop = nullptr;
    // The fonts loaded so far, found again by every later Tf of the parse.
    PdfParseFontCache fonts;
};

// Turns the content of one holder into page objects appended in painting order, keeping the
// graphic state the operators build and giving each new object shares of it. One run per
// parser; the objects belong to the holder as soon as they are appended.
class PdfStreamContentParser : public FzContentLexer::Handler {
public:
    // `budget` (may be null: the parser keeps its own) is shared with the parse around this one.
    PdfStreamContentParser(PdfPageObjectHolder* holder, uint32_t flags, PdfParseBudget* budget = nullptr);
    PdfStreamContentParser(const PdfStreamContentParser&) = delete;
    PdfStreamContentParser& operator=(const PdfStreamContentParser&) = delete;
    ~PdfStreamContentParser() override;

    // True only when the whole content was read: false when a library error, too many syntax
    // errors, a number beyond the float range, a limit of the budget, the budget's stop or a
    // nested form that failed cut it short. The objects made before stay in the holder.
    bool Run(const PdfAllStates* initial);

    uint32_t GetFlags() const { return m_flags; }
    const PdfAllStates& GetCurrentState() const { return *m_state; }
    PdfAllStates& GetCurrentState() { return *m_state; }

    FzContentLexer::Result Operator(const char* keyword, const FzContentLexer::Operands& ops) override;

    // A kept handle on an operand object of the holder's document.
    FzObject WrapOperand(pdf_obj* object) const;

    // Shares of the current state: marks, general and clip always, the rest when asked.
    void CopyStatesTo(PdfPageObject* object, bool withColor, bool withText, bool withStroke) const;

    // Operator effects.
    void SaveState();
    void RestoreState();
    void ConcatMatrix(const PdfMatrix& m);
    void SetColorSpace(const std::string& name, bool stroke);
    void SetColor(const char* space, const float* components, int count, bool stroke);
    void SetComponents(const float* components, int count, const std::string& pattern, bool stroke);
    void SetLineWidth(float width);
    void SetLineCap(int32_t cap);
    void SetLineJoin(int32_t join);
    void SetMiterLimit(float limit);
    void SetDash(const FzObject& array, float phase);
    void SetFlatness(float flatness);
    void SetRenderingIntent(const std::string& intent);
    void SetExtGState(const std::string& name);
    void BeginMarkedContent(const std::string& tag, const std::string& propertyName, const FzObject& properties);
    void EndMarkedContent();
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3);
    void CurveToV(float x2, float y2, float x3, float y3);
    void CurveToY(float x1, float y1, float x3, float y3);
    void ClosePath();
    void Rectangle(float x, float y, float width, float height);
    void SetClip(int32_t rule);
    void PaintPath(bool stroke, bool fill, bool evenOdd);
    void BeginText();
    void NextLine();
    void MoveText(float tx, float ty);
    void SetTextMatrix(const PdfMatrix& m);
    void SetLeading(float leading);
    void SetCharSpacing(float spacing);
    void SetWordSpacing(float spacing);
    void SetHorizontalScale(float scale);
    void SetRenderMode(int32_t mode);
    void SetRise(float rise);
    void SetFont(const std::string& name, const FzObject& resources, float size);
    // Tj, TJ, ' and ": at most one text object per operator, holding every string of a TJ.
    void ShowText(const unsigned char* bytes, size_t length, const FzObject& object);
    // ET: the pending clip copies join the clip when the text mode still clips.
    void EndText();
    // Do: a form or an image object; a failing lookup creates nothing.
    void DoXObject(const std::string& name, const FzObject& resources);
    void AddFormObject(const std::string& name, const FzObject& form);
    // BI passes the loaded inline image and its dictionary, Do the XObject without image.
    void AddImageObject(const std::string& name, fz_image* image, const FzObject& dict);
    void ShowShading(const std::string& name, const FzObject& resources);
    void AddShadeObject(const std::string& name, FzLibShade* shade);

private:
    fz_context* Context() const;
    void NewCurrentPath();
    // Moves the current point by a TJ adjustment (thousandths of a text space unit).
    void MoveByAdjustment(float adjustment);
    // True when the form XObject is already being parsed by a holder further up.
    bool IsFormOnParseChain(const FzObject& form) const;
    // Takes `amount` from a limit of the budget; past it the parse stops.
    bool Spend(int64_t& left, int64_t amount, const char* what);
    void StopAtLimit(const char* what);
    // The current text state with the current text matrix; runs shown under the same ones
    // share one record instead of a copy (and its font) each.
    const PdfTextState& ShownTextState();

    PdfPageObjectHolder* m_holder;
    uint32_t m_flags;
    PdfAllStates* m_state;
    std::vector<PdfAllStates*> m_stack;
    std::deque<PdfContentMarks> m_marks;
    // Between BT and ET.
    bool m_inText = false;
    fz_path* m_path = nullptr;
    bool m_clipPending = false;
    int32_t m_clipRule = 0;
    std::vector<PdfTextObject*> m_textClips;
    // The record ShownTextState last made, and the current text state it was made of.
    PdfTextState m_shownTextSource;
    PdfTextState m_shownText;
    // The elements of the text-showing array being read, kept for the next.
    std::vector<FzObject::ArrayItem> m_showItems;
    // The runs of codes being shown and the bytes of a string that had to be copied.
    std::vector<PdfTextObject::CodeRun> m_showRuns;
    std::vector<char> m_showBytes;
    FzObject m_resources;
    PdfParseBudget m_ownBudget;
    PdfParseBudget* m_budget;
    bool m_stopped = false;
};

} // namespace folvane
