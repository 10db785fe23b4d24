#pragma once

// A stand-in for the engine's exported functions, for testing the facade alone: every call is
// recorded with its arguments, and returns what the test scripted (0 unless told). A call can
// be made to block until the test lets it go, and a handler may write out values or throw.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

struct FakeArg {
    enum Kind { Int, Float, Pointer, Text };
    Kind kind = Int;
    int64_t i = 0;
    double f = 0;
    const void* p = nullptr;
    std::string s; // a zero-terminated input string, copied

    template <typename T>
    static FakeArg Of(T value)
    {
        FakeArg a;
        if constexpr (std::is_same<T, const char*>::value) {
            a.kind = Text;
            a.p = value;
            if (value)
                a.s = value;
        } else if constexpr (std::is_pointer<T>::value) {
            a.kind = Pointer;
            a.p = reinterpret_cast<const void*>(value);
        } else if constexpr (std::is_floating_point<T>::value) {
            a.kind = Float;
            a.f = value;
        } else {
            a.kind = Int;
            a.i = static_cast<int64_t>(value);
        }
        return a;
    }

    // How a call is compared in tests: "7", "f:10.5", "p:0x10", "null", "s:text".
    std::string Show() const;
    // The out pointer of this argument, for a handler that fills it.
    template <typename T>
    T* Out() const
    {
        return const_cast<T*>(static_cast<const T*>(p));
    }
};

struct FakeCall {
    std::string function;
    std::vector<FakeArg> args;
    // Entered while another call was held blocked.
    bool whileBlocked = false;

    std::vector<std::string> Shown() const;
};

class FakeEngine {
public:
    using Handler = std::function<int64_t(const std::vector<FakeArg>&)>;

    static FakeEngine& Instance();

    // Forgets the calls, scripts and blocks.
    void Reset();
    // Forgets the calls only.
    void ClearCalls();
    // Every later call of the function returns value.
    void Return(const std::string& function, int64_t value);
    // Successive calls return these values; the last one repeats.
    void ReturnSequence(const std::string& function, std::vector<int64_t> values);
    // The handler answers (and may fill out values or throw) instead of a scripted value.
    void OnCall(const std::string& function, Handler handler);
    // The next call of the function waits inside the engine until Unblock.
    void BlockNext(const std::string& function);
    // Waits until the blocked call has entered.
    void WaitUntilBlocked();
    void Unblock();

    std::vector<FakeCall> Calls() const;
    std::vector<FakeCall> CallsOf(const std::string& function) const;
    int CountOf(const std::string& function) const;

    // For the generated functions.
    int64_t Enter(const char* function, std::vector<FakeArg> args);
    template <typename R>
    static R As(int64_t value)
    {
        if constexpr (std::is_pointer<R>::value)
            return reinterpret_cast<R>(static_cast<intptr_t>(value));
        else
            return static_cast<R>(value);
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<FakeCall> m_calls;
    std::map<std::string, std::vector<int64_t>> m_results;
    std::map<std::string, Handler> m_handlers;
    std::string m_blockNext;
    bool m_blocked = false;
    bool m_release = false;
};
