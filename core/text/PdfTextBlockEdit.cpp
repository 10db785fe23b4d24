#include "text/PdfTextBlockEdit.h"

#include <algorithm>
#include <cmath>

#include "content/PdfTextObject.h"
#include "page/PdfPageText.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

namespace folvane {

namespace {

PdfTextLine* LineAt(const PdfTextBlock& block, int paragraph, int line)
{
    const PdfTextParagraph* p = block.GetParagraph(paragraph);
    return p ? p->GetLine(line) : nullptr;
}

PdfPageText* RunAt(const PdfTextBlock& block, const PdfTextPosition& at)
{
    const PdfTextLine* line = LineAt(block, at.paragraph, at.line);
    return line ? line->GetRun(at.run) : nullptr;
}

void Refresh(PdfTextBlock& block, int paragraph)
{
    if (block.IsLayoutDeferred())
        return;
    if (PdfTextParagraph* p = block.GetParagraph(paragraph))
        p->UpdateBBox();
    block.UpdateBBox();
}

} // namespace

bool PdfTextBlockEdit::TranslateBlock(PdfTextBlock& block, float dx, float dy)
{
    if (dx == 0 && dy == 0)
        return false;
    for (PdfTextParagraph* paragraph : block.m_paragraphs)
        paragraph->Translate(dx, dy);
    if (block.m_fixedRect.x0 != block.m_fixedRect.x1 && block.m_fixedRect.y0 != block.m_fixedRect.y1)
        block.m_fixedRect.Translate(dx, dy);
    block.UpdateBBox();
    return true;
}

bool PdfTextBlockEdit::TranslateParagraph(PdfTextBlock& block, int paragraph, float dx, float dy)
{
    PdfTextParagraph* p = block.GetParagraph(paragraph);
    if (!p || (dx == 0 && dy == 0))
        return false;
    p->Translate(dx, dy);
    block.UpdateBBox();
    return true;
}

bool PdfTextBlockEdit::TranslateLineRuns(PdfTextBlock& block, int paragraph, int line, int first, float dx, float dy)
{
    PdfTextLine* l = LineAt(block, paragraph, line);
    if (!l || (dx == 0 && dy == 0))
        return false;
    l->Translate(first, dx, dy);
    Refresh(block, paragraph);
    return true;
}

bool PdfTextBlockEdit::SetFixedRect(PdfTextBlock& block, const PdfRect& rect)
{
    block.m_fixedRect = rect;
    block.UpdateBBox();
    return true;
}

bool PdfTextBlockEdit::InsertChars(PdfTextBlock& block, const PdfTextPosition& at,
                                   const std::vector<PdfTextChar>& chars)
{
    PdfPageText* run = RunAt(block, at);
    PdfTextObject* text = run ? run->GetTextObject() : nullptr;
    if (!text || !text->InsertChars(at.character, chars))
        return false;
    run->MarkHoldersModified(true);
    Refresh(block, at.paragraph);
    return true;
}

std::vector<PdfTextChar> PdfTextBlockEdit::RemoveChars(PdfTextBlock& block, const PdfTextPosition& start, int last)
{
    PdfPageText* run = RunAt(block, start);
    PdfTextObject* text = run ? run->GetTextObject() : nullptr;
    if (!text)
        return {};
    std::vector<PdfTextChar> taken = text->TakeChars(start.character, last);
    if (!taken.empty()) {
        run->MarkHoldersModified(true);
        Refresh(block, start.paragraph);
    }
    return taken;
}

bool PdfTextBlockEdit::InsertRuns(PdfTextBlock& block, const PdfTextPosition& at, PdfTextRunList& runs,
                                  const PdfPoint& origin)
{
    PdfTextLine* line = LineAt(block, at.paragraph, at.line);
    if (!line || runs.empty())
        return false;
    const PdfPoint from = runs.front()->GetOrigin();
    const int index = at.run < 0 ? 0 : at.run;
    // Back into the holder in the reverse order of their removal, so each finds its place.
    for (size_t i = runs.size(); i-- > 0;)
        runs[i]->Attach();
    const float dx = origin.x - from.x;
    const float dy = origin.y - from.y;
    for (size_t i = 0; i < runs.size(); ++i) {
        // Not in place already: a move drops the clip of text that did not move.
        if (dx != 0 || dy != 0) {
            const PdfPoint at = runs[i]->GetOrigin();
            runs[i]->MoveTo(PdfPoint{at.x + dx, at.y + dy});
        }
        line->InsertRun(index + static_cast<int>(i), runs[i].release());
    }
    runs.clear();
    Refresh(block, at.paragraph);
    return true;
}

PdfTextRunList PdfTextBlockEdit::RemoveRuns(PdfTextBlock& block, int paragraph, int line, int first, int last)
{
    PdfTextRunList taken;
    PdfTextLine* l = LineAt(block, paragraph, line);
    if (!l || first < 0 || last < first || last >= l->GetRunCount())
        return taken;
    for (int r = first; r <= last; ++r) {
        taken.emplace_back(l->TakeRun(first));
        taken.back()->Detach();
    }
    Refresh(block, paragraph);
    return taken;
}

bool PdfTextBlockEdit::InsertParagraph(PdfTextBlock& block, int index, std::unique_ptr<PdfTextParagraph>& paragraph)
{
    if (!paragraph || index < 0 || index > block.GetParagraphCount())
        return false;
    for (int l = paragraph->GetLineCount(); l-- > 0;) {
        const PdfTextLine* line = paragraph->GetLine(l);
        for (int r = line->GetRunCount(); r-- > 0;)
            line->GetRun(r)->Attach();
    }
    paragraph->SetOwner(&block);
    block.m_paragraphs.insert(block.m_paragraphs.begin() + index, paragraph.release());
    block.UpdateBBox();
    return true;
}

std::unique_ptr<PdfTextParagraph> PdfTextBlockEdit::RemoveParagraph(PdfTextBlock& block, int index)
{
    if (index < 0 || index >= block.GetParagraphCount())
        return nullptr;
    std::unique_ptr<PdfTextParagraph> paragraph(block.m_paragraphs[static_cast<size_t>(index)]);
    block.m_paragraphs.erase(block.m_paragraphs.begin() + index);
    for (int l = 0; l < paragraph->GetLineCount(); ++l) {
        const PdfTextLine* line = paragraph->GetLine(l);
        for (int r = 0; r < line->GetRunCount(); ++r)
            line->GetRun(r)->Detach();
    }
    block.UpdateBBox();
    return paragraph;
}

bool PdfTextBlockEdit::SplitRun(PdfTextBlock& block, const PdfTextPosition& at)
{
    PdfTextLine* line = LineAt(block, at.paragraph, at.line);
    if (!line || !line->SplitRun(at.run, at.character))
        return false;
    Refresh(block, at.paragraph);
    return true;
}

bool PdfTextBlockEdit::MergeRuns(PdfTextBlock& block, int paragraph, int line, int run)
{
    PdfTextLine* l = LineAt(block, paragraph, line);
    if (!l || !l->MergeRuns(run))
        return false;
    Refresh(block, paragraph);
    return true;
}

bool PdfTextBlockEdit::MoveParagraphTail(PdfTextBlock& block, int paragraph, int line, int run, int target,
                                         bool& lineRemoved)
{
    lineRemoved = false;
    PdfTextParagraph* source = block.GetParagraph(paragraph);
    PdfTextParagraph* destination = block.GetParagraph(target);
    PdfTextLine* from = source ? source->GetLine(line) : nullptr;
    if (!from || !destination || source == destination || !destination->IsEmpty() || run < 0 ||
        run > from->GetRunCount())
        return false;
    PdfTextLine* first = destination->GetLine(0);
    bool moved = false;
    while (from->GetRunCount() > run) {
        first->AppendRun(from->TakeRun(run));
        moved = true;
    }
    while (source->GetLineCount() > line + 1) {
        destination->InsertLine(destination->GetLineCount(), source->TakeLine(line + 1));
        moved = true;
    }
    if (from->IsEmpty() && source->GetLineCount() > 1) {
        delete source->TakeLine(line);
        lineRemoved = true;
    }
    source->UpdateBBox();
    destination->UpdateBBox();
    block.UpdateBBox();
    return moved;
}

bool PdfTextBlockEdit::MoveParagraphTailBack(PdfTextBlock& block, int target, int paragraph, int line, int run,
                                             bool lineRemoved)
{
    PdfTextParagraph* source = block.GetParagraph(target);
    PdfTextParagraph* destination = block.GetParagraph(paragraph);
    if (!source || !destination || source == destination)
        return false;
    if (lineRemoved)
        destination->InsertLine(line, new PdfTextLine());
    PdfTextLine* to = destination->GetLine(line);
    PdfTextLine* first = source->GetLine(0);
    if (!to || !first)
        return false;
    int at = std::clamp(run, 0, to->GetRunCount());
    while (first->GetRunCount() > 0)
        to->InsertRun(at++, first->TakeRun(0));
    while (source->GetLineCount() > 1) {
        const int last = source->GetLineCount() - 1;
        PdfTextLine* moved = source->TakeLine(last);
        destination->InsertLine(line + last, moved);
    }
    source->UpdateBBox();
    destination->UpdateBBox();
    block.UpdateBBox();
    return true;
}

bool PdfTextBlockEdit::GetRunLook(const PdfTextBlock& block, const PdfTextPosition& at, PdfTextRunLook& look)
{
    const PdfPageText* run = RunAt(block, at);
    const PdfTextObject* text = run ? run->GetTextObject() : nullptr;
    if (!text)
        return false;
    look.text = text->GetTextState();
    look.color = text->GetColorState();
    look.styled = run->GetRunStyle() != nullptr;
    look.style = look.styled ? *run->GetRunStyle() : PdfTextStyle();
    return true;
}

bool PdfTextBlockEdit::SetRunLook(PdfTextBlock& block, const PdfTextPosition& at, const PdfTextRunLook& look)
{
    PdfPageText* run = RunAt(block, at);
    PdfTextObject* text = run ? run->GetTextObject() : nullptr;
    if (!text)
        return false;
    const float right = run->GetRightEdge();
    text->GetTextState() = look.text;
    text->GetColorState() = look.color;
    run->SetRunStyle(look.styled ? &look.style : nullptr);
    text->SetOrigin(text->GetOrigin(), true);
    run->MarkHoldersModified(true);
    const float dx = run->GetRightEdge() - right;
    PdfTextLine* line = LineAt(block, at.paragraph, at.line);
    if (line && dx != 0 && std::isfinite(dx))
        line->Translate(at.run + 1, dx, 0);
    if (line)
        line->UpdateBBox();
    Refresh(block, at.paragraph);
    return true;
}

bool PdfTextBlockEdit::GetParagraphLook(const PdfTextBlock& block, int paragraph, PdfTextParagraphLook& look)
{
    const PdfTextParagraph* p = block.GetParagraph(paragraph);
    if (!p)
        return false;
    look.alignment = p->alignment;
    look.lineGap = p->lineGap;
    look.paragraphGap = p->paragraphGap;
    return true;
}

bool PdfTextBlockEdit::SetParagraphLook(PdfTextBlock& block, int paragraph, const PdfTextParagraphLook& look)
{
    PdfTextParagraph* p = block.GetParagraph(paragraph);
    if (!p)
        return false;
    p->alignment = look.alignment;
    p->lineGap = look.lineGap;
    p->paragraphGap = look.paragraphGap;
    const PdfRect frame = block.GetFixedRect();
    if (frame.x0 < frame.x1) {
        const float left = frame.x0 + p->indent;
        for (int l = 0; l < p->GetLineCount(); ++l) {
            PdfTextLine* line = p->GetLine(l);
            if (!line || line->IsEmpty())
                continue;
            line->UpdateBBox();
            const PdfRect& box = line->GetBBox();
            const float width = box.x1 - box.x0;
            const float target = look.alignment == 1   ? left + (frame.x1 - left - width) * 0.5f
                                 : look.alignment == 2 ? frame.x1 - width
                                                       : left;
            const float dx = target - box.x0;
            if (dx != 0 && std::isfinite(dx)) {
                line->Translate(0, dx, 0);
                line->UpdateBBox();
            }
        }
    }
    Refresh(block, paragraph);
    return true;
}

} // namespace folvane
