#pragma once

class CFileListView;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class RecentPage;

// The widgets of the recents panel, with the object names the style sheets select on.
class UIRecentPage
{
public:
    void setupUi(RecentPage *page);

    QGridLayout *layout = nullptr;
    QLabel *labelTitle = nullptr;
    QPushButton *buttonPrivate = nullptr;
    QPushButton *buttonList = nullptr;
    QPushButton *buttonIcon = nullptr;
    QPushButton *buttonClear = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QLabel *labelEmpty = nullptr;
    QLabel *labelEmptyText = nullptr;
    QPushButton *buttonOpen = nullptr;
    CFileListView *listView = nullptr;
};
