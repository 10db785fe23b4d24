#include "annot/PdfFreeTextEditor.h"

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
#include "annot/PdfField.h"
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

#include "annot/PdfPageAnnotManager.h"

namespace folvane {

namespace {

fz_context* LibraryContextOf(const PdfAnnotDocument* document)
{
    return document ? document->GetLibraryContext() : nullptr;
}

} // namespace

PdfFreeTextEditor::PdfFreeTextEditor(PdfPageAnnotManager* manager, PdfAnnotPage* page) : m_manager(manager), m_page(page)
{
}

PdfTextCursor* PdfFreeTextEditor::TextCursor() const
{
    return m_manager ? m_manager->GetTextCursor() : nullptr;
}

namespace {

// Shrunk by the border on every side; a border wider than the box leaves it as it is.
PdfRect ShrunkBy(const PdfRect& r, float by)
{
    const PdfRect s{r.x0 + by, r.y0 + by, r.x1 - by, r.y1 - by};
    return s.x0 > s.x1 || s.y0 > s.y1 ? r : s;
}

void ClearSelection(PdfTextCursor& cursor)
{
    cursor.selectionStart = PdfTextPosition();
    cursor.selectionEnd = PdfTextPosition();
    cursor.selectionRects.clear();
    cursor.selectionCodePoints.clear();
}

// The text of each paragraph, its lines and runs joined; none for an empty block.
std::vector<std::string> ParagraphTexts(const PdfRichText& rich)
{
    std::vector<std::string> texts;
    for (const PdfRichTextParagraph& paragraph : rich.paragraphs) {
        texts.emplace_back();
        for (const PdfRichTextLine& line : paragraph) {
            for (const PdfRichTextRun& run : line)
                texts.back() += run.text;
        }
    }
    if (texts.empty())
        texts.emplace_back();
    return texts;
}

// An entry as it was read from the dictionary; none when there was none.
void PutOriginal(const FzObject& dict, const char* key, const FzObject& value)
{
    if (value.IsEmpty() || value.IsNull())
        dict.DictDelete(key);
    else
        dict.DictPut(key, value);
}

// Sizes from files are bounded before text is laid out in them.
float UsableSize(float size)
{
    if (!(size > 0) || !std::isfinite(size))
        return 12.0f;
    return std::min(size, 1000.0f);
}

} // namespace

PdfForm* PdfFreeTextEditor::FreeTextForm(PdfAnnot& annot, bool create) const
{
    // The text is written into the form: one the file may share is copied first.
    if (PdfForm* form = annot.OwnAppearanceForm())
        return form;
    if (!create || !m_page)
        return nullptr;
    const PdfRect frame = m_page->PdfToRotatedRect(annot.GetRect());
    return annot.CreateAppearanceForm(PdfAnnot::kNormal, frame, RectRotationMatrix(m_page->GetRotate(), frame));
}

void PdfFreeTextEditor::SetFreeTextContent(PdfAnnot& annot, const std::string& contents,
                                             const std::string& defaultStyle, const std::string& richText)
{
    if (annot.GetType() != PdfAnnot::kFreeText || !m_page)
        return;
    PdfForm* form = FreeTextForm(annot, false);
    if (!form)
        return;
    const FzObject& dict = annot.GetDictionary();
    if (annot.GetTextBlock()) {
        if (contents.empty() && defaultStyle.empty() && richText.empty())
            return;
        annot.SetContents(PdfString(contents));
        annot.SetDefaultStyle(PdfString(defaultStyle));
        annot.SetRichContents(PdfString(richText));
    }
    PdfRichText rich;
    // RC that cannot be read whole leaves a block that lacks text: shown, never written back.
    bool faithful = ParseRichTextXhtml(annot.GetRichContents().ToUtf8(), rich, annot.GetDefaultStyle().ToUtf8());
    if (rich.paragraphs.empty()) {
        const std::string text = annot.GetContents().ToUtf8();
        const std::string ds = annot.GetDefaultStyle().ToUtf8();
        if (!ds.empty()) {
            RichTextFromDefaultStyle(rich, ds, text);
        } else {
            const PdfColor rgb =
                FzColorSpace::DeviceToRgb(LibraryContextOf(m_page->GetDocument()), annot.GetTextColor());
            std::vector<float> color(rgb.begin(), rgb.end());
            RichTextFromFont(rich, text, annot.GetFontName(), color, annot.GetFontSize());
        }
    }
    if (rich.paragraphs.empty())
        return;

    // The old block's runs point into the form about to be emptied, and undo steps may point at
    // the old block.
    if (annot.GetTextBlock()) {
        if (PdfUndoRedoManager* undo = m_page->GetDocument() ? m_page->GetDocument()->GetUndoRedoManager() : nullptr)
            undo->DropCommandsHolding(m_page);
    }
    // Kept to put back when the block turns out to lack text: the file's appearance then stays
    // as it came.
    const FzObject& formDict = form->GetDictionary();
    const FzObject oldBBox = formDict.DictGet("BBox");
    const FzObject oldMatrix = formDict.DictGet("Matrix");
    const FzObject oldRect = dict.DictGet("Rect");
    const FzObject oldRD = dict.DictGet("RD");
    const PdfRect frame = m_page->PdfToRotatedRect(annot.GetRect());
    form->SetBBox(frame);
    form->SetMatrix(RectRotationMatrix(m_page->GetRotate(), frame));
    form->DeleteAllObjects();
    annot.SetTextBlock(nullptr);
    std::unique_ptr<PdfTextBlock> block(new PdfTextBlock(m_page));
    block->SetHolder(form);
    const PdfRect inner = ShrunkBy(m_page->PdfToRotatedRect(annot.GetInnerRect()), annot.GetBorderStyle().width);

    PdfTextCursor local;
    // A block built to draw a copy leaves the page's cursor where the user has it.
    PdfTextCursor& cursor = TextCursor() && !annot.IsDisplayCopy() ? *TextCursor() : local;
    cursor.Reset();
    cursor.blockIndex = 0;
    block->SetFocusAtPos(cursor, PdfPoint{0, 0});
    {
        PdfCompositeUndoRedoCmd discarded;
        if (faithful) {
            block->ApplyFixedRect(cursor, &discarded, inner);
        } else {
            // A block that lacks text is never written nor edited: it only stands where the
            // text does, without the cost of flowing what it holds.
            const PdfRect box = block->GetBBox();
            block->ApplyTranslate(cursor, discarded, inner.x0 - box.x0, inner.y1 - box.y1);
        }
    }
    // Built at its end: laid out once when all of it is in, so that the build costs what the
    // text holds, not that times the runs.
    block->DeferLayout(cursor, true);
    // A new paragraph takes the height of the caret's line: that line's box is brought up to
    // date before each break.
    auto lineBreak = [&](PdfCompositeUndoRedoCmd& discarded) {
        if (PdfTextParagraph* current = block->GetParagraph(cursor.caret.paragraph))
            current->UpdateBBox();
        block->PlaceCaret(cursor);
        block->ApplyLineBreak(cursor, discarded);
    };
    // Contents and RC come from the file: the text and its paragraphs are bounded.
    size_t inserted = 0;
    size_t breaks = 0;
    // The text of every paragraph the block should hold, to check that it does.
    std::vector<std::string> expected(1);
    bool lastWasBreak = true;
    bool lastWasReturn = false;
    for (const PdfRichTextParagraph& paragraph : rich.paragraphs) {
        // Paragraphs of the XHTML are paragraphs of the block, also without a line feed
        // closing the one before.
        if (!lastWasBreak) {
            if (breaks >= PdfRichText::kMaxParagraphs) {
                faithful = false;
                break;
            }
            PdfCompositeUndoRedoCmd discarded;
            ++breaks;
            lineBreak(discarded);
            expected.emplace_back();
            lastWasBreak = true;
        }
        for (const PdfRichTextLine& line : paragraph) {
            for (const PdfRichTextRun& run : line) {
                // Nothing of this rebuild reaches the history.
                PdfCompositeUndoRedoCmd discarded;
                const PdfRichTextStyle& s = run.style;
                block->ApplyFontName(cursor, s.fontFamily, discarded);
                block->ApplyFontSize(cursor, UsableSize(s.fontSize), discarded);
                block->ApplyFontColor(cursor, s.red / 255.0f, s.green / 255.0f, s.blue / 255.0f, discarded);
                block->ApplyBold(cursor, s.bold, discarded);
                block->ApplyItalic(cursor, s.italic, discarded);
                block->ApplyUnderline(cursor, s.underline, discarded);
                block->ApplyStrikethrough(cursor, s.lineThrough, discarded);
                if (s.superscript) {
                    block->ApplySuperscript(cursor, true, discarded);
                } else if (s.subscript) {
                    block->ApplySubscript(cursor, true, discarded);
                } else {
                    block->ApplySuperscript(cursor, false, discarded);
                    block->ApplySubscript(cursor, false, discarded);
                }
                block->ApplyLineGap(cursor, 1.0f, discarded);
                block->ApplyParagraphGap(cursor, 1.0f, discarded);
                // The text before a line break goes in before the break, so that a run of
                // several lines keeps its order.
                std::vector<uint32_t> pending;
                char bytes[4];
                for (uint32_t cp : Utf8ToCodePoints(run.text)) {
                    if (inserted >= PdfRichText::kMaxTextBytes || breaks >= PdfRichText::kMaxParagraphs) {
                        faithful = false;
                        break;
                    }
                    ++inserted;
                    // CR LF is one break, as CR and LF alone are.
                    const bool crlfTail = cp == 10 && lastWasReturn;
                    lastWasReturn = cp == 13;
                    if (crlfTail)
                        continue;
                    if (cp == 13 || cp == 10) {
                        if (!pending.empty())
                            block->ApplyInsertTextLines(cursor, {pending}, discarded);
                        pending.clear();
                        ++breaks;
                        lineBreak(discarded);
                        expected.emplace_back();
                        lastWasBreak = true;
                    } else {
                        pending.push_back(cp);
                        expected.back().append(bytes, static_cast<size_t>(EncodeUtf8CodePoint(bytes, cp)));
                        lastWasBreak = false;
                    }
                }
                if (!pending.empty())
                    block->ApplyInsertTextLines(cursor, {pending}, discarded);
            }
        }
    }
    block->DeferLayout(cursor, false);
    cursor.caret = PdfTextPosition();
    {
        PdfCompositeUndoRedoCmd discarded;
        if (faithful) {
            block->ApplyFixedRect(cursor, &discarded, inner);
        } else {
            // A block that lacks text is never written nor edited: it only stands where the
            // text does, without the cost of flowing what it holds.
            const PdfRect box = block->GetBBox();
            block->ApplyTranslate(cursor, discarded, inner.x0 - box.x0, inner.y1 - box.y1);
        }
    }
    const std::string intent = annot.GetIntent();
    if (intent.empty() || intent == "FreeText" || intent == "FreeTextCallout")
        block->SetFixedRectUnrecorded(inner);
    const PdfRichText built = block->ToRichText();
    faithful = faithful && ParagraphTexts(built) == expected;
    annot.SetTextBlockFaithful(faithful);
    if (!annot.GetTextOrigin().recorded) {
        PdfAnnot::TextOrigin origin;
        origin.recorded = true;
        origin.contents = dict.DictGet("Contents");
        origin.defaultStyle = dict.DictGet("DS");
        origin.richContents = dict.DictGet("RC");
        origin.text = built;
        annot.SetTextOrigin(origin);
    }
    annot.SetTextBlock(block.release());
    if (!faithful) {
        PutOriginal(formDict, "BBox", oldBBox);
        PutOriginal(formDict, "Matrix", oldMatrix);
        PutOriginal(dict, "Rect", oldRect);
        PutOriginal(dict, "RD", oldRD);
        return;
    }
    form->WriteBack(false);
}

void PdfFreeTextEditor::InitFreeTextBlock(PdfAnnot& annot, const PdfPageComment::Data& data)
{
    if (annot.GetType() != PdfAnnot::kFreeText || !m_page)
        return;
    PdfForm* form = FreeTextForm(annot, true);
    if (!form)
        return;
    std::unique_ptr<PdfTextBlock> block(new PdfTextBlock(m_page));
    block->SetHolder(form);
    const PdfRect inner = ShrunkBy(m_page->PdfToRotatedRect(annot.GetInnerRect()), annot.GetBorderStyle().width);
    PdfTextCursor fresh;
    {
        PdfCompositeUndoRedoCmd discarded;
        block->ApplyFixedRect(fresh, &discarded, inner);
    }
    PdfTextCursor local;
    PdfTextCursor& cursor = TextCursor() ? *TextCursor() : local;
    cursor.Reset();
    cursor.blockIndex = 0;
    cursor.caret = fresh.caret;
    cursor.caretRect = fresh.caretRect;
    cursor.style.fontName = data.fontName;
    cursor.style.fontSize = data.fontSize;
    const PdfColor& textColor = data.fontColor.empty() ? data.color : data.fontColor;
    const PdfColor rgb = FzColorSpace::DeviceToRgb(LibraryContextOf(m_page->GetDocument()), textColor);
    if (rgb.size() == 3)
        std::copy(rgb.begin(), rgb.end(), cursor.style.color);
    cursor.style.bold = data.bold;
    cursor.style.italic = data.italic;
    cursor.style.underline = data.underline;
    cursor.style.strikethrough = data.strikethrough;
    cursor.style.superscript = data.superscript;
    cursor.style.subscript = data.subscript;
    cursor.style.lineGap = 1.0f;
    cursor.style.paragraphGap = 1.0f;
    // The comment's own style is what its text gets, not what the empty paragraph holds.
    const PdfTextStyle chosen = cursor.style;
    block->SetFocusAtPos(cursor, PdfPoint{0, 0});
    cursor.style = chosen;
    const std::string intent = annot.GetIntent();
    if (intent.empty() || intent == "FreeText" || intent == "FreeTextCallout")
        block->SetFixedRectUnrecorded(inner);
    annot.SetTextBlock(block.release());
    annot.SetDefaultStyle(PdfString(RichTextStyleFromTextStyle(cursor.style).ToCss()));
    if (data.richText.size() == 2)
        SetFreeTextContent(annot, data.contents, data.richText[0], data.richText[1]);
    else if (!data.contents.empty())
        // Plain text in the comment's own style; the block written back keeps it.
        SetFreeTextContent(annot, data.contents, annot.GetDefaultStyle().ToUtf8(), std::string());
}

void PdfFreeTextEditor::LayOutFreeText(PdfAnnot& annot, const PdfPageComment::Data& data)
{
    PdfTextBlock* block = annot.GetTextBlock();
    // A block that lacks text never replaces the file's appearance.
    if (!block || !m_page || !annot.IsTextBlockFaithful())
        return;
    const PdfRect rotated = m_page->PdfToRotatedRect(annot.GetRect());
    PdfForm* form = annot.GetAppearanceForm();
    if (form)
        form->SetBBox(rotated);
    const PdfRect box =
        data.subtype == PdfPageComment::kFreeTextCallout ? m_page->PdfToRotatedRect(annot.GetInnerRect()) : rotated;
    const PdfRect frame = ShrunkBy(box, data.border.width);
    PdfTextCursor local;
    PdfTextCursor& cursor = TextCursor() ? *TextCursor() : local;
    // Not recorded: undo and redo of the update write the record again, which lays the text
    // out anew; recorded moves would then move it twice.
    PdfCompositeUndoRedoCmd discarded;
    if (block->ApplyFixedRect(cursor, &discarded, frame) && data.subtype != PdfPageComment::kFreeTextTypewriter)
        block->SetFixedRectUnrecorded(frame);
    // The box and its decorations follow the moved text at once, so the record read back
    // holds the grown Rect.
    if (!annot.RebuildAppearance() && form)
        form->WriteBack(false);
}

PdfTextBlock* PdfFreeTextEditor::GetCommentTextBlock(int objectNumber)
{
    // The block may give the comment the form it lacks: that is a change.
    PdfAnnot* annot = m_manager->FindAnnot(objectNumber);
    if (!annot || annot->GetType() != PdfAnnot::kFreeText || !(annot = m_manager->FindAnnotToEdit(objectNumber)))
        return nullptr;
    return EnsureFreeTextBlock(*annot);
}

PdfTextBlock* PdfFreeTextEditor::EnsureFreeTextBlock(PdfAnnot& annot)
{
    if (annot.GetTextBlock() || annot.GetType() != PdfAnnot::kFreeText || !m_page)
        return annot.GetTextBlock();
    bool made = false;
    if (!annot.GetAppearanceForm()) {
        // An appearance we cannot read is left as the file has it.
        if (!annot.GetAppearanceStream().IsEmpty() || !annot.GetAppearanceDict().IsEmpty())
            return nullptr;
        const FzObject& dict = annot.GetDictionary();
        auto has = [&](const char* key) { return !dict.DictGet(key).ToPdfString().ToUtf8().empty(); };
        // Nothing to show: the free text stays without appearance.
        if (!has("Contents") && !has("RC") && !has("DS"))
            return nullptr;
        if (!FreeTextForm(annot, true))
            return nullptr;
        made = true;
    }
    SetFreeTextContent(annot, std::string(), std::string(), std::string());
    if (made && (!annot.GetTextBlock() || !annot.IsTextBlockFaithful())) {
        // An empty or partial form would hide the text from readers that draw it from DA.
        annot.SetTextBlock(nullptr);
        annot.SetTextBlockFaithful(true);
        annot.ClearAppearanceForms();
        annot.SetAppearanceDict(FzObject());
        return nullptr;
    }
    return annot.GetTextBlock();
}

bool PdfFreeTextEditor::UpdateFreeTextFromBlock(PdfAnnot& annot)
{
    PdfTextBlock* block = annot.GetType() == PdfAnnot::kFreeText ? annot.GetTextBlock() : nullptr;
    if (!block)
        return false;
    // A block that lacks some of the text would write that text away.
    if (!annot.IsTextBlockFaithful())
        return false;
    const PdfRichText rich = block->ToRichText();
    const FzObject& dict = annot.GetDictionary();
    const PdfAnnot::TextOrigin& origin = annot.GetTextOrigin();
    if (origin.recorded && SameRichText(rich, origin.text)) {
        // Back at the text the dictionary came with: its own entries, byte for byte.
        PutOriginal(dict, "Contents", origin.contents);
        PutOriginal(dict, "DS", origin.defaultStyle);
        PutOriginal(dict, "RC", origin.richContents);
    } else {
        annot.SetContents(PdfString(RichTextPlainText(rich)));
        const std::string ds = RichTextDefaultStyle(rich);
        // An emptied comment keeps the style the next text is typed in.
        if (!ds.empty())
            annot.SetDefaultStyle(PdfString(ds));
        annot.SetRichContents(PdfString(WriteRichTextXhtml(rich)));
    }
    // The text is written into the form even when no appearance can be built around it.
    if (!annot.RebuildAppearance()) {
        if (PdfForm* form = annot.GetAppearanceForm())
            form->WriteBack(false);
    }
    return true;
}

// Runs one edit of the comment's block at the page cursor; false without a block or cursor.
template <typename Edit>
bool PdfFreeTextEditor::EditCommentBlock(int objectNumber, PdfCompositeUndoRedoCmd* composite, Edit edit)
{
    PdfTextBlock* block = GetCommentTextBlock(objectNumber);
    if (!block || !TextCursor() || !composite)
        return false;
    // An edit of a block that lacks some of the text would write that text away.
    const PdfAnnot* annot = m_manager->FindAnnot(objectNumber);
    if (!annot || !annot->IsTextBlockFaithful())
        return false;
    return edit(*block, *TextCursor(), *composite);
}

bool PdfFreeTextEditor::InsertCommentTextLines(int objectNumber, const std::vector<std::vector<uint32_t>>& lines,
                                                 PdfCompositeUndoRedoCmd* composite)
{
    return EditCommentBlock(objectNumber, composite, [&](PdfTextBlock& b, PdfTextCursor& c, PdfCompositeUndoRedoCmd& u) {
        return b.ApplyInsertTextLines(c, lines, u);
    });
}

bool PdfFreeTextEditor::AddCommentChar(int objectNumber, uint32_t codePoint, PdfCompositeUndoRedoCmd* composite)
{
    return EditCommentBlock(objectNumber, composite, [&](PdfTextBlock& b, PdfTextCursor& c, PdfCompositeUndoRedoCmd& u) {
        // A font resource the cursor still names belongs to the font it no longer has.
        if (c.style.fontName.empty()) {
            c.style.fontName = "SimSun";
            c.style.thirdFontName.clear();
            c.style.fontAttributes = 0;
        }
        if (c.style.fontSize < 0.01f)
            c.style.fontSize = 12.0f;
        return codePoint == 13 ? b.ApplyLineBreak(c, u) : b.ApplyInsertChar(c, codePoint, u);
    });
}

bool PdfFreeTextEditor::DeleteCommentChar(int objectNumber, bool before, PdfCompositeUndoRedoCmd* composite)
{
    return EditCommentBlock(objectNumber, composite, [&](PdfTextBlock& b, PdfTextCursor& c, PdfCompositeUndoRedoCmd& u) {
        return b.ApplyDeleteChar(c, !before, u);
    });
}

bool PdfFreeTextEditor::DeleteCommentSelection(int objectNumber, PdfCompositeUndoRedoCmd* composite)
{
    return EditCommentBlock(objectNumber, composite, [&](PdfTextBlock& b, PdfTextCursor& c, PdfCompositeUndoRedoCmd& u) {
        return b.ApplyDeleteSelection(c, u);
    });
}

#define FOLVANE_COMMENT_STYLE_EDIT(Name, Type, Core)                                                          \
    bool PdfFreeTextEditor::Name(int objectNumber, Type value, PdfCompositeUndoRedoCmd* composite)        \
    {                                                                                                         \
        return EditCommentBlock(objectNumber, composite,                                                      \
                                [&](PdfTextBlock& b, PdfTextCursor& c, PdfCompositeUndoRedoCmd& u) {          \
                                    return b.Core(c, value, u);                                               \
                                });                                                                           \
    }

FOLVANE_COMMENT_STYLE_EDIT(SetCommentFontName, const std::string&, ApplyFontName)
FOLVANE_COMMENT_STYLE_EDIT(SetCommentFontSize, float, ApplyFontSize)
FOLVANE_COMMENT_STYLE_EDIT(SetCommentBold, bool, ApplyBold)
FOLVANE_COMMENT_STYLE_EDIT(SetCommentItalic, bool, ApplyItalic)
FOLVANE_COMMENT_STYLE_EDIT(SetCommentUnderline, bool, ApplyUnderline)
FOLVANE_COMMENT_STYLE_EDIT(SetCommentStrikethrough, bool, ApplyStrikethrough)
FOLVANE_COMMENT_STYLE_EDIT(SetCommentSuperscript, bool, ApplySuperscript)
FOLVANE_COMMENT_STYLE_EDIT(SetCommentSubscript, bool, ApplySubscript)
FOLVANE_COMMENT_STYLE_EDIT(SetCommentCharScale, float, ApplyCharScale)
FOLVANE_COMMENT_STYLE_EDIT(SetCommentCharSpacing, float, ApplyCharSpacing)
FOLVANE_COMMENT_STYLE_EDIT(SetCommentAlignment, int, ApplyAlignment)
FOLVANE_COMMENT_STYLE_EDIT(SetCommentLineGap, float, ApplyLineGap)
FOLVANE_COMMENT_STYLE_EDIT(SetCommentParagraphGap, float, ApplyParagraphGap)

#undef FOLVANE_COMMENT_STYLE_EDIT

bool PdfFreeTextEditor::SetCommentFontColor(int objectNumber, float r, float g, float b,
                                              PdfCompositeUndoRedoCmd* composite)
{
    return EditCommentBlock(objectNumber, composite, [&](PdfTextBlock& k, PdfTextCursor& c, PdfCompositeUndoRedoCmd& u) {
        return k.ApplyFontColor(c, r, g, b, u);
    });
}

void PdfFreeTextEditor::UpdateCommentSelection(int objectNumber, const PdfPoint& start, const PdfPoint& end)
{
    PdfTextBlock* block = GetCommentTextBlock(objectNumber);
    if (block && TextCursor())
        block->UpdateSelection(*TextCursor(), start, end);
}

bool PdfFreeTextEditor::SetCommentFocus(int objectNumber, const PdfPoint& point)
{
    m_manager->InvalidateElementBoxes();
    PdfTextBlock* block = GetCommentTextBlock(objectNumber);
    if (!block || !TextCursor())
        return false;
    PdfTextCursor& cursor = *TextCursor();
    ClearSelection(cursor);
    cursor.blockIndex = 0;
    block->SetFocusAtPos(cursor, point);
    if (block->GetCharCount() == 0)
        cursor.caretRect.y0 = cursor.caretRect.y1 - cursor.style.fontSize;
    PdfAnnot* annot = m_manager->FindAnnot(objectNumber);
    // A block that lacks text is not edited: its box stays as the file has it.
    if (!annot || !annot->IsTextBlockFaithful())
        return true;
    // An empty comment whose caret would stand below its box grows downward. Both edges are
    // taken in rotated page space.
    const float border = annot->GetBorderStyle().width;
    const PdfRect box = m_page->PdfToRotatedRect(annot->GetRect());
    PdfRect frame = ShrunkBy(box, border);
    if (cursor.caretRect.y0 < box.y0) {
        frame.y0 = cursor.caretRect.y0 - 1;
        const PdfRect grown{frame.x0 - border, frame.y0 - border, frame.x1 + border, frame.y1 + border};
        PdfRect rect = m_page->RotatedToPdfRect(grown);
        rect.Normalize();
        if (rect.IsBounded())
            annot->SetRect(rect);
    }
    return true;
}

bool PdfFreeTextEditor::KillCommentFocus(int objectNumber)
{
    m_manager->InvalidateElementBoxes();
    PdfTextBlock* block = GetCommentTextBlock(objectNumber);
    if (!block || !TextCursor())
        return false;
    block->KillFocus();
    ClearSelection(*TextCursor());
    return block->GetCharCount() > 0;
}

int PdfFreeTextEditor::MoveCommentCursor(int objectNumber, int direction)
{
    PdfTextBlock* block = GetCommentTextBlock(objectNumber);
    if (!block || !TextCursor())
        return 0;
    ClearSelection(*TextCursor());
    return block->MoveCursor(*TextCursor(), direction) ? 1 : 0;
}

// Edits as undo steps.

template <typename Edit>
bool PdfFreeTextEditor::EditCommentText(int commentId, Edit edit)
{
    std::unique_ptr<PdfCompositeUndoRedoCmd> composite(new PdfCompositeUndoRedoCmd());
    auto* marker = new PdfCommentUndoRedoCmd(m_page->GetDocument(), PdfCommentUndoRedoCmd::kTextEdit);
    marker->pageId = m_page->GetObjectId();
    marker->commentId = m_manager->GetCommentRecordById(commentId).id;
    if (marker->commentId == 0)
        marker->commentId = static_cast<uint32_t>(commentId);
    composite->Append(marker);
    if (!edit(composite.get()))
        return false;
    // A closing marker too: the markers write the text back into the dictionary, the first one
    // last on undo, the closing one last on redo.
    auto* closing = new PdfCommentUndoRedoCmd(m_page->GetDocument(), PdfCommentUndoRedoCmd::kTextEdit);
    closing->pageId = marker->pageId;
    closing->commentId = marker->commentId;
    composite->Append(closing);
    m_manager->PushUndoCommand(composite.release());
    m_manager->RefreshCommentAppearance(commentId);
    return true;
}

bool PdfFreeTextEditor::AddCharInComment(int id, uint32_t codePoint)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return AddCommentChar(id, codePoint, c); });
}

bool PdfFreeTextEditor::DeleteCharInComment(int id, bool before)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return DeleteCommentChar(id, before, c); });
}

bool PdfFreeTextEditor::AddTextLinesInComment(int id, const std::vector<std::vector<uint32_t>>& lines)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return InsertCommentTextLines(id, lines, c); });
}

bool PdfFreeTextEditor::DeleteCommentSelection(int id)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return DeleteCommentSelection(id, c); });
}

bool PdfFreeTextEditor::SetCommentFontName(int id, const std::string& name)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return SetCommentFontName(id, name, c); });
}

bool PdfFreeTextEditor::SetCommentFontSize(int id, float size)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return SetCommentFontSize(id, size, c); });
}

bool PdfFreeTextEditor::SetCommentFontColor(int id, float r, float g, float b)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return SetCommentFontColor(id, r, g, b, c); });
}

bool PdfFreeTextEditor::SetCommentBold(int id, bool on)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return SetCommentBold(id, on, c); });
}

bool PdfFreeTextEditor::SetCommentItalic(int id, bool on)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return SetCommentItalic(id, on, c); });
}

bool PdfFreeTextEditor::SetCommentUnderline(int id, bool on)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return SetCommentUnderline(id, on, c); });
}

bool PdfFreeTextEditor::SetCommentStrikethrough(int id, bool on)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return SetCommentStrikethrough(id, on, c); });
}

bool PdfFreeTextEditor::SetCommentSuperscript(int id, bool on)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return SetCommentSuperscript(id, on, c); });
}

bool PdfFreeTextEditor::SetCommentSubscript(int id, bool on)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return SetCommentSubscript(id, on, c); });
}

bool PdfFreeTextEditor::SetCommentCharScale(int id, float scale)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return SetCommentCharScale(id, scale, c); });
}

bool PdfFreeTextEditor::SetCommentCharSpacing(int id, float spacing)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return SetCommentCharSpacing(id, spacing, c); });
}

bool PdfFreeTextEditor::SetCommentAlignment(int id, int alignment)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return SetCommentAlignment(id, alignment, c); });
}

bool PdfFreeTextEditor::SetCommentLineGap(int id, float gap)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return SetCommentLineGap(id, gap, c); });
}

bool PdfFreeTextEditor::SetCommentParagraphGap(int id, float gap)
{
    return EditCommentText(id, [&](PdfCompositeUndoRedoCmd* c) { return SetCommentParagraphGap(id, gap, c); });
}

} // namespace folvane
