#pragma once

// Helpers of the tool page tests: the plugin runtime double in the sandboxed plugin folder,
// and small file fixtures.

#include "BasePDFItem.h"
#include "CServiceSettings.h"
#include "PluginPage.h"
#include "QtTestSandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <ostream>
#include <vector>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tooltest {

// Long enough for a loaded machine; no test reads a duration from it.
constexpr int kWaitMs = 20000;

inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QStringList Lines(const QByteArray &bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Polls the event loop until the condition holds; false after waitMs.
template <typename Condition>
bool WaitUntil(Condition condition, qint64 waitMs = kWaitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > waitMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The plugin runtime double, installed as the plugin folder's java for one test, with its
// own signing key and record folder. Outcomes are set with Set (environment variables that
// the child inherits).
class JavaDouble
{
public:
    JavaDouble() : m_oldKey(TRBase::CServiceSettings::Value(TRBase::CServiceSettings::PluginSignKey))
    {
        m_key = QStringLiteral("Tst4Key9Abc2Def7Ghi0");
        TRBase::CServiceSettings::SetValue(TRBase::CServiceSettings::PluginSignKey, m_key);
        m_env.push_back(std::make_unique<testsupport::ScopedEnv>("JAVA_DOUBLE_KEY", m_key.toUtf8()));
        m_env.push_back(std::make_unique<testsupport::ScopedEnv>("JAVA_DOUBLE_RECORD", m_record.path().toUtf8()));
        ClearOutcome();
        Install();
    }
    ~JavaDouble()
    {
        Release();
        // Restored in reverse, so a variable set twice gets its first value back.
        while (!m_env.empty())
            m_env.pop_back();
        QFile::remove(PluginPage::GetJavaPath());
        TRBase::CServiceSettings::SetValue(TRBase::CServiceSettings::PluginSignKey, m_oldKey);
    }
    JavaDouble(const JavaDouble &) = delete;
    JavaDouble &operator=(const JavaDouble &) = delete;

    void Install()
    {
        const QString java = PluginPage::GetJavaPath();
        QDir().mkpath(QFileInfo(java).path());
        QFile::remove(java);
        QFile::copy(QStringLiteral(TAVRIN_JAVA_DOUBLE), java);
        QFile::setPermissions(java, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void Uninstall() { QFile::remove(PluginPage::GetJavaPath()); }

    void Set(const char *name, const QByteArray &value)
    {
        m_env.push_back(std::make_unique<testsupport::ScopedEnv>(name, value));
    }
    // Back to a run that writes its file and exits 0.
    void ClearOutcome()
    {
        for (const char *name : {"JAVA_DOUBLE_WRITE", "JAVA_DOUBLE_EXIT", "JAVA_DOUBLE_SIGNAL", "JAVA_DOUBLE_HANG",
                                 "JAVA_DOUBLE_IGNORE_TERM", "JAVA_DOUBLE_MESSAGE"})
            Set(name, QByteArray());
    }

    QString Key() const { return m_key; }
    QString File(int run, const char *what) const
    {
        return m_record.path() + QStringLiteral("/%1.%2").arg(run).arg(QLatin1String(what));
    }
    int Runs() const
    {
        return QDir(m_record.path()).entryList({QStringLiteral("*.run")}, QDir::Dirs).size();
    }
    QStringList Args(int run) const { return Lines(ReadAll(File(run, "args"))); }
    QStringList Decoded(int run) const { return Lines(ReadAll(File(run, "decoded"))); }
    QByteArray Stdin(int run) const { return ReadAll(File(run, "stdin")); }
    bool Started(int run) const { return QFile::exists(File(run, "started")); }
    bool WaitStarted(int run) const
    {
        return WaitUntil([&] { return Started(run); });
    }
    // Lets every hanging run end.
    void Release() { WriteAll(m_record.path() + QStringLiteral("/release"), "go"); }

private:
    QTemporaryDir m_record;
    QString m_oldKey;
    QString m_key;
    std::vector<std::unique_ptr<testsupport::ScopedEnv>> m_env;
};

// A file of the given size in a folder made for it.
inline QString MakeFile(const QString &path, qint64 size = 16)
{
    WriteAll(path, QByteArray(int(size), 'x'));
    return path;
}

// The reports of a row's jobs: (bSuccess, bAbort) pairs in order.
class Reports
{
public:
    explicit Reports(BasePDFItem *item) : m_spy(item, &BasePDFItem::SignalProcessFinished) {}
    int Count() const { return m_spy.count(); }
    bool WaitFor(int count)
    {
        return WaitUntil([&] { return m_spy.count() >= count; });
    }
    bool Success(int i) const { return m_spy.at(i).at(0).toBool(); }
    bool Abort(int i) const { return m_spy.at(i).at(1).toBool(); }

private:
    QSignalSpy m_spy;
};

} // namespace tooltest
