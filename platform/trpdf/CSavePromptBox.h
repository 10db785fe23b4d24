#pragma once

#include "TRPDFGlobal.h"

#include "CBoxFrame.h"

#include <QWKDialog.h>

// Asks whether to save a changed document before it closes. exec() gives one of the
// Answer values.
//
// Test mode, answering without showing or blocking: after SetTestAnswer(answer) every
// exec() returns that answer; ClearTestAnswer() ends the test mode.
class TRPDF_EXPORT CSavePromptBox : public QWKDialog
{
    Q_OBJECT
public:
    enum Answer
    {
        Cancel = 0,
        Save = 1,
        Discard = 2,
    };

    explicit CSavePromptBox(const QString &fileName, QWidget *parent = nullptr);

    int exec() override;

    static void SetTestAnswer(Answer answer);
    static void ClearTestAnswer();

private:
    CBoxFrame m_frame;
};
