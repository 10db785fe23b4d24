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
    QVBoxLayout *body = nullptr;
    QHBoxLayout *buttons = nullptr;
    QLabel *error = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;

    static CBoxFrame Build(QWKDialog *dialog, const QString &title);
    void ShowError(const QString &text) const;
};
