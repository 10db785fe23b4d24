/*
 * Records each call that reaches the fake engine and answers it from what the test scripted, using
 * one shared instance whose state is guarded by a mutex. Calls arrive in Enter, which notes the
 * call, holds it if the test asked for that, and then picks a handler or the next scripted value.
 * To hold a call, a test uses BlockNext, starts the call on another thread, waits in
 * WaitUntilBlocked and ends with Unblock.
 */
#include "FakeEngine.h"

#include <cstdio>

namespace {

// As the tables write a pointer they expect.
std::string PointerText(const void* p)
{
    if (!p)
        return "null";
    char text[32];
    // The look of %p is up to the C library, so an expected text has to be formatted the same way
    // and not typed in by hand.
    std::snprintf(text, sizeof text, "p:%p", p);
    return text;
}

} // namespace

std::string FakeArg::Show() const
{
    switch (kind) {
    case Int: return std::to_string(i);
    case Float: {
        char text[32];
        // Nine significant digits tell any two float values apart, while 1.5 still shows as f:1.5.
        std::snprintf(text, sizeof text, "f:%.9g", f);
        return text;
    }
    case Pointer: return PointerText(p);
    // The prefix keeps a null string, shown as null, apart from the text "null", shown as s:null.
    case Text: return p ? "s:" + s : "null";
    }
    return "?";
}

std::vector<std::string> FakeCall::Shown() const
{
    std::vector<std::string> shown;
    for (const FakeArg& a : args)
        shown.push_back(a.Show());
    return shown;
}

FakeEngine& FakeEngine::Instance()
{
    static FakeEngine engine;
    return engine;
}

// Not to be used while a call is held: m_release goes back to false without a wake-up, so the held
// call would keep waiting.
void FakeEngine::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
    m_results.clear();
    m_handlers.clear();
    m_blockNext.clear();
    m_blocked = false;
    m_release = false;
}

void FakeEngine::ClearCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

void FakeEngine::Return(const std::string& function, int64_t value)
{
    ReturnSequence(function, {value});
}

void FakeEngine::ReturnSequence(const std::string& function, std::vector<int64_t> values)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Enter looks for a handler first, so one left over from before would hide the new values.
    m_handlers.erase(function);
    m_results[function] = std::move(values);
}

void FakeEngine::OnCall(const std::string& function, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results.erase(function);
    m_handlers[function] = std::move(handler);
}

void FakeEngine::BlockNext(const std::string& function)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_blockNext = function;
    m_blocked = false;
    m_release = false;
}

void FakeEngine::WaitUntilBlocked()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_blocked; });
}

void FakeEngine::Unblock()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_release = true;
    m_changed.notify_all();
}

std::vector<FakeCall> FakeEngine::Calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::vector<FakeCall> FakeEngine::CallsOf(const std::string& function) const
{
    std::vector<FakeCall> calls;
    // Calls returns a copy, so moving entries out of it leaves the record whole.
    for (FakeCall& call : Calls())
        if (call.function == function)
            calls.push_back(std::move(call));
    return calls;
}

int FakeEngine::CountOf(const std::string& function) const
{
    return static_cast<int>(CallsOf(function).size());
}

int64_t FakeEngine::Enter(const char* function, std::vector<FakeArg> args)
{
    Handler handler;
    int64_t result = 0;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The flag is worked out before this call can block, so a held call is not marked by its
        // own wait. The arguments are copied because a handler still needs them below.
        FakeCall call{function, args, m_blocked && !m_release};
        m_calls.push_back(std::move(call));
        if (!m_blockNext.empty() && m_blockNext == function) {
            // Cleared before the wait, so further calls of the same function pass through while
            // this one is held.
            m_blockNext.clear();
            m_blocked = true;
            m_changed.notify_all();
            // The wait gives up the mutex, which lets other threads record calls in the meantime.
            m_changed.wait(lock, [&] { return m_release; });
            m_blocked = false;
        }
        auto h = m_handlers.find(function);
        if (h != m_handlers.end()) {
            handler = h->second;
        } else {
            auto r = m_results.find(function);
            if (r != m_results.end() && !r->second.empty()) {
                result = r->second.front();
                // The last value is never removed: a script of 1, 2 answers 1, 2, 2 and so on.
                if (r->second.size() > 1)
                    r->second.erase(r->second.begin());
            }
        }
    }
    // The handler runs after the mutex is given up, so it can use the fake itself, and a throw
    // leaves nothing locked.
    return handler ? handler(args) : result;
}
