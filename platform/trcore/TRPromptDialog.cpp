/*
 * Builds a prompt from its texts and buttons and runs it, unless a process-wide state answers in
 * its place. exec() records the texts, then looks at the ended flag, then at the test answer, and
 * only after that shows the dialog, so ended prompts answer 0 even in test mode. A button click or
 * Escape ends the loop through done(), whose number exec() returns. The flag, the test answer and
 * the last texts are shared by all prompts.
 */
#include "TRPromptDialog.h"

#include "QWKDialogBar.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// -1 means that test mode is off; 0 or more is the answer to give.
int g_testAnswer = -2; // -2: not read from the environment yet
QStringList g_lastTexts;
bool g_promptsEnded = false;
// Prompts may be nested in each other's loops: they are dismissed from the top, at most this many.
constexpr int kMaxOpenPrompts = 64;

// The environment is read once, at the first call, and not at all if SetTestAnswer came earlier. A
// missing, non-numeric or negative value counts as off.
int currentTestAnswer()
{
    if (g_testAnswer == -2) {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("TRCORE_TEST_ANSWER", &ok);
        g_testAnswer = ok && value >= 0 ? value : -1;
    }
    return g_testAnswer;
}

} // namespace

TRPromptDialog::TRPromptDialog(bool modal, QWidget *parent, const QString &title, const QString &heading,
                               const QString &text, const QStringList &buttons)
    : QWKDialog(parent)
{
    // Empty texts are kept too, so the first button's text is at index 3 whatever the others hold.
    m_texts << title << heading << text << buttons;
    setModal(modal);
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(title);

    QWidget *content = CreateContent();
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = qobject_cast<QWKDialogBar *>(titleBar());
    bar->setParent(content);
    bar->SetTitle(title, true);
    outer->addWidget(bar);

    auto *body = new QWidget(content);
    body->setObjectName(QStringLiteral("widget_body"));
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(24, 8, 24, 20);
    m_body->setSpacing(12);
    outer->addWidget(body);

    if (!heading.isEmpty()) {
        auto *label = new QLabel(heading, body);
        label->setObjectName(QStringLiteral("label_title"));
        label->setWordWrap(true);
        m_body->addWidget(label);
    }
    if (!text.isEmpty()) {
        auto *label = new QLabel(text, body);
        label->setObjectName(QStringLiteral("label_text"));
        label->setWordWrap(true);
        m_body->addWidget(label);
    }
    m_body->addStretch(1);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    // Empty texts get no button, so the confirming one is the last non-empty text: for "No", "",
    // "Yes" last is 2 and "Yes" becomes the default button.
    int last = -1;
    for (int i = 0; i < buttons.size(); ++i)
        if (!buttons.at(i).isEmpty())
            last = i;
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i).isEmpty())
            continue;
        auto *button = new QPushButton(buttons.at(i), body);
        // The last button is the confirming one; the skins draw it filled.
        button->setObjectName(i == last ? QStringLiteral("button_ok") : QStringLiteral("button_cancel"));
        button->setMinimumSize(88, 32);
        button->setAutoDefault(i == last);
        button->setDefault(i == last);
        // Positions count the skipped texts as well: "", "No", "Yes" answer 2 and 3, not 1 and 2.
        const int position = i + 1;
        connect(button, &QPushButton::clicked, this, [this, position] { done(position); });
        row->addWidget(button);
    }
    m_body->addLayout(row);

    setMinimumWidth(360);
}

TRPromptDialog::~TRPromptDialog() = default;

QVBoxLayout *TRPromptDialog::bodyLayout() const
{
    return m_body;
}

void TRPromptDialog::SetMaskedWindow(QWidget *window)
{
    m_maskedWindow = window;
}

void TRPromptDialog::SetTestAnswer(int answer)
{
    // Any negative answer is stored as -1; keeping -2 would make the next prompt read the
    // environment again.
    g_testAnswer = answer >= 0 ? answer : -1;
}

int TRPromptDialog::TestAnswer()
{
    return currentTestAnswer();
}

QStringList TRPromptDialog::LastPromptTexts()
{
    return g_lastTexts;
}

void TRPromptDialog::EndAllPrompts()
{
    // Set before anything is dismissed, so that a prompt started by code that continues after a
    // dismissal answers 0 at once.
    g_promptsEnded = true;
    for (int i = 0; i < kMaxOpenPrompts; ++i) {
        // The top window is asked for anew in each round, because closing one may close or uncover
        // others. Popups go first, and the loop ends when neither kind is left.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
        } else if (QWidget *modal = QApplication::activeModalWidget()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal)) {
                dialog->reject();
                // A dialog that refuses to hide would be found again and again.
                if (dialog->isVisible())
                    dialog->hide();
            } else {
                modal->close();
                if (modal->isVisible())
                    modal->hide();
            }
        } else {
            break;
        }
    }
}

bool TRPromptDialog::PromptsEnded()
{
    return g_promptsEnded;
}

void TRPromptDialog::ResumePrompts()
{
    g_promptsEnded = false;
}

// Hook for subclasses with input of their own: it runs before exec() returns a test answer. The
// plain prompt has nothing to fill in.
void TRPromptDialog::ApplyTestAnswer(int) {}

int TRPromptDialog::exec()
{
    g_lastTexts = m_texts;
    if (g_promptsEnded) {
        setResult(0);
        return 0;
    }
    const int answer = currentTestAnswer();
    if (answer >= 0) {
        ApplyTestAnswer(answer);
        setResult(answer);
        return answer;
    }
    if (m_maskedWindow)
        ShowMask(m_maskedWindow, false);
    // The masked window takes precedence over the parent as the place to centre on. The size is
    // settled first, since the offset is taken from the dialog's own rect().
    if (QWidget *owner = m_maskedWindow ? m_maskedWindow->window() : parentWidget()) {
        adjustSize();
        const QRect area = owner->window()->frameGeometry();
        move(area.center() - rect().center());
    }
    // The dialog may be deleted by whatever runs in its event loop.
    QPointer<TRPromptDialog> guard = this;
    const int result = QWKDialog::exec();
    // The result is already in a local, so it can be returned even when the dialog is gone; only
    // the mask call needs the object.
    if (guard)
        SlotHideMask();
    return result;
}

void TRPromptDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        done(0);
        return;
    }
    QWKDialog::keyPressEvent(event);
}
