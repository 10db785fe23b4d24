#pragma once

#include "TRPDFGlobal.h"

#include "CBoxFrame.h"

#include <QWKDialog.h>

class QLineEdit;

// Renames a file on disk. SetNewName(path) names the file; the edit holds its name
// without the suffix, which stays as it was. exec() gives 1 only after the file was
// renamed, with newPath holding its full new path. A name that is empty, holds '/' or
// a zero character, is "." or "..", or names an existing file is refused: the box
// stays open with an error line and nothing on disk changes.
//
// Test mode, answering without showing or blocking: after SetTestAnswer(name) every
// exec() confirms that name once (a refused name gives 0, with lastError() telling
// why); ClearTestAnswer() ends the test mode.
class TRPDF_EXPORT CRenameBox : public QWKDialog
{
    Q_OBJECT
public:
    explicit CRenameBox(QWidget *parent = nullptr);

    void SetNewName(const QString &path);
    QString lastError() const;

    int exec() override;

    static void SetTestAnswer(const QString &name);
    static void ClearTestAnswer();

    // Checks a new base name for the file at path and renames it; the error text
    // when it refuses or the rename fails, else an empty string.
    static QString RenameFile(const QString &path, const QString &baseName, QString &newPath);

    QString newPath;

private slots:
    void SlotConfirm();

private:
    bool Apply(const QString &baseName);

    QString m_path;
    QString m_error;
    QLineEdit *m_edit = nullptr;
    CBoxFrame m_frame;
};
