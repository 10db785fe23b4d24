/*
 * Builds a frameless dialog over one background widget and can cover another widget with a mask
 * label, at most one at a time.
 */
#include "CDialogNoTitle.h"

#include <QLabel>
#include <QResizeEvent>

CDialogNoTitle::CDialogNoTitle(bool shadow, QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    InitBackground(shadow);
}

CDialogNoTitle::~CDialogNoTitle()
{
    // The mask's parent is not this dialog, so it would stay on screen if it were not deleted
    // here.
    SlotHideMask();
}

void CDialogNoTitle::InitBackground(bool shadow)
{
    // A second call changes nothing; the first choice of name stays.
    if (m_background)
        return;
    m_background = new QWidget(this);
    m_background->setObjectName(shadow ? QStringLiteral("widget_shadow") : QStringLiteral("widget_bk"));
}

void CDialogNoTitle::ShowMask(QWidget *parent)
{
    if (m_mask || !parent)
        return;
    m_mask = new QLabel(parent);
    m_mask->setObjectName(QStringLiteral("label_mask_no"));
    m_mask->resize(parent->size());
    m_mask->move(0, 0);
    m_mask->show();
}

void CDialogNoTitle::SlotHideMask()
{
    if (m_mask) {
        delete m_mask.data();
        m_mask = nullptr;
    }
}

void CDialogNoTitle::resizeEvent(QResizeEvent *event)
{
    // No layout holds the background, so it is sized by hand.
    if (m_background)
        m_background->resize(event->size());
    QDialog::resizeEvent(event);
}
