/*
 * Shows a message in a framed dialog whose cancel button is hidden, leaving OK. Show builds the
 * box over the caller's window, puts up the mask and runs it until answered. In test mode exec
 * keeps the text in a state shared by all boxes instead.
 */
#include "CNoticeBox.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
struct TestState
{
    bool on = false;
    QStringList texts;
};

TestState &Test()
{
    static TestState state;
    return state;
}
} // namespace

CNoticeBox::CNoticeBox(const QString &title, const QString &text, QWidget *parent)
    : QWKDialog(parent)
    , m_text(text)
{
    setObjectName(QStringLiteral("notice_box"));
    m_frame = CBoxFrame::Build(this, title);
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("label_notice_text"));
    label->setWordWrap(true);
    // Markup in a message is shown as typed, not interpreted.
    label->setTextFormat(Qt::PlainText);
    m_frame.body->addWidget(label);
    m_frame.cancel->hide();
    connect(m_frame.ok, &QPushButton::clicked, this, &QDialog::accept);
}

int CNoticeBox::exec()
{
    if (Test().on) {
        Test().texts << m_text;
        SlotHideMask();
        return QDialog::Accepted;
    }
    return QWKDialog::exec();
}

void CNoticeBox::Show(QWidget *caller, const QString &title, const QString &text)
{
    QWidget *window = caller ? caller->window() : nullptr;
    CNoticeBox box(title, text, window);
    box.ShowMask(window, false);
    box.exec();
}

void CNoticeBox::SetTestMode(bool on)
{
    Test().on = on;
    // Cleared on switching off as well, so read TestTexts() before ending test mode.
    Test().texts.clear();
}

QStringList CNoticeBox::TestTexts()
{
    return Test().texts;
}
