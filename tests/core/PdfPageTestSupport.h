#pragma once

// Shared helpers of the page-content tests: objects parsed from PDF syntax, forms over new form
// XObjects, a minimal page-object kind and a process locale with a decimal comma.

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(TAVRIN_SANITIZER_RUNTIME)
#include <sanitizer/lsan_interface.h>
#endif

#include <gtest/gtest.h>

#include "TestLibDoc.h"
#include "fz/FzObject.h"
#include "content/PdfContentFormat.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfPageObject.h"

namespace pagetest {

using folvane::FzBuffer;
using folvane::FzObject;

inline folvane::PdfMatrix Translation(float e, float f)
{
    folvane::PdfMatrix m;
    m.e = e;
    m.f = f;
    return m;
}

inline folvane::PdfMatrix Scale(float s)
{
    folvane::PdfMatrix m;
    m.a = s;
    m.d = s;
    return m;
}

inline void ExpectRect(const folvane::PdfRect& expected, const folvane::PdfRect& actual, float tolerance = 1e-3f)
{
    EXPECT_NEAR(expected.x0, actual.x0, tolerance);
    EXPECT_NEAR(expected.y0, actual.y0, tolerance);
    EXPECT_NEAR(expected.x1, actual.x1, tolerance);
    EXPECT_NEAR(expected.y1, actual.y1, tolerance);
}

// holder -> form object A (form outer, Matrix translate 100 0) -> form object B (form inner,
// Matrix scale 2). Placement matrices: A translate 0 50, B identity.
struct NestedForms {
    folvane::PdfForm* outer = nullptr;
    folvane::PdfForm* inner = nullptr;
    folvane::PdfFormObject* outerObject = nullptr;
    folvane::PdfFormObject* innerObject = nullptr;
};

inline NestedForms MakeNestedForms(folvane::PdfPageObjectHolder* holder)
{
    NestedForms n;
    n.outer = folvane::PdfForm::CreateNew(holder, folvane::PdfRect{0, 0, 100, 100}, Translation(100, 0));
    n.outerObject = new folvane::PdfFormObject(holder, n.outer);
    n.outerObject->SetMatrix(Translation(0, 50));
    holder->AppendObject(n.outerObject);
    n.inner = folvane::PdfForm::CreateNew(n.outer, folvane::PdfRect{0, 0, 10, 10}, Scale(2));
    n.innerObject = new folvane::PdfFormObject(n.outer, n.inner);
    n.outer->AppendObject(n.innerObject);
    return n;
}

// A direct object from PDF syntax; empty on a syntax error.
inline FzObject Parse(const TestLibDoc& t, const char* text)
{
    return ParseTestObject(t.Get(), text);
}

// The object as a new indirect object; the reference is returned.
inline FzObject Add(const TestLibDoc& t, const char* text)
{
    return FzObject::AddObject(t.Get(), Parse(t, text));
}

// A stream object holding `bytes` as they are.
inline FzObject AddStream(const TestLibDoc& t, const char* dict, const std::string& bytes)
{
    FzObject ref = FzObject::AddObject(t.Get(), Parse(t, dict));
    ref.SetStreamBuffer(FzBuffer(t.Get(), bytes.data(), bytes.size()));
    return ref;
}

inline std::string Decoded(const FzObject& stream)
{
    FzBuffer b = stream.ReadStream();
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength());
}

inline std::string PrintOf(const FzObject& o)
{
    std::ostringstream s;
    o.Print(s);
    return s.str();
}

// A form over a new form XObject (BBox 0 0 100 100, identity Matrix, empty Resources).
inline std::unique_ptr<folvane::PdfForm> NewForm(const TestLibDoc& t,
                                                  folvane::PdfRect box = folvane::PdfRect{0, 0, 100, 100})
{
    FzObject dict = FzObject::CreateFormXObject(t.Get(), box, folvane::PdfMatrix());
    return std::make_unique<folvane::PdfForm>(nullptr, dict);
}

// A form over a new form XObject without a Resources entry.
inline std::unique_ptr<folvane::PdfForm> NewFormWithoutResources(const TestLibDoc& t)
{
    FzObject dict = FzObject::CreateFormXObject(t.Get(), folvane::PdfRect{0, 0, 100, 100}, folvane::PdfMatrix());
    dict.DictDelete("Resources");
    return std::make_unique<folvane::PdfForm>(nullptr, dict);
}

// The smallest page-object kind: the common frame with colours and stroke state around a body
// that only names itself.
class TestObject : public folvane::PdfPageObject {
public:
    explicit TestObject(folvane::PdfPageObjectHolder* holder) : PdfPageObject(holder) {}
    void WriteContent(std::ostream& out) const override
    {
        WriteBeginMarks(out);
        out << "q ";
        WriteClip(out);
        folvane::PdfMatrix m = WriteExtGStates(out);
        WriteColors(out);
        WriteStrokeState(out);
        WriteObjectTransform(out, m);
        out << " X Q\n";
        WriteEndMarks(out);
    }
    int GetType() const override { return 2; }
};

template <typename F>
std::string Written(F&& write)
{
    std::ostringstream out;
    folvane::PdfContentFormat::PrepareStream(out);
    write(out);
    return out.str();
}

// Switches the process to German number formatting (decimal comma) for its lifetime. The locale
// is generated into the test's temporary folder when the system does not have it.
class DecimalCommaLocale {
public:
    DecimalCommaLocale()
    {
        [[maybe_unused]] LeakCheckPause pause;
        m_savedC = std::setlocale(LC_ALL, nullptr) ? std::setlocale(LC_ALL, nullptr) : "C";
        if (!Load()) {
            Generate();
            Load();
        }
    }
    ~DecimalCommaLocale()
    {
        [[maybe_unused]] LeakCheckPause pause;
        if (m_active) {
            std::locale::global(m_savedCpp);
            std::setlocale(LC_ALL, m_savedC.c_str());
        }
    }
    bool IsActive() const { return m_active; }

private:
    // glibc keeps a never-freed copy of LOCPATH when it loads a locale from there.
    struct LeakCheckPause {
#if defined(__SANITIZE_ADDRESS__) || defined(TAVRIN_SANITIZER_RUNTIME)
        LeakCheckPause() { __lsan_disable(); }
        ~LeakCheckPause() { __lsan_enable(); }
#endif
    };

    bool Load()
    {
        try {
            std::locale loc(kName);
            if (!std::setlocale(LC_ALL, kName))
                return false;
            m_savedCpp = std::locale::global(loc);
            m_active = true;
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    static void Generate()
    {
        const std::string dir = std::string(TAVRIN_TEST_TMP) + "/locale";
        const std::string target = dir + "/" + kName;
        mkdir(TAVRIN_TEST_TMP, 0755);
        mkdir(dir.c_str(), 0755);
        char* argv[] = {const_cast<char*>("localedef"), const_cast<char*>("-i"), const_cast<char*>("de_DE"),
                        const_cast<char*>("-f"), const_cast<char*>("UTF-8"), const_cast<char*>(target.c_str()),
                        nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "localedef", &actions, nullptr, argv, environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
        }
        posix_spawn_file_actions_destroy(&actions);
        // localedef may report warnings and still have written the locale.
        struct stat st;
        if (stat(target.c_str(), &st) == 0)
            setenv("LOCPATH", dir.c_str(), 1);
    }

    static constexpr const char* kName = "de_DE.UTF-8";
    std::string m_savedC;
    std::locale m_savedCpp;
    bool m_active = false;
};

} // namespace pagetest
