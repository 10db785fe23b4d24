#include "BasePDFTool.h"

#include <QEvent>

BasePDFTool::BasePDFTool(QWidget *parent) : QWidget(parent) {}

void BasePDFTool::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        UpdateText();
    else if (e->type() == QEvent::StyleChange)
        UpdateStyle();
    QWidget::changeEvent(e);
}
