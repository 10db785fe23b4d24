/*
 * Passes the parent on to QWidget and adds no behaviour of its own.
 */
#include "TransparentWidget.h"

TransparentWidget::TransparentWidget(QWidget *parent)
    : QWidget(parent)
{
}
