#include "content/PdfGeneralState.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace folvane {

namespace {

bool SameMatrix(const PdfMatrix& x, const PdfMatrix& y)
{
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.e == y.e && x.f == y.f;
}

bool SameRef(const PdfExtGStateRef& ref, const std::string& name, const PdfMatrix& matrix)
{
    return ref.name == name && SameMatrix(ref.matrix, matrix);
}

} // namespace

PdfGeneralState::Data::~Data() = default;

PdfGeneralState::~PdfGeneralState() = default;

uint32_t PdfGeneralState::KeyBit(const char* key)
{
    // The ExtGState entries of the standard that are not applied to other states when read.
    static const char* const kKeys[] = {"RI",  "OP", "op",   "OPM", "BG",  "BG2", "UCR", "UCR2", "TR", "TR2",
                                        "HT",  "FL", "SM",   "SA",  "BM",  "SMask", "CA", "ca",   "AIS", "TK",
                                        "UseBlackPtComp", "HTO"};
    if (!key)
        return 0;
    for (size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i) {
        if (std::strcmp(key, kKeys[i]) == 0)
            return 1u << i;
    }
    return kOtherKeys;
}

void PdfGeneralState::AddExtGState(const std::string& name, const PdfMatrix& matrix, uint32_t keys)
{
    if (const Data* current = m_data.Get()) {
        const std::vector<PdfExtGStateRef>& list = current->extGStates;
        if (!list.empty() && SameRef(list.back(), name, matrix))
            return;
    }
    std::vector<PdfExtGStateRef>& list = m_data.Write()->extGStates;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const PdfExtGStateRef& ref) { return SameRef(ref, name, matrix); }),
               list.end());
    list.push_back(PdfExtGStateRef{name, matrix, keys});
    // From the newest back: an application all of whose entries later ones set again has no
    // effect left. One whose entries are not known stays and covers nothing.
    uint32_t covered = keys;
    size_t kept = list.size() - 1;
    for (size_t i = list.size() - 1; i-- > 0;) {
        const uint32_t k = list[i].keys;
        if (k != 0 && (k & ~covered) == 0)
            continue;
        covered |= k;
        --kept;
        if (kept != i)
            list[kept] = std::move(list[i]);
    }
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(kept));
}

} // namespace folvane
