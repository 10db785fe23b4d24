#pragma once

#include "TRPDFGlobal.h"

#include "CBoxFrame.h"

#include <QStringList>
#include <QWKDialog.h>

// A notice with one OK button: what a command could not do.
//
// Test mode, answering without showing or blocking: after SetTestMode(true) every exec()
// records its text (TestTexts()) and returns at once; SetTestMode(false) ends it.
class TRPDF_EXPORT CNoticeBox : public QWKDialog
{
    Q_OBJECT
public:
    CNoticeBox(const QString &title, const QString &text, QWidget *parent = nullptr);

    int exec() override;

    // Over the caller's window, modal.
    static void Show(QWidget *caller, const QString &title, const QString &text);

    static void SetTestMode(bool on);
    static QStringList TestTexts();

private:
    QString m_text;
    CBoxFrame m_frame;
};
