#pragma once

#include <QWidget>

class QPushButton;
class QScrollArea;

// A horizontal strip of buttons that scrolls with arrow buttons at its ends; the arrows
// show only when the strip is wider than the space it has.
class CScrollWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CScrollWidget(QWidget *parent = nullptr);

public slots:
    void SlotClickedLeft();
    void SlotClickedRight();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateArrows();

    QPushButton *m_left = nullptr;
    QScrollArea *m_area = nullptr;
    QPushButton *m_right = nullptr;
};
