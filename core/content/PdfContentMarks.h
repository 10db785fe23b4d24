#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fz/FzObject.h"
#include "types/PdfRefCounted.h"
#include "types/PdfCowRef.h"

namespace folvane {

// One open marked-content sequence.
struct PdfContentMark {
    std::string tag;          // without its slash
    std::string propertyName; // a Properties resource name, or empty
    FzObject properties;      // an inline properties dictionary, or empty
    // Which BDC/BMC of the content opened it (0: none, made by editing): the objects of one
    // sequence share the number, so that writing opens it once around all of them.
    uint64_t sequence = 0;
    // Opened between BT and ET, where it goes back when it marks one text object alone.
    bool inText = false;
};

// The marked-content sequences a page object stands in, outermost first. Shared between the
// parser's states and the objects; adding a mark is copy-on-write.
class PdfContentMarks {
public:
    class Data : public PdfRefCounted {
    public:
        Data() = default;
        Data(const Data& other) = default;
        ~Data() override;

        std::vector<PdfContentMark> marks;
    };

    PdfContentMarks() = default;
    PdfContentMarks(const PdfContentMarks& other) = default;
    PdfContentMarks& operator=(const PdfContentMarks& other) = default;
    ~PdfContentMarks();

    // A handle on a fresh copy of `other`.
    static PdfContentMarks Clone(const Data& other);

    void AddMark(const std::string& tag, const std::string& propertyName, const FzObject& properties,
                 uint64_t sequence = 0, bool inText = false);
    // A number no earlier sequence of the process took.
    static uint64_t NewSequence();
    const std::vector<PdfContentMark>* GetMarks() const { return m_data ? &m_data.Get()->marks : nullptr; }
    // The marks opened outside BT, outermost first: those new text beside a marked text joins.
    PdfContentMarks OutsideText() const;
    bool HasMarks() const { return m_data && !m_data.Get()->marks.empty(); }
    const Data* GetData() const { return m_data.Get(); }

private:
    PdfCowRef<Data> m_data;
};

} // namespace folvane
