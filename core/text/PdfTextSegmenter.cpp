#include "text/PdfTextSegmenter.h"

#include <algorithm>
#include <memory>

#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfTextObject.h"
#include "content/PdfTextState.h"
#include "page/PdfPage.h"
#include "page/PdfPageText.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

namespace folvane {

namespace {

// Forms nest at most this deep here; the parser bounds them too.
constexpr int kMaxFormDepth = 64;

using RunList = std::vector<std::unique_ptr<PdfPageText>>;

// Runs whose vertical centres fall within one another's span share a row; rows top to bottom,
// runs left to right.
std::vector<RunList> BuildRows(RunList runs)
{
    std::stable_sort(runs.begin(), runs.end(), [](const std::unique_ptr<PdfPageText>& a,
                                                  const std::unique_ptr<PdfPageText>& b) {
        return a->GetBBox().y1 > b->GetBBox().y1;
    });
    std::vector<RunList> rows;
    std::vector<PdfRect> spans;
    for (std::unique_ptr<PdfPageText>& run : runs) {
        const PdfRect box = run->GetBBox();
        const float cy = (box.y0 + box.y1) * 0.5f;
        if (!rows.empty() && cy >= spans.back().y0 && cy <= spans.back().y1) {
            spans.back().y0 = std::min(spans.back().y0, box.y0);
            spans.back().y1 = std::max(spans.back().y1, box.y1);
            rows.back().push_back(std::move(run));
            continue;
        }
        rows.emplace_back();
        rows.back().push_back(std::move(run));
        spans.push_back(box);
    }
    for (RunList& row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const std::unique_ptr<PdfPageText>& a,
                                                    const std::unique_ptr<PdfPageText>& b) {
            return a->GetBBox().x0 < b->GetBBox().x0;
        });
    }
    return rows;
}

PdfTextParagraph* MakeParagraph(RunList& runs)
{
    std::unique_ptr<PdfTextLine> line(new PdfTextLine());
    for (std::unique_ptr<PdfPageText>& run : runs)
        line->AppendRun(run.release());
    std::unique_ptr<PdfTextParagraph> paragraph(new PdfTextParagraph());
    paragraph->AppendLine(line.release());
    return paragraph.release();
}

void AppendBlock(PdfPage* page, std::vector<RunList>& paragraphs, std::vector<PdfTextBlock*>& result)
{
    if (paragraphs.empty())
        return;
    std::unique_ptr<PdfTextBlock> block(new PdfTextBlock(page));
    for (RunList& runs : paragraphs)
        block->AppendParagraph(MakeParagraph(runs));
    block->UpdateBBox();
    result.push_back(block.get());
    block.release();
}

} // namespace

std::vector<PdfTextBlock*> PdfTextSegmenter::Segment(int mode)
{
    std::vector<PdfTextBlock*> result;
    try {
        SegmentHolder(m_page, mode, 0, result);
    } catch (...) {
        for (PdfTextBlock* block : result)
            delete block;
        throw;
    }
    return result;
}

void PdfTextSegmenter::SegmentHolder(PdfPageObjectHolder* holder, int mode, int depth,
                                     std::vector<PdfTextBlock*>& result)
{
    if (!holder || !m_page || depth > kMaxFormDepth)
        return;
    RunList runs;
    std::vector<PdfForm*> forms;
    for (auto it = holder->Begin(); it != holder->End(); ++it) {
        PdfPageObject* object = *it;
        if (!object)
            continue;
        if (PdfTextObject* text = object->AsText()) {
            if (text->GetTextState().GetRenderMode() == 7 || text->IsBlank())
                continue;
            text->TrimTrailingBlanks();
            runs.emplace_back(new PdfPageText(m_page, text));
        } else if (PdfFormObject* formObject = object->AsForm()) {
            if (formObject->GetForm())
                forms.push_back(formObject->GetForm());
        }
    }
    if (mode == 3) {
        for (std::unique_ptr<PdfPageText>& run : runs) {
            std::vector<RunList> one(1);
            one.front().push_back(std::move(run));
            AppendBlock(m_page, one, result);
        }
    } else if (!runs.empty()) {
        std::vector<RunList> rows = BuildRows(std::move(runs));
        if (mode == 4) {
            AppendBlock(m_page, rows, result);
        } else {
            for (RunList& row : rows) {
                std::vector<RunList> one(1);
                one.front() = std::move(row);
                AppendBlock(m_page, one, result);
            }
        }
    }
    for (PdfForm* form : forms)
        SegmentHolder(form, mode, depth + 1, result);
}

} // namespace folvane
