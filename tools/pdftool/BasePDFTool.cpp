/*
 * Gives the tool pages their shared error line and busy overlay, both created on first use and
 * then reused. Language and style changes are passed on to the page's own UpdateText and
 * UpdateStyle.
 */
#include "BasePDFTool.h"

#include "CErrorWidget.h"
#include "CProcessBox.h"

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

void BasePDFTool::ShowErrWidget(const QString &text, bool animate)
{
    if (!m_errorWidget) {
        m_errorWidget = new CErrorWidget(this);
        m_errorWidget->SetWidgetMaxWidth(480);
        m_errorWidget->hide();
    }
    if (m_errorWidget->isVisibleTo(this))
        return;
    if (text.isEmpty()) {
        m_errorWidget->hide();
        return;
    }
    m_errorWidget->SetErrText(text);
    m_errorWidget->ShowAnimation(animate);
    m_errorWidget->move((width() - m_errorWidget->width()) / 2, 20);
    m_errorWidget->raise();
}

// The host counts only in the first call, which creates the overlay. StartLoad must precede
// AdjustParentSize, which ignores a hidden overlay.
void BasePDFTool::SetProcessBoxVisible(QWidget *host, bool visible)
{
    if (!m_processBox) {
        m_processBox = new CProcessBox(host);
        RetranslateProcessBox();
    }
    if (visible) {
        m_processBox->raise();
        m_processBox->StartLoad();
    } else {
        m_processBox->StopLoad();
    }
    m_processBox->AdjustParentSize();
}

void BasePDFTool::RetranslateProcessBox()
{
    if (m_processBox)
        m_processBox->SetText(QObject::tr("Converting, please wait..."));
}

void BasePDFTool::resizeEvent(QResizeEvent *e)
{
    if (m_processBox && !m_processBox->isHidden())
        m_processBox->AdjustParentSize();
    QWidget::resizeEvent(e);
}
