#pragma once

#include "TRCoreGlobal.h"

#include "QWKDialog.h"

#include <QStringList>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Common frame of the prompts: title bar, heading, text and a row of up to three
// buttons. exec() answers the 1-based position of the pressed button, 0 when the
// prompt was dismissed (close button, Escape).
//
// Test mode: SetTestAnswer(n) with n >= 0 makes every exec() answer n at once
// without showing anything; SetTestAnswer(-1) turns it off. The environment
// variable TRCORE_TEST_ANSWER=<n> does the same for a whole process.
// LastPromptTexts() gives the texts of the last prompt run (title, heading,
// text, buttons), so that tests can check what would have been shown.
//
// EndAllPrompts() is for a quit that nobody may be there to answer: every open
// prompt, ours or any other dialog or popup, is dismissed (rejected), and from then
// on every exec() answers 0 at once without showing anything.
class TRCORE_EXPORT TRPromptDialog : public QWKDialog
{
    Q_OBJECT
public:
    TRPromptDialog(bool modal, QWidget *parent, const QString &title, const QString &heading, const QString &text,
                   const QStringList &buttons);
    ~TRPromptDialog() override;

    // Dims this window while the prompt runs.
    void SetMaskedWindow(QWidget *window);

    int exec() override;

    static void SetTestAnswer(int answer);
    static int TestAnswer();
    static QStringList LastPromptTexts();

    static void EndAllPrompts();
    static bool PromptsEnded();
    // Lets prompts run again after EndAllPrompts (tests).
    static void ResumePrompts();

protected:
    QVBoxLayout *bodyLayout() const;
    virtual void ApplyTestAnswer(int answer);
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList m_texts;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_maskedWindow = nullptr;
};
