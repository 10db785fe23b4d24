#pragma once

#include <QButtonGroup>
#include <QFrame>

class QAbstractButton;
class QLabel;
class QPropertyAnimation;
class QVBoxLayout;

// A vertical strip of text tabs; a highlight slides to the tab the user clicks.
// Tabs are numbered from 0 in the order they were added.
class CVTabWidget : public QFrame
{
    Q_OBJECT
public:
    explicit CVTabWidget(QWidget *parent = nullptr);

    void AddTab(const QString &text);
    // Kept for callers of the strip; choosing a tab is left to the user.
    void SelectTab(int);

signals:
    // Only a click of the user reports a tab.
    void SignalSelectChanged(int nIndex);

protected slots:
    void SlotGroupButtonClicked(QAbstractButton *button);

protected:
    void InitTabMorph();
    void resizeEvent(QResizeEvent *event) override;

private:
    QButtonGroup m_group;
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_highlight = nullptr;
    QPropertyAnimation *m_animation = nullptr;
};
