#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "fz/FzContentLexer.h"
#include "fz/FzObject.h"
#include "content/PdfAllStates.h"
#include "content/PdfContentMarks.h"

namespace folvane {

class PdfPageObject;
class PdfPageObjectHolder;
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

// Turns the content of one holder into page objects appended in painting order, keeping the
// graphic state the operators build and giving each new object shares of it. One run per
// parser; the objects belong to the holder as soon as they are appended.
class PdfStreamContentParser : public FzContentLexer::Handler {
public:
    PdfStreamContentParser(PdfPageObjectHolder* holder, uint32_t flags);
    PdfStreamContentParser(const PdfStreamContentParser&) = delete;
    PdfStreamContentParser& operator=(const PdfStreamContentParser&) = delete;
    ~PdfStreamContentParser() override;

    // False when a library error ended the processing; the objects made before it stay.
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
    void AddShadeObject(const std::string& name, fz_shade* shade);

private:
    fz_context* Context() const;
    void NewCurrentPath();
    // Moves the current point by a TJ adjustment (thousandths of a text space unit).
    void MoveByAdjustment(float adjustment);
    // True when the form XObject is already being parsed by a holder further up.
    bool IsFormOnParseChain(const FzObject& form) const;

    PdfPageObjectHolder* m_holder;
    uint32_t m_flags;
    PdfAllStates* m_state;
    std::vector<PdfAllStates*> m_stack;
    std::deque<PdfContentMarks> m_marks;
    fz_path* m_path = nullptr;
    bool m_clipPending = false;
    int32_t m_clipRule = 0;
    std::vector<PdfTextObject*> m_textClips;
    FzObject m_resources;
};

} // namespace folvane
