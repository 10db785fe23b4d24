#pragma once

#include <utility>

namespace folvane {

// Shared, copy-on-write reference to a record derived from PdfRefCounted. Copies share the
// record; Write() makes it exclusive first (creating it when there is none, copying it when it
// is shared), so a record is never changed while another handle sees it.
template <typename Record>
class PdfCowRef {
public:
    PdfCowRef() = default;
    PdfCowRef(const PdfCowRef& other) : m_record(other.m_record)
    {
        if (m_record)
            m_record->AddRef();
    }
    PdfCowRef(PdfCowRef&& other) noexcept : m_record(other.m_record) { other.m_record = nullptr; }
    PdfCowRef& operator=(const PdfCowRef& other)
    {
        if (m_record != other.m_record) {
            if (other.m_record)
                other.m_record->AddRef();
            Reset();
            m_record = other.m_record;
        }
        return *this;
    }
    PdfCowRef& operator=(PdfCowRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_record = other.m_record;
            other.m_record = nullptr;
        }
        return *this;
    }
    ~PdfCowRef() { Reset(); }

    const Record* Get() const { return m_record; }
    explicit operator bool() const { return m_record != nullptr; }

    // The exclusive record, made from `args` when there is none.
    template <typename... Args>
    Record* Write(Args&&... args)
    {
        if (!m_record) {
            m_record = new Record(std::forward<Args>(args)...);
            m_record->AddRef();
        } else if (m_record->GetRefCount() != 1) {
            Record* copy = new Record(*m_record);
            copy->AddRef();
            m_record->Release();
            m_record = copy;
        }
        return m_record;
    }

    // Takes over a record built by the caller (its count is taken from 0 to 1).
    void Adopt(Record* record)
    {
        if (record)
            record->AddRef();
        Reset();
        m_record = record;
    }

    void Reset()
    {
        if (m_record) {
            Record* r = m_record;
            m_record = nullptr;
            r->Release();
        }
    }

private:
    Record* m_record = nullptr;
};

} // namespace folvane
