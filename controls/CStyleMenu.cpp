/*
 * Adds its window flags to those QMenu has already set.
 */
#include "CStyleMenu.h"

CStyleMenu::CStyleMenu(QWidget *parent)
    : QMenu(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}
