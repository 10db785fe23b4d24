#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWKDialog;

// The common face of the small dialogs of this library: title bar, a body for the
// dialog's own widgets, an error line and Cancel / OK.
struct CBoxFrame
{
    QWKDialog *dialog = nullptr;
    QVBoxLayout *body = nullptr;
    QHBoxLayout *buttons = nullptr;
    QLabel *error = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;

    static CBoxFrame Build(QWKDialog *dialog, const QString &title);
    // A word-wrapped label of the fixed-width dialog: a long word (a file name) is broken
    // instead of asking for a width the dialog does not have, which would cut its lines.
    static void MakeWrapping(QLabel *label);
    // Shows the error line (hides it for an empty text) and fits the dialog's height to
    // its wrapped lines.
    void ShowError(const QString &text) const;
    void FitHeight() const;
    // Before the dialog shows: its height fitted, and its place centred over its
    // parent's window (or the screen) and inside that screen's available area.
    void PrepareToShow() const;
};
