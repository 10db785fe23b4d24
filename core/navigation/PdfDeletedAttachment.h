#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fz/FzBuffer.h"
#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"

namespace folvane {

// A document-level attachment taken out of the list, held by the undo steps that may link it
// again. Until the next save its objects stay in the document. The save takes the file
// filespec and its embedded-file streams out of the document, so that the saved file
// does not carry them, and this object keeps them, the streams' bytes as stored, until the
// last step holding it leaves the history.
class PdfDeletedAttachment {
public:
    explicit PdfDeletedAttachment(int32_t number) : m_number(number) {}
    PdfDeletedAttachment(const PdfDeletedAttachment&) = delete;
    PdfDeletedAttachment& operator=(const PdfDeletedAttachment&) = delete;

    int32_t GetObjectNumber() const { return m_number; }
    bool IsTakenOut() const { return m_takenOut; }

    // Deletes the filespec and its embedded-file streams from the document, keeping
    // copies when keep is set. Streams named in shared (another attachment's too) stay.
    void TakeOut(FzLibDoc doc, const std::unordered_set<int>& shared, bool keep);
    // Puts the kept objects back at their numbers and gives the filespec's reference;
    // empty when they cannot all come back, the document then left as it was.
    FzObject PutBack(FzLibDoc doc);

private:
    struct Stream {
        int number = 0;
        FzObject dict;
        FzBuffer data;
        std::vector<std::string> keys; // the EF keys that name it
    };

    int32_t m_number;
    bool m_takenOut = false;
    // False when a stream's bytes could not be read: such a copy is never put back.
    bool m_whole = false;
    FzObject m_spec;
    std::vector<Stream> m_streams;
};

} // namespace folvane
