#pragma once

#include <string>

#include "fz/FzObject.h"

namespace folvane {

class PdfPageObjectHolder;

// Adds decorations to a page whose objects were never read, the way an overlay does: the new
// objects go into content streams of their own, before the page's streams (behind) or after
// them (on top, the page's content then wrapped in q/Q so that the state it leaves does not
// move them). The page's own streams stay byte for byte; whoever reads the page later reads
// all its streams as one content, the decorations' marks included.
class PdfDecorationAppender {
public:
    // Decoded content bytes the scan reads at most; a longer content is read the long way.
    static constexpr int64_t kMaxScanBytes = int64_t(64) << 20;
    // Saves a content may nest, or leave open at its end (each then takes a restore after it).
    // Each add on top wraps the content one save deeper: past this the add takes the long way,
    // which writes the page as one stream again.
    static constexpr int kMaxSaveDepth = 64;

    // Reads the page's content once, without making objects of it. It can take streams beside
    // it when it is none, a stream or an array of streams that reads completely and without a
    // syntax error, never restores more than it saved, ends outside text objects and marked
    // content, nests no more than kMaxSaveDepth saves, and has no marked content whose properties
    // are those of a decoration of `replacedType` (/Type /Pagination, /Subtype that name: what
    // a replace would have to find; empty for an add that replaces nothing).
    static PdfDecorationAppender Scan(const FzObject& contents, const FzObject& resources,
                                      const std::string& replacedType);

    bool CanAppend() const { return m_canAppend; }

    // The number of the "q" stream the document's pages share (0 before there is one; set when
    // one is made); it must outlive the appender's use.
    void ShareOpenStream(int* number) { m_openNumber = number; }

    // Writes the page's objects into new streams of the page's /Contents: the first `behind`
    // before the page's content, the others after it. False, the page's /Contents unchanged,
    // when a stream could not be made or a modified form inside an object could not store its
    // content.
    bool Append(PdfPageObjectHolder* page, int behind) const;

private:
    int* m_openNumber = nullptr;
    bool m_canAppend = false;
    bool m_hasContent = false;
    int m_openSaves = 0;
};

} // namespace folvane
