#pragma once

#include <utility>

// Owns one engine handle and releases it with the engine's matching destroy function exactly
// once. Movable, not copyable; the size of one pointer. Header-only, so a caller's holder calls
// the engine directly and needs no export of its own.
template <typename Handle, void (*ReleaseFn)(Handle)>
class FolvaneHandleHolder {
public:
    FolvaneHandleHolder() noexcept = default;
    explicit FolvaneHandleHolder(Handle handle) noexcept : m_handle(handle) {}
    ~FolvaneHandleHolder() { Reset(); }

    FolvaneHandleHolder(const FolvaneHandleHolder&) = delete;
    FolvaneHandleHolder& operator=(const FolvaneHandleHolder&) = delete;

    FolvaneHandleHolder(FolvaneHandleHolder&& other) noexcept : m_handle(other.Release()) {}
    FolvaneHandleHolder& operator=(FolvaneHandleHolder&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    Handle Get() const noexcept { return m_handle; }
    explicit operator bool() const noexcept { return m_handle != nullptr; }

    // Gives the handle up without releasing it; the caller then owns it.
    Handle Release() noexcept { return std::exchange(m_handle, nullptr); }

    // Releases the held handle (when any) and takes the new one.
    void Reset(Handle handle = nullptr) noexcept
    {
        Handle old = std::exchange(m_handle, handle);
        if (old)
            ReleaseFn(old);
    }

private:
    Handle m_handle = nullptr;
};
