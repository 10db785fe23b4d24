/*
 * Builds a dialog that lists file names under a heading. The constructor lays everything out in
 * the content widget of the base dialog, and SetFileList may then be called repeatedly to add
 * names.
 */
#include "CFileListBox.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CFileListBox::CFileListBox(QWidget *parent) : QWKDialog(parent)
{
    InitView(contentWidget());
}

void CFileListBox::InitView(QWidget *content)
{
    auto *outer = new QVBoxLayout(content);
    outer->setSpacing(0);
    outer->setContentsMargins(1, 1, 1, 1);
    QWidget *bar = titleBar();
    bar->setFixedWidth(400);
    outer->addWidget(bar);

    auto *inner = new QVBoxLayout;
    inner->setSpacing(8);
    inner->setContentsMargins(20, 16, 20, 20);
    outer->addLayout(inner);

    m_heading = new QLabel(QObject::tr("Failed to open the following files"), content);
    m_heading->setObjectName(QStringLiteral("label_normal"));
    m_heading->setWordWrap(true);
    inner->addWidget(m_heading);

    m_list = new QListWidget(content);
    m_list->setObjectName(QStringLiteral("list_widget"));
    // With sorting on before any row exists, inserted rows move to their sorted place, whatever
    // index they were inserted at.
    m_list->setSortingEnabled(true);
    m_list->sortItems(Qt::AscendingOrder);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    inner->addWidget(m_list);
    inner->addSpacing(20);

    m_ok = new QPushButton(QObject::tr("OK"), content);
    m_ok->setObjectName(QStringLiteral("button_ok"));
    m_ok->setMinimumWidth(88);
    m_ok->setFixedHeight(28);
    m_ok->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    inner->addWidget(m_ok, 0, Qt::AlignRight);
    // OK closes through reject, so exec returns Rejected; do not read that as a cancellation.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::reject);

    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

void CFileListBox::SetFileList(const QStringList &paths)
{
    if (m_list)
        m_list->insertItems(m_list->count(), paths);
}
