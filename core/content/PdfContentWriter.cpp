#include "content/PdfContentWriter.h"

#include <sstream>

#include "content/PdfContentFormat.h"
#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"

namespace folvane {

int PdfContentWriter::Write(bool force)
{
    if (!m_holder || (!m_holder->IsModified() && !force))
        return 1;
    m_holder->SettleAddedFonts();
    std::ostringstream out;
    PdfContentFormat::PrepareStream(out);
    // The holder's own text is whole even when a nested form failed to store: it is stored,
    // and the failure is reported.
    const bool nested = m_holder->WriteObjects(out);
    const int stored = Store(out);
    return nested ? stored : 0;
}

int PdfContentWriter::WriteWrapped(bool force, const PdfMatrix& matrix)
{
    if (!m_holder || (!m_holder->IsModified() && !force))
        return 1;
    m_holder->SettleAddedFonts();
    std::ostringstream out;
    PdfContentFormat::PrepareStream(out);
    out << "q ";
    PdfPageObject::WriteMatrixNumbers(out, matrix);
    out << " cm ";
    const bool nested = m_holder->WriteObjects(out);
    out << " Q";
    const int stored = Store(out);
    return nested ? stored : 0;
}

int PdfContentWriter::Store(const std::ostringstream& out)
{
    // A stream that failed on the way holds a truncated text: storing it would lose content.
    if (!out)
        return 0;
    const std::string text = out.str();
    return m_holder->WriteContentStream(text.data(), text.size()) ? 1 : 0;
}

} // namespace folvane
