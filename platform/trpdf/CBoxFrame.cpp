#include "CBoxFrame.h"

#include <QWKDialog.h>
#include <QWKDialogBar.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CBoxFrame CBoxFrame::Build(QWKDialog *dialog, const QString &title)
{
    CBoxFrame frame;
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
    frame.error->setWordWrap(true);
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

void CBoxFrame::ShowError(const QString &text) const
{
    error->setText(text);
    error->setVisible(!text.isEmpty());
}
