/*
 * Counts operators and puts the stop question at the 256th, the 512th and so on.
 */
#include "content/PdfParseStop.h"

namespace folvane {

bool PdfParseStop::BeforeOperator()
{
    if (m_stopped)
        return true;
    ++m_operators;
    if (m_operators % kOperatorsPerQuestion != 0)
        return false;
    ++m_questions;
    m_stopped = m_question && m_question();
    return m_stopped;
}

} // namespace folvane
