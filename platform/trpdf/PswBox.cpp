/*
 * Asks for a document password and leaves the verdict to the receiver of a signal. The OK button
 * and the scripted answers share one try step, which stores the candidate, emits the signal and
 * reads the result back from a bool passed by reference. exec() picks the route: in test mode it
 * works through the answers without entering the dialog's loop. Those answers are function-level
 * statics, shared by all boxes in the process.
 */
#include "PswBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QStringList &TestAnswers()
{
    static QStringList answers;
    return answers;
}

bool &TestAnswersSet()
{
    // Kept apart from the list so that a used-up list still means test mode: exec() then returns 0
    // instead of blocking on a dialog.
    static bool set = false;
    return set;
}

void LoadAnswersFromEnvironment()
{
    if (TestAnswersSet() || !qEnvironmentVariableIsSet("TRPDF_TEST_PSW_ANSWERS"))
        return;
    TestAnswers() = qEnvironmentVariable("TRPDF_TEST_PSW_ANSWERS").split(QLatin1Char(';'));
    TestAnswersSet() = true;
}
} // namespace

PswBox::PswBox(QWidget *parent)
    : QWKDialog(parent)
{
    setObjectName(QStringLiteral("psw_box"));
    m_frame = CBoxFrame::Build(this, tr("Password"));
    QWidget *content = contentWidget();
    m_text = new QLabel(content);
    m_text->setObjectName(QStringLiteral("label_psw_text"));
    CBoxFrame::MakeWrapping(m_text);
    m_frame.body->addWidget(m_text);

    m_edit = new QLineEdit(content);
    m_edit->setObjectName(QStringLiteral("edit_psw"));
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setPlaceholderText(tr("Enter the password"));
    m_frame.body->addWidget(m_edit);

    connect(m_frame.ok, &QPushButton::clicked, this, &PswBox::SlotConfirm);
    // Return in the edit reaches the default OK button; a returnPressed connection would
    // try each password twice. Without a focus widget the dialog would give the focus to
    // that button.
    m_edit->setFocus();
    setTabOrder(m_edit, m_frame.ok);
    setTabOrder(m_frame.ok, m_frame.cancel);
}

void PswBox::SetBoxText(const QString &text)
{
    m_text->setText(tr("%1 is protected. Please enter a Document Open Password.").arg(text));
}

QString PswBox::getPassword() const
{
    return m_password;
}

bool PswBox::TryPassword(const QString &password)
{
    // Stored before the signal because the receiver reads it through getPassword(); with no
    // receiver, ok stays false and the password counts as refused.
    m_password = password;
    bool ok = false;
    emit SignalCheckPsw(ok);
    return ok;
}

void PswBox::SlotConfirm()
{
    if (TryPassword(m_edit->text())) {
        done(1);
        return;
    }
    m_edit->clear();
    m_frame.ShowError(tr("Incorrect password. Please try again."));
    m_edit->setFocus();
}

int PswBox::exec()
{
    if (InTestMode())
        return RunTestAnswers();
    m_frame.PrepareToShow();
    return QWKDialog::exec();
}

int PswBox::RunTestAnswers()
{
    // A reference, so used entries are gone for the next exec(): given a, b, the cancel entry and
    // c, with b accepted, the next call returns 0 and the one after tries c.
    QStringList &answers = TestAnswers();
    while (!answers.isEmpty()) {
        const QString answer = answers.takeFirst();
        if (answer == CancelAnswer())
            break;
        if (TryPassword(answer)) {
            SlotHideMask();
            return 1;
        }
    }
    SlotHideMask();
    return 0;
}

void PswBox::SetTestAnswers(const QStringList &answers)
{
    TestAnswers() = answers;
    TestAnswersSet() = true;
}

void PswBox::ClearTestAnswers()
{
    TestAnswers().clear();
    TestAnswersSet() = false;
}

bool PswBox::InTestMode()
{
    LoadAnswersFromEnvironment();
    return TestAnswersSet();
}

QString PswBox::CancelAnswer()
{
    return QStringLiteral("<cancel>");
}
