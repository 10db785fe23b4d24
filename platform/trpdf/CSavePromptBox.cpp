/*
 * Asks about unsaved changes and turns the button pressed into exec's result. A stored test answer
 * is returned instead, without showing the dialog.
 */
#include "CSavePromptBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
int &TestAnswer()
{
    // Lies below every Answer value, so exec's test for >= 0 accepts Cancel (0) as an answer too.
    static int answer = -1;
    return answer;
}
} // namespace

CSavePromptBox::CSavePromptBox(const QString &fileName, QWidget *parent)
    : QWKDialog(parent)
{
    setObjectName(QStringLiteral("save_prompt_box"));
    m_frame = CBoxFrame::Build(this, tr("Save"));
    auto *text = new QLabel(tr("Do you want to save the changes to \"%1\"?").arg(fileName), this);
    text->setObjectName(QStringLiteral("label_save_text"));
    text->setWordWrap(true);
    m_frame.body->addWidget(text);
    m_frame.ok->setText(tr("Save"));
    auto *discard = new QPushButton(tr("Don't Save"), this);
    discard->setObjectName(QStringLiteral("button_discard"));
    // Cancel, Don't Save, Save.
    m_frame.buttons->insertWidget(2, discard);
    // Save equals QDialog::Accepted (1), but Discard (2) is neither Accepted nor Rejected, so
    // callers must compare with the Answer values.
    connect(m_frame.ok, &QPushButton::clicked, this, [this] { done(Save); });
    connect(discard, &QPushButton::clicked, this, [this] { done(Discard); });
}

int CSavePromptBox::exec()
{
    if (TestAnswer() >= 0) {
        SlotHideMask();
        return TestAnswer();
    }
    return QWKDialog::exec();
}

void CSavePromptBox::SetTestAnswer(Answer answer)
{
    TestAnswer() = answer;
}

void CSavePromptBox::ClearTestAnswer()
{
    TestAnswer() = -1;
}
