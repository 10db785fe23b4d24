#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace trpdftest {

inline QString Corpus(const QString &name)
{
    return QStringLiteral(TAVRIN_CORPUS_DIR "/") + name;
}

inline QStringList CorpusPdfs()
{
    QStringList files;
    for (const QString &name : QDir(QStringLiteral(TAVRIN_CORPUS_DIR)).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        files << Corpus(name);
    return files;
}

// Runs a program; its exit code, or -1 when it did not run to the end.
inline int RunProgram(const QString &program, const QStringList &args, QString *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Lets the event loop run until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()> &condition, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace trpdftest
