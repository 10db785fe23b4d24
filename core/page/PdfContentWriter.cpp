/*
 * Turns a holder's objects into content stream text and hands the finished bytes to the holder in
 * one call. The text is built in memory first, so the holder gets a complete stream. Both methods
 * skip a missing holder, and an unmodified one unless forced.
 */
#include "page/PdfContentWriter.h"

#include <sstream>

#include "page/PdfContentFormat.h"
#include "page/PdfPageObject.h"
#include "page/PdfPageObjectHolder.h"

namespace folvane {

int PdfContentWriter::Write(bool force)
{
    if (!m_holder || (!m_holder->IsModified() && !force))
        return 1;
    std::ostringstream out;
    PdfContentFormat::PrepareStream(out);
    m_holder->WriteObjects(out);
    const std::string text = out.str();
    m_holder->WriteContentStream(text.data(), text.size());
    return 1;
}

int PdfContentWriter::WriteWrapped(bool force, const PdfMatrix& matrix)
{
    if (!m_holder || (!m_holder->IsModified() && !force))
        return 1;
    std::ostringstream out;
    PdfContentFormat::PrepareStream(out);
    // The q and Q pair confines the matrix to these objects.
    out << "q ";
    PdfPageObject::WriteMatrixNumbers(out, matrix);
    out << " cm ";
    m_holder->WriteObjects(out);
    out << " Q";
    const std::string text = out.str();
    return m_holder->WriteContentStream(text.data(), text.size());
}

} // namespace folvane
