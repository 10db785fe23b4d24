/*
 * Shows label and value pairs as a read-only form inside the common dialog frame, and keeps a copy
 * of the rows so that ValueOf answers without reading the widgets.
 */
#include "CDocPropertyBox.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CDocPropertyBox::CDocPropertyBox(const Rows &rows, QWidget *parent)
    : QWKDialog(parent)
    , m_rows(rows)
{
    setObjectName(QStringLiteral("doc_property_box"));
    m_frame = CBoxFrame::Build(this, tr("Document Properties"));
    // Has to follow Build, which fixes the width at 420.
    setFixedWidth(520);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->setHorizontalSpacing(12);
    for (const auto &row : rows) {
        auto *label = new QLabel(row.first, this);
        label->setObjectName(QStringLiteral("label_property_name"));
        // Text from the document is shown as it is, never as markup.
        auto *value = new QLabel(row.second, this);
        value->setObjectName(QStringLiteral("label_property_value"));
        value->setTextFormat(Qt::PlainText);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, value);
    }
    m_frame.body->addLayout(form);
    // Nothing can be changed, so OK alone remains; Build connects only Cancel.
    m_frame.cancel->hide();
    connect(m_frame.ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString CDocPropertyBox::ValueOf(const QString &label) const
{
    // Labels are compared exactly, and the first of two equal labels wins.
    for (const auto &row : m_rows)
        if (row.first == label)
            return row.second;
    return QString();
}
