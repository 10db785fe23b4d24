#pragma once

#include <QWidget>

class CTabListView;

// The drop-down list of a window's open tabs. The tab bar owns it for its whole life and
// keeps one row per tab; closing the popup only hides it.
class CTabListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CTabListWidget(QWidget *parent = nullptr);

    CTabListView *listView() const { return m_view; }

    void AddTabItem(const QString &text);
    void DeleteTabItem(int row);
    void UpdateTabItem(int row, const QString &text);
    void MoveTabItem(int from, int to);
    void SelectTabItem(int row);

signals:
    void SignalCurrentChanged(int row);
    void SignalCloseCurrent(int row);

protected:
    void InitView();
    void closeEvent(QCloseEvent *event) override;

private:
    CTabListView *m_view = nullptr;
};
