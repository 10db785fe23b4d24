/*
 * Cuts annotation strings into tokens, reduces tokens to their number characters and reads text as
 * a float; the functions are independent.
 */
#include "annot/PdfAnnotText.h"

#include <locale>
#include <sstream>

namespace folvane {

std::vector<std::string> SplitAtChar(const std::string& text, char separator)
{
    std::vector<std::string> tokens;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == separator) {
            // With ',' the text "a,,b," gives "a", "" and "b".
            tokens.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        tokens.push_back(text.substr(start));
    return tokens;
}

std::string KeepNumberChars(const std::string& token, bool hex)
{
    std::string kept;
    for (char c : token) {
        if (c == ' ')
            break;
        const bool digit = c >= '0' && c <= '9';
        const bool keep = hex ? digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')
                              : digit || c == '.' || (c >= 'A' && c <= 'F');
        // Other characters are skipped without ending the token: without hex, "-12.5pt" gives
        // "12.5".
        if (keep)
            kept += c;
    }
    return kept.empty() ? std::string("0") : kept;
}

float ReadDecimal(const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    float value = 0.0f;
    // A number too large for a float fails here too and gives 0.
    if (!(in >> value))
        return 0.0f;
    return value;
}

} // namespace folvane
