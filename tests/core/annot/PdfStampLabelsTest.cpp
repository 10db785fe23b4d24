// The localized stamp labels: table choice by locale tag, labels and sizes where they are easy
// to get wrong, the corrected words, and the three label operations answering only their own
// index range.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "annot/PdfAnnot.h"
#include "annot/PdfAnnotAppearanceBuilder.h"
#include "annot/PdfStampLabels.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "annot/PdfPageAnnotManager.h"

namespace {

using folvane::PdfStampLabels;

// Copies the label into a string, so two results compare by content and not by pointer. An index
// without a label gives an empty string, so two missing labels would compare equal; a caller must
// also compare one of them with the expected word.
std::u32string Text(PdfStampLabels::Table table, int index)
{
    const folvane::PdfStampLabel* label = PdfStampLabels::Find(table, index);
    return label ? std::u32string(label->text) : std::u32string();
}

TEST(PdfStampLabelsTest, TableByLocaleTag)
{
    // kChinese is both the answer for zh-CN and the fallback for an unknown or empty tag. The
    // language part alone doesn't match: fr-CA falls back although there is a kFrFR table, and so
    // does en-GB.
    const std::vector<std::pair<std::string, PdfStampLabels::Table>> cases = {
        {"en-US", PdfStampLabels::kEnUS}, {"de-DE", PdfStampLabels::kDeDE}, {"ru-RU", PdfStampLabels::kRuRU},
        {"ja-JP", PdfStampLabels::kJaJP}, {"zh-TW", PdfStampLabels::kZhTW}, {"ko-KR", PdfStampLabels::kKoKR},
        {"pl-PL", PdfStampLabels::kPlPL}, {"zh-CN", PdfStampLabels::kChinese}, {"", PdfStampLabels::kChinese},
        {"fr-CA", PdfStampLabels::kChinese}, {"en-GB", PdfStampLabels::kChinese},
        // Exact and case-sensitive.
        {"en-us", PdfStampLabels::kChinese}, {"en-US ", PdfStampLabels::kChinese},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, PdfStampLabels::TableForLocale(c.first)) << c.first;
}

TEST(PdfStampLabelsTest, LabelsAndSizes)
{
    struct Case {
        PdfStampLabels::Table table;
        int index;
        std::u32string text; // empty: no label
        // Read only when text is non-empty; the 0 in the unlabelled rows is a filler.
        float size;
    };
    const std::vector<Case> cases = {
        {PdfStampLabels::kEnUS, 0, U"APPROVED", 22},
        {PdfStampLabels::kRuRU, 16, U"ПРЕДВАРИТЕЛЬНЫЕ РЕЗУЛЬТАТЫ", 7.5f},
        {PdfStampLabels::kRuRU, 27, U"ПОДПИШИТЕСЬ ЗДЕСЬ", 9.5f},
        {PdfStampLabels::kJaJP, 25, U"ここにイニシャルを入れてください", 7},
        {PdfStampLabels::kJaJP, 0, U"承認済み", 26},
        {PdfStampLabels::kChinese, 10, U"未批准", 34},
        {PdfStampLabels::kChinese, 16, U"初步结果", 34},
        {PdfStampLabels::kChinese, 27, U"在此签名", 24},
        {PdfStampLabels::kChinese, 21, U"已签收", 18},
        {PdfStampLabels::kPlPL, 28, U"ŚWIADEK", 17},
        {PdfStampLabels::kPtPT, 24, U"ACEITO", 22},
        // Corrected words keep their sizes.
        {PdfStampLabels::kRuRU, 19, U"УТВЕРЖДЕНО", 16},
        {PdfStampLabels::kRuRU, 20, U"КОНФИДЕНЦИАЛЬНО", 12.5f},
        {PdfStampLabels::kFrFR, 11, U"PROBLÈME INTERNE", 12},
        {PdfStampLabels::kZhTW, 2, U"機密", 26},
        {PdfStampLabels::kZhTW, 15, U"僅供參考", 26},
        // No label: AsIs and the other unlabelled standard names, symbols, out of range.
        {PdfStampLabels::kEnUS, 1, U"", 0},
        {PdfStampLabels::kChinese, 13, U"", 0},
        {PdfStampLabels::kDeDE, 29, U"", 0},
        {PdfStampLabels::kEnUS, -1, U"", 0},
        {PdfStampLabels::kEnUS, 32, U"", 0},
    };
    for (const Case& c : cases) {
        // The loop goes on after a failed EXPECT, and the text comparison below prints no strings,
        // so this trace is what identifies the case.
        SCOPED_TRACE(::testing::Message() << "table " << c.table << " index " << c.index);
        const folvane::PdfStampLabel* label = PdfStampLabels::Find(c.table, c.index);
        if (c.text.empty()) {
            EXPECT_FALSE(label);
            continue;
        }
        // Fatal, because the next lines dereference label; the remaining cases and the checks
        // after the loop are then skipped.
        ASSERT_TRUE(label);
        EXPECT_TRUE(std::u32string(label->text) == c.text);
        EXPECT_FLOAT_EQ(c.size, label->size);
    }
    // Reviewed and revised are one word in Spanish and Portuguese.
    for (PdfStampLabels::Table t : {PdfStampLabels::kEsES, PdfStampLabels::kPtPT})
        EXPECT_TRUE(Text(t, 22) == Text(t, 23) && Text(t, 22) == U"REVISADO");
    // Every table labels the same indices.
    for (int t = 0; t < PdfStampLabels::kTableCount; ++t) {
        // Runs over indices 0 to 28, the last labelled one; the case list above covers 29 and
        // beyond.
        for (int index = 0; index < 29; ++index) {
            // Six gaps, which leaves 23 labels in each table. A new table has to leave out exactly
            // these indices.
            const bool unlabelled = index == 1 || index == 3 || index == 5 || index == 6 || index == 12 || index == 13;
            EXPECT_EQ(!unlabelled, PdfStampLabels::Find(static_cast<PdfStampLabels::Table>(t), index) != nullptr)
                << t << " " << index;
        }
    }
}

// ColorOf takes no table, so a stamp has the same colour in every language. Indices 1 and 29 have
// no label and give a default-constructed colour.
TEST(PdfStampLabelsTest, ColoursByIndex)
{
    struct Case {
        int index;
        folvane::PdfColor want;
    };
    // Components run from 0 to 1. The first three colours are written as n/255 to six places, for
    // example 152/255 = 0.596078; the dynamic one has three places.
    const folvane::PdfColor green(0, 0.596078f, 0.015686f), red(1, 0.156863f, 0.156863f),
        blue(0.047059f, 0.392157f, 0.749020f), dynamic(0.157f, 0.604f, 0.345f);
    const std::vector<Case> cases = {{0, green}, {7, green}, {28, green}, {2, red},  {26, red},
                                     {4, blue},  {16, blue}, {19, dynamic}, {23, dynamic}, {1, {}}, {29, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(c.want, PdfStampLabels::ColorOf(c.index)) << c.index;
}

// Indices 18, 19, 23 and 24 have labels in every table, so when an operation refuses one of them
// the cause is its range and not a missing label. Index 1 is the opposite case: refused by the
// standard operation because it has no label.
TEST(PdfStampLabelsTest, EachOperationAnswersItsOwnRange)
{
    // Declared before the document, so it is destroyed after it.
    fzdoctest::TempDir dir;
    std::unique_ptr<folvane::PdfDocument> doc(annottest::OpenWithAnnots(
        dir, "", "/MediaBox [0 0 200 200]", {"<< /Type /Annot /Subtype /Stamp /Rect [0 0 10 10] /C [0 0 1] >>"}));
    ASSERT_TRUE(doc);
    folvane::PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    folvane::PdfAnnot* annot = page->GetAnnotManager()->FindAnnot(4);
    ASSERT_TRUE(annot);
    folvane::PdfAnnotAppearanceBuilder& builder = *doc->GetAnnotAppearanceBuilder();
    using Op = bool (folvane::PdfAnnotAppearanceBuilder::*)(folvane::PdfAnnot&, PdfStampLabels::Table, int,
                                                            std::vector<int32_t>&);
    struct Case {
        const char* name;
        // The three operations share one signature, so a member pointer lets a single loop drive
        // them all.
        Op op;
        int index;
        bool want;
    };
    const std::vector<Case> cases = {
        {"standard 0", &folvane::PdfAnnotAppearanceBuilder::ApplyStandardStampLabel, 0, true},
        {"standard AsIs", &folvane::PdfAnnotAppearanceBuilder::ApplyStandardStampLabel, 1, false},
        {"standard 19", &folvane::PdfAnnotAppearanceBuilder::ApplyStandardStampLabel, 19, false},
        {"dynamic 19", &folvane::PdfAnnotAppearanceBuilder::ApplyDynamicStampLabel, 19, true},
        {"dynamic 24", &folvane::PdfAnnotAppearanceBuilder::ApplyDynamicStampLabel, 24, false},
        {"dynamic 18", &folvane::PdfAnnotAppearanceBuilder::ApplyDynamicStampLabel, 18, false},
        {"sign here 28", &folvane::PdfAnnotAppearanceBuilder::ApplySignHereStampLabel, 28, true},
        {"sign here 23", &folvane::PdfAnnotAppearanceBuilder::ApplySignHereStampLabel, 23, false},
        {"sign here 29", &folvane::PdfAnnotAppearanceBuilder::ApplySignHereStampLabel, 29, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one annotation, so colour, size and code points are reset each time to
        // values that no label used here produces. Otherwise a result left by an earlier success
        // could pass for this one's.
        annot->SetColor(folvane::PdfColor(0, 0, 1));
        annot->SetFontSize(3);
        std::vector<int32_t> codePoints = {'x'};
        // The inner parentheses are required: a call binds tighter than .*, so the member pointer
        // must be applied to the builder first.
        EXPECT_EQ(c.want, (builder.*c.op)(*annot, PdfStampLabels::kEnUS, c.index, codePoints));
        // A refused index must leave all three outputs as they were, not just return false.
        if (!c.want) {
            EXPECT_EQ(folvane::PdfColor(0, 0, 1), annot->GetColor());
            EXPECT_FLOAT_EQ(3, annot->GetFontSize());
            EXPECT_EQ(std::vector<int32_t>{'x'}, codePoints);
            continue;
        }
        const folvane::PdfStampLabel* label = PdfStampLabels::Find(PdfStampLabels::kEnUS, c.index);
        // The old content is replaced, not appended to: index 0 gives the eight code points of
        // APPROVED with no leading 'x'. The text ends with a zero, which is not part of the
        // result.
        EXPECT_EQ(std::vector<int32_t>(label->text, label->text + std::u32string(label->text).size()), codePoints);
        EXPECT_FLOAT_EQ(label->size, annot->GetFontSize());
        const folvane::PdfColor c3 = annot->GetColor();
        // Fatal, since the next line indexes the components.
        ASSERT_EQ(3u, c3.size());
        // The green component is enough to tell a new colour from the reset one, where it is 0:
        // index 0 expects 0.596078 and index 19 expects 0.604.
        EXPECT_NEAR(PdfStampLabels::ColorOf(c.index)[1], c3[1], 1e-5);
    }
}

} // namespace
