#pragma once

#include "TRControlGlobal.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QScrollArea;

// Horizontal strip that scrolls one wide content widget with a left and a right
// button; the buttons show only while the content is wider than the view.
class TRCONTROL_EXPORT CHScrollBox : public QWidget
{
    Q_OBJECT
public:
    explicit CHScrollBox(QWidget *parent = nullptr);

    void SetContentWidget(QWidget *widget);

protected:
    void resizeEvent(QResizeEvent *event) override;

protected slots:
    void SlotClickedLeft();
    void SlotClickedRight();
    void SlotButtonVisibility();

private:
    QPushButton *m_leftButton = nullptr;
    QPushButton *m_rightButton = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QPointer<QWidget> m_content;
    int m_step = 20;
};
