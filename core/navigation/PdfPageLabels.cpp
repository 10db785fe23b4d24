/*
 * Builds the text label of a page in steps: find the numbering range that covers the index, take
 * its prefix, then append the page's number in the range's style. The two formatters are pure
 * functions of the value, so only the lookup depends on the document.
 */
#include "navigation/PdfPageLabels.h"

#include "model/PdfDocContext.h"
#include "fz/FzNumberTree.h"
#include "fz/FzObject.h"
#include "types/PdfString.h"

namespace folvane {

std::string PdfPageLabels::GetPageLabel(int index) const
{
    if (!m_document || index < 0 || index >= m_document->GetPageCount())
        return std::string();
    FzObject tree = m_document->GetCatalog().DictGet("PageLabels");
    if (!tree.IsDict())
        return std::string();
    int start = 0;
    FzObject range = FzNumberTree::LookupFloor(tree, index, &start);
    // Past this check start is in 0..index, so the subtraction below cannot overflow.
    if (range.IsEmpty() || !range.IsDict() || start < 0)
        return std::to_string(static_cast<int64_t>(index) + 1);

    std::string label;
    FzObject prefix = range.DictGet("P");
    if (prefix.IsString())
        label = prefix.ToPdfString().ToUtf8();
    FzObject first = range.DictGet("St");
    // Numbering restarts in each range: with start 4 and St 3, index 7 gives 3 + 3 = 6.
    const int64_t value = (first.IsInt() ? first.ToInt() : 1) + static_cast<int64_t>(index - start);

    FzObject styleObject = range.DictGet("S");
    std::string style;
    if (styleObject.IsName())
        style = styleObject.ToName();
    else if (styleObject.IsString())
        style = styleObject.ToPdfString().ToUtf8();
    // Without a style matched here the label is the prefix alone, possibly empty.
    if (style == "D")
        label += std::to_string(value);
    else if (style == "R" || style == "r")
        label += FormatRomanNumeral(value, style == "R");
    else if (style == "A" || style == "a")
        label += FormatLetterNumeral(value, style == "A");
    return label;
}

std::string PdfPageLabels::FormatRomanNumeral(int64_t value, bool upper)
{
    static const int kValues[13] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
    static const char* const kUpper[13] = {"M", "CM", "D", "CD", "C", "XC", "L", "XL", "X", "IX", "V", "IV", "I"};
    static const char* const kLower[13] = {"m", "cm", "d", "cd", "c", "xc", "l", "xl", "x", "ix", "v", "iv", "i"};
    // Bounds the output: at most 999 thousands remain, each written as one M.
    value %= 1000000;
    std::string out;
    if (value <= 0)
        return out;
    // Greedy from the largest; the subtractive pairs in the table make 1994 come out as MCMXCIV.
    for (int i = 0; i < 13; ++i) {
        while (value >= kValues[i]) {
            out += upper ? kUpper[i] : kLower[i];
            value -= kValues[i];
        }
    }
    return out;
}

std::string PdfPageLabels::FormatLetterNumeral(int64_t value, bool upper)
{
    // Below 1 there is no letter: a negative start would name characters before 'A'.
    if (value <= 0)
        return std::string();
    // q counts full alphabets passed, r picks the letter: 28 gives q 1, r 1, so BB.
    const int64_t q = (value - 1) / 26;
    const int64_t r = (value - 1) - 26 * q;
    const int64_t count = (q + 1) % 1000;
    if (count <= 0)
        return std::string();
    return std::string(static_cast<size_t>(count), static_cast<char>((upper ? 'A' : 'a') + r));
}

} // namespace folvane
