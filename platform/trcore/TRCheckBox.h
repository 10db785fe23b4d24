#pragma once

#include "TRPromptDialog.h"

class QCheckBox;

// Question with a check box ("don't ask again") and two buttons: exec() answers 1
// or 2, 0 when dismissed. The static marks are named flags kept across runs in
// <AppCacheDirPath>/setting/marks.json.
//
// Test mode: TRPromptDialog::SetTestAnswer plus SetTestChecked(bool), the check
// box state that a test answer leaves behind.
class TRCORE_EXPORT TRCheckBox : public TRPromptDialog
{
    Q_OBJECT
public:
    TRCheckBox(bool modal, QWidget *parent, const QString &title, const QString &text, const QString &checkText,
               const QString &button1, const QString &button2);
    ~TRCheckBox() override;

    bool IsChecked() const;
    void SetChecked(bool checked);

    static bool IsMarked(const QString &key);
    // False when the marks file could not be written.
    static bool SetMarked(const QString &key, bool marked);

    static void SetTestChecked(bool checked);

protected:
    void ApplyTestAnswer(int answer) override;

private:
    QCheckBox *m_check = nullptr;
};
