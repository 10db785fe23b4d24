/*
 * Forwards a signing request to the caller's C record, dropping the two reserved arguments.
 */
#include "SdkSigner.h"

namespace folvane {

int SdkSigner::SignData(const unsigned char* data, uint32_t length, unsigned char* output, uintptr_t, uintptr_t)
{
    if (!m_callback || !m_callback->signData)
        return 0;
    return m_callback->signData(m_callback, data, length, output);
}

} // namespace folvane
