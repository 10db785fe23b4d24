#include "document/PdfSecureString.h"

#include <cstring>
#include <string.h>

namespace folvane {

PdfSecureString& PdfSecureString::operator=(const PdfSecureString& other)
{
    if (this != &other)
        Assign(other.m_value);
    return *this;
}

void PdfSecureString::Wipe()
{
    // capacity() bytes and the terminator belong to the buffer, also in the short form.
    explicit_bzero(&m_value[0], m_value.capacity());
    m_value.clear();
}

void PdfSecureString::Assign(const std::string& text)
{
    Wipe();
    if (text.size() > m_value.capacity()) {
        // Growing moves the bytes: give up the wiped buffer before the copy is made.
        std::string().swap(m_value);
    }
    m_value.assign(text);
}

void PdfSecureString::Assign(const char* text)
{
    Wipe();
    const size_t length = text ? std::strlen(text) : 0;
    if (length > m_value.capacity())
        std::string().swap(m_value);
    m_value.assign(text ? text : "", length);
}

} // namespace folvane
