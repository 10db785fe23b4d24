/*
 * Message box with up to three buttons, told apart by position. Callers pass either their own
 * button texts or QMessageBox flags, which are first turned into three texts; both ways end in
 * run(), which shows the box and owns its lifetime. A modal call waits and returns the answer,
 * while a modeless one normally returns 0 at once and leaves the box to delete itself.
 */
#include "TRMessageBox.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

namespace {

// Translated at each call, so the texts follow the current language. An unknown flag gives an
// empty text, which leaves its position free.
QString standardText(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return QCoreApplication::translate("QObject", "OK");
    case QMessageBox::Save: return QCoreApplication::translate("QObject", "Save");
    case QMessageBox::SaveAll: return QCoreApplication::translate("QObject", "Save All");
    case QMessageBox::Open: return QCoreApplication::translate("QObject", "Open");
    case QMessageBox::Yes: return QCoreApplication::translate("QObject", "Yes");
    case QMessageBox::YesToAll: return QCoreApplication::translate("QObject", "Yes to All");
    case QMessageBox::No: return QCoreApplication::translate("QObject", "No");
    case QMessageBox::NoToAll: return QCoreApplication::translate("QObject", "No to All");
    case QMessageBox::Abort: return QCoreApplication::translate("QObject", "Abort");
    case QMessageBox::Retry: return QCoreApplication::translate("QObject", "Retry");
    case QMessageBox::Ignore: return QCoreApplication::translate("QObject", "Ignore");
    case QMessageBox::Close: return QCoreApplication::translate("QObject", "Close");
    case QMessageBox::Cancel: return QCoreApplication::translate("QObject", "Cancel");
    case QMessageBox::Discard: return QCoreApplication::translate("QObject", "Discard");
    case QMessageBox::Help: return QCoreApplication::translate("QObject", "Help");
    case QMessageBox::Apply: return QCoreApplication::translate("QObject", "Apply");
    case QMessageBox::Reset: return QCoreApplication::translate("QObject", "Reset");
    case QMessageBox::RestoreDefaults: return QCoreApplication::translate("QObject", "Restore Defaults");
    default: return QString();
    }
}

} // namespace

TRMessageBox::TRMessageBox(bool modal, QWidget *parent, const QString &title, const QString &text,
                           const QString &detail, const QString &button1, const QString &button2,
                           const QString &button3)
    : TRPromptDialog(modal, parent, title, text, detail, {button1, button2, button3})
{
    setObjectName(QStringLiteral("message_box"));
}

TRMessageBox::~TRMessageBox() = default;

// Sorts the flags into three positions: refusing buttons first, neutral ones in the middle,
// accepting ones last. Ok with Cancel gives "Cancel", empty, "OK", whatever order the caller
// combined them in.
QStringList TRMessageBox::StandardButtonTexts(int buttons)
{
    QStringList texts{QString(), QString(), QString()};
    // Lowest flag first, so that the choice per position does not depend on order.
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (!(buttons & bit))
            continue;
        const auto button = static_cast<QMessageBox::StandardButton>(bit);
        // Retry, Ignore, Help, Reset and Restore Defaults stay in the middle.
        int slot = 1;
        switch (button) {
        case QMessageBox::Cancel:
        case QMessageBox::No:
        case QMessageBox::NoToAll:
        case QMessageBox::Close:
        case QMessageBox::Abort:
        case QMessageBox::Discard:
            slot = 0;
            break;
        case QMessageBox::Ok:
        case QMessageBox::Yes:
        case QMessageBox::YesToAll:
        case QMessageBox::Save:
        case QMessageBox::SaveAll:
        case QMessageBox::Open:
        case QMessageBox::Apply:
            slot = 2;
            break;
        default:
            break;
        }
        // The lowest flag keeps the position and later ones for it get no button: with Yes, No and
        // Cancel, No has the lower value and takes the first place, so Cancel is dropped.
        if (texts.at(slot).isEmpty())
            texts[slot] = standardText(button);
    }
    // A box needs a way out even when it was given no known button.
    if (texts.join(QString()).isEmpty())
        texts[2] = standardText(QMessageBox::Ok);
    return texts;
}

int TRMessageBox::information(bool modal, QWidget *parent, QWidget *maskedWindow, const QString &title,
                              const QString &text, const QString &detail, int buttons, int width)
{
    const QStringList texts = StandardButtonTexts(buttons);
    auto *box = new TRMessageBox(modal, parent, title, text, detail, texts.at(0), texts.at(1), texts.at(2));
    // A width outside 1 to 4095 is ignored and the box keeps its normal minimum.
    if (width > 0 && width < 4096)
        box->setMinimumWidth(width);
    return run(box, modal, maskedWindow);
}

int TRMessageBox::information(bool modal, QWidget *parent, QWidget *maskedWindow, const QString &title,
                              const QString &text, const QString &detail, const QString &button1,
                              const QString &button2, const QString &button3)
{
    return run(new TRMessageBox(modal, parent, title, text, detail, button1, button2, button3), modal,
               maskedWindow);
}

// Takes ownership of the box, which must therefore be allocated with new; callers must not use it
// afterwards.
int TRMessageBox::run(TRMessageBox *box, bool modal, QWidget *maskedWindow)
{
    box->SetMaskedWindow(maskedWindow);
    // Once the prompts have ended, a notice is not shown either.
    if (!modal && TestAnswer() < 0 && !PromptsEnded()) {
        // Nobody waits for a modeless box, so closing it has to free it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        return 0;
    }
    // exec() runs an event loop in which the parent may be destroyed and take the box with it. The
    // guard is then null and the delete does nothing, instead of freeing the box twice.
    const QPointer<TRMessageBox> guard = box;
    const int answer = box->exec();
    delete guard.data();
    return answer;
}
