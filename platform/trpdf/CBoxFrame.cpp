#include "CBoxFrame.h"

#include <QWKDialog.h>
#include <QWKDialogBar.h>

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

CBoxFrame CBoxFrame::Build(QWKDialog *dialog, const QString &title)
{
    CBoxFrame frame;
    frame.dialog = dialog;
    dialog->setModal(true);
    QWidget *content = dialog->CreateContent();
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(10);

    if (auto *bar = qobject_cast<QWKDialogBar *>(dialog->titleBar()))
        bar->SetTitle(title, false);
    layout->addWidget(dialog->titleBar());

    frame.body = new QVBoxLayout;
    frame.body->setContentsMargins(20, 0, 20, 0);
    frame.body->setSpacing(8);
    layout->addLayout(frame.body);

    frame.error = new QLabel(content);
    frame.error->setObjectName(QStringLiteral("label_error"));
    MakeWrapping(frame.error);
    frame.error->hide();

    auto *buttons = new QHBoxLayout;
    frame.buttons = buttons;
    buttons->setContentsMargins(20, 0, 20, 0);
    buttons->addStretch(1);
    frame.cancel = new QPushButton(QObject::tr("Cancel"), content);
    frame.cancel->setObjectName(QStringLiteral("button_cancel"));
    frame.ok = new QPushButton(QObject::tr("OK"), content);
    frame.ok->setObjectName(QStringLiteral("button_ok"));
    frame.ok->setDefault(true);
    buttons->addWidget(frame.cancel);
    buttons->addWidget(frame.ok);
    layout->addWidget(frame.error);
    layout->addLayout(buttons);
    frame.error->setContentsMargins(20, 0, 20, 0);

    QObject::connect(frame.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    dialog->setFixedWidth(420);
    return frame;
}

void CBoxFrame::MakeWrapping(QLabel *label)
{
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void CBoxFrame::ShowError(const QString &text) const
{
    error->setText(text);
    error->setVisible(!text.isEmpty());
    FitHeight();
}

void CBoxFrame::FitHeight() const
{
    // A window's layout does not make room for the lines of a word-wrapped label that
    // appears later (it drops the minimum height instead): the height is set from the
    // layout's height for the fixed width. Only the size changes, never the place.
    if (!dialog || !dialog->layout())
        return;
    dialog->layout()->activate();
    const int height = dialog->heightForWidth(dialog->width());
    if (height > 0 && height != dialog->height())
        dialog->resize(dialog->width(), height);
}

void CBoxFrame::PrepareToShow() const
{
    if (!dialog || dialog->isVisible())
        return;
    FitHeight();
    // The place is given before the native window exists: a window made at (0, 0) and
    // moved only as it maps (the dialog's own centring) is at times put back there by the
    // window manager.
    QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QScreen *screen = owner ? owner->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QPoint centre = owner && owner->isVisible() ? owner->frameGeometry().center()
                                                      : (screen ? screen->availableGeometry().center() : QPoint());
    QRect frame(QPoint(), dialog->size());
    frame.moveCenter(centre);
    if (QScreen *under = QGuiApplication::screenAt(centre))
        screen = under;
    if (screen) {
        const QRect area = screen->availableGeometry();
        frame.moveLeft(qBound(area.left(), frame.left(), qMax(area.left(), area.right() - frame.width() + 1)));
        frame.moveTop(qBound(area.top(), frame.top(), qMax(area.top(), area.bottom() - frame.height() + 1)));
    }
    dialog->move(frame.topLeft());
}
