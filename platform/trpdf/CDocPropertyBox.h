#pragma once

#include "TRPDFGlobal.h"

#include "CBoxFrame.h"

#include <QList>
#include <QPair>
#include <QWKDialog.h>

// The document information of a tab, one label and value per row, read only.
class TRPDF_EXPORT CDocPropertyBox : public QWKDialog
{
    Q_OBJECT
public:
    using Rows = QList<QPair<QString, QString>>;

    CDocPropertyBox(const Rows &rows, QWidget *parent = nullptr);

    // The value shown beside a label; empty when no row has it.
    QString ValueOf(const QString &label) const;

private:
    Rows m_rows;
    CBoxFrame m_frame;
};
