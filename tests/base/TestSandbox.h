/*
 * Changes the process environment for the length of a scope and wraps the file and string steps
 * that tests repeat, with parent folders made on the way.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace trbase_test {

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value) : mName(name), mHad(qEnvironmentVariableIsSet(name))
    {
        // A variable that is set but empty counts as set, so the destructor puts it back as empty
        // instead of removing it.
        if (mHad)
            mOld = qgetenv(name);
        qputenv(name, value);
    }
    ScopedEnv(const char* name, std::nullptr_t) : mName(name), mHad(qEnvironmentVariableIsSet(name))
    {
        if (mHad)
            mOld = qgetenv(name);
        qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (mHad)
            qputenv(mName, mOld);
        else
            qunsetenv(mName);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Kept as a pointer, not copied: the name must outlive the object, as a string literal does.
    const char* mName;
    bool mHad;
    QByteArray mOld;
};

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The ASSERT macros return from this function only; the calling test records the failure and
    // runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing file and an empty one give the same result here.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Writes a /bin/sh script and makes it executable.
inline void writeScript(const QString& path, const QByteArray& body)
{
    writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

inline QString str(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace trbase_test
