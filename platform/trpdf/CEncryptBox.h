#pragma once

#include "TRPDFGlobal.h"

#include "CBoxFrame.h"

#include <QWKDialog.h>

class QCheckBox;
class QComboBox;
class QLineEdit;

// Asks for the passwords, the permissions and the method of an encrypted copy. OK is
// taken only when at least one password is given and each matches its confirmation.
// The passwords live in the edits alone and are cleared when the box goes.
//
// Test mode, answering without showing or blocking: after SetTestAnswer(answer) every exec()
// fills the box from the answer and returns as if OK (or Cancel) was pressed, through the
// same checks; ClearTestAnswer() ends it.
class TRPDF_EXPORT CEncryptBox : public QWKDialog
{
    Q_OBJECT
public:
    // PDF permission bits (the P entry).
    enum Permission
    {
        AllowPrint = 4 | 2048,
        AllowModify = 8 | 1024,
        AllowCopy = 16,
        AllowComment = 32 | 256,
        // Reading aloud and screen readers are never refused.
        AlwaysAllowed = 512,
    };

    struct TestAnswer
    {
        bool accept = true;
        QString userPassword;
        QString ownerPassword;
        int permissions = AllowPrint | AllowCopy;
    };

    explicit CEncryptBox(QWidget *parent = nullptr);
    ~CEncryptBox() override;

    int exec() override;

    QString UserPassword() const;
    QString OwnerPassword() const;
    int Permissions() const;
    // A FOLVANE_ENCRYPT method code.
    int Method() const;
    QString ErrorText() const;

    static void SetTestAnswer(const TestAnswer &answer);
    static void ClearTestAnswer();

private slots:
    void SlotConfirm();

private:
    QLineEdit *AddPasswordEdit(const QString &name, const QString &placeholder);
    QCheckBox *AddPermission(const QString &name, const QString &text, bool checked);

    CBoxFrame m_frame;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_userConfirm = nullptr;
    QLineEdit *m_owner = nullptr;
    QLineEdit *m_ownerConfirm = nullptr;
    QCheckBox *m_print = nullptr;
    QCheckBox *m_copy = nullptr;
    QCheckBox *m_modify = nullptr;
    QCheckBox *m_comment = nullptr;
    QComboBox *m_method = nullptr;
    QString m_error;
};
