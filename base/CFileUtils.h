#pragma once

#include "TRBaseGlobal.h"

#include <QByteArray>
#include <QString>
#include <string>

// The running program's file (the target of /proc/self/exe) and its folder, as UTF-8;
// empty when the link cannot be read.
TRBASE_EXPORT std::string GetAppFilePath();
TRBASE_EXPORT std::string GetAppDirPath();
// Raw 16-byte MD5 of a file, read in chunks; empty when the file cannot be read whole.
TRBASE_EXPORT QByteArray getBigFileMd5(QString path);

namespace TRBase {

// Every member that reaches the file system, and the name and path checks, refuse a path or
// name holding a NUL (false, empty, 0): a system call would cut it short and act on another file.
class TRBASE_EXPORT CFileUtils
{
public:
    static QString GetApplicationFilePath();
    static QString GetApplicationDirPath();
    static QString GetResDirPath();
    static QString GetMacResourcesDirPath();
    static QString GetPublicDesktopPath();
    static bool CreateDesktopLink(const QString& targetPath, const QString& linkName, const QString& iconPath,
                                  const QString& description);
    static bool GetFileVersion(const QString& path, std::string& version);

    static bool MakeDirPath(const QString& path);
    static bool DeleteDirPath(const QString& path);
    static bool CopyFileHandle(const QString& source, const QString& destination, bool overwrite);
    static bool IsTheSameFile(const QString& pathA, const QString& pathB);
    static QByteArray getEncryptDecryptByte(const QByteArray& data, const char& key);

    static bool CheckFileNameValid(const QString& name);
    static bool CheckFilePathValid(const QString& path);
    static QString FormatOpenTime(qint64 secondsSinceEpoch);
    static qint64 getLeftSpace(const QString& path);
    static QString getUniqueFileName(const QString& filePath, const QString& suffix);
    static QString CombinePath(const QString& folder, const QString& name);
    static void OpenFolderAndSelectFile(QString path);
    static QString FormatFileSize(qint64 bytes);
    static QString GetFileSize(const QString& path);
    static QString GetFileMd5(const QString& path);
    static QString ReadFileData(const QString& path);
    static void WriteFileData(const QString& path, const QString& text);
    static void SetFileWritable(const QString& path, bool writable);
    static bool SetFileExecutable(const QString& path);
    static bool isFolderWritable(const QString& folder);
};

} // namespace TRBase
