#pragma once

#include "TRPromptDialog.h"

#include <QMessageBox>

// Message box with up to three buttons. exec() answers the position (1 to 3) of
// the pressed button and 0 when the box is dismissed. See TRPromptDialog for the
// test mode.
class TRCORE_EXPORT TRMessageBox : public TRPromptDialog
{
    Q_OBJECT
public:
    // An empty button text shows no button at that position.
    TRMessageBox(bool modal, QWidget *parent, const QString &title, const QString &text, const QString &detail,
                 const QString &button1, const QString &button2, const QString &button3);
    ~TRMessageBox() override;

    // A notice or question with standard buttons (QMessageBox::StandardButton
    // flags): a declining button (Cancel, No, Close, Abort) takes position 1, a
    // neutral one (Ignore, Retry, ...) position 2 and the confirming one (Ok,
    // Yes, Save, ...) position 3, so that 3 means "confirmed". width is the
    // box's least width in pixels. With modal false the box is shown and 0 is
    // answered at once.
    static int information(bool modal, QWidget *parent, QWidget *maskedWindow, const QString &title,
                           const QString &text, const QString &detail, int buttons = QMessageBox::Ok,
                           int width = 332);
    // The same with three button texts; 1 means the first button.
    static int information(bool modal, QWidget *parent, QWidget *maskedWindow, const QString &title,
                           const QString &text, const QString &detail, const QString &button1,
                           const QString &button2, const QString &button3);

    // The button texts the flags form shows, by position.
    static QStringList StandardButtonTexts(int buttons);

private:
    static int run(TRMessageBox *box, bool modal, QWidget *maskedWindow);
};
