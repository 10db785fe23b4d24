#pragma once

#include "TRPDFGlobal.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The strip over the pages that asks for a text to find: Enter finds the next hit,
// Shift+Enter the previous one, Escape closes it. It only reports what the user asks for
// and shows what the finder answered.
class TRPDF_EXPORT CFindBar : public QFrame
{
    Q_OBJECT
public:
    explicit CFindBar(QWidget *parent = nullptr);

    // Shows the bar with its text selected and the keyboard in it.
    void Open();
    // Hides the bar; SignalClosed follows.
    void Close();
    QString Text() const;
    bool MatchCase() const;

    void ShowSearching();
    void ShowFound(int page, int index, int count, bool wrapped);
    void ShowNotFound();
    QString Status() const;

signals:
    void SignalFind(const QString &text, bool matchCase, bool backward);
    void SignalClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Retranslate();
    static void SetGlyphButton(QPushButton *button);
    void SetNotFoundLook(bool notFound);

    QLineEdit *m_edit = nullptr;
    QCheckBox *m_case = nullptr;
    QLabel *m_status = nullptr;
};
