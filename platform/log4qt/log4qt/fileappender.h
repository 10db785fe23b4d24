#pragma once

#include "log4qt/appender.h"

#include <QFile>
#include <memory>

namespace Log4Qt {

// Writes the formatted events as UTF-8 text to one file. Missing parent folders are made
// when the file is opened.
class LOG4QT_EXPORT FileAppender : public Appender
{
    Q_OBJECT

public:
    explicit FileAppender(QObject* parent = nullptr);
    ~FileAppender() override;

    QString file() const;
    void setFile(const QString& fileName);
    bool appendFile() const;
    void setAppendFile(bool append);
    bool immediateFlush() const;
    void setImmediateFlush(bool flush);

protected:
    bool activateOptionsLocked() override;
    void closeLocked() override;
    void append(const LoggingEvent& event) override;

    // With the lock held.
    bool openFile(bool append);
    void closeFile();
    const QString& fileNameLocked() const { return mFileName; }
    bool isFileOpenLocked() const { return mFile != nullptr; }

private:
    QString mFileName;
    bool mAppendFile = false;
    bool mImmediateFlush = true;
    bool mOpenFailureReported = false;
    std::unique_ptr<QFile> mFile;
};

} // namespace Log4Qt
