/*
 * Builds the marks through makePoint(), which fixes size and object name. Three of the four share
 * "label_point", so one skin rule covers them and findChild() by that name cannot tell them apart.
 */
#include "PointMarks.h"

#include <QLabel>

namespace {

QLabel *makePoint(QWidget *parent, const char *name, int width, int height)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedSize(width, height);
    return label;
}

} // namespace

QLabel *CreatePointEx(QWidget *parent)
{
    return makePoint(parent, "label_point_ex", 16, 16);
}

QLabel *CreatePoint(QWidget *parent)
{
    return makePoint(parent, "label_point", 5, 5);
}

QLabel *CreateHPoint(QWidget *parent)
{
    return makePoint(parent, "label_point", 24, 4);
}

QLabel *CreateVPoint(QWidget *parent)
{
    return makePoint(parent, "label_point", 4, 21);
}
