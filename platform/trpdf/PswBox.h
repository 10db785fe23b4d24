#pragma once

#include "TRPDFGlobal.h"

#include <QWKDialog.h>

#include <QStringList>

#include "CBoxFrame.h"

class QLabel;
class QLineEdit;

// Password prompt. Each confirmation emits SignalCheckPsw(ok); the receiver reads
// getPassword(), tries it and sets ok when the document opens. The box stays open
// while ok comes back false and closes with 1 once it is true; 0 means cancelled.
//
// Test mode, answering without showing or blocking: answers given by SetTestAnswers
// (or, when none are set, the environment variable TRPDF_TEST_PSW_ANSWERS, entries
// separated by ';') are taken in order, one per exec(): each entry is confirmed as a
// password until one is accepted; the entry "<cancel>" cancels. An exec() that runs
// out of entries cancels. ClearTestAnswers() ends the test mode.
class TRPDF_EXPORT PswBox : public QWKDialog
{
    Q_OBJECT
public:
    explicit PswBox(QWidget *parent = nullptr);

    void SetBoxText(const QString &text);
    QString getPassword() const;

    int exec() override;

    static void SetTestAnswers(const QStringList &answers);
    static void ClearTestAnswers();
    static bool InTestMode();
    static QString CancelAnswer();

signals:
    void SignalCheckPsw(bool &ok);

private slots:
    void SlotConfirm();

private:
    bool TryPassword(const QString &password);
    int RunTestAnswers();

    QLabel *m_text = nullptr;
    QLineEdit *m_edit = nullptr;
    CBoxFrame m_frame;
    QString m_password;
};
