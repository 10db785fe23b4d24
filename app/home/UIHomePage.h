#pragma once

#include <QList>

class CToolItem;
class FlowLayout;
class HomePage;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class RecentPage;

// The widgets of the start page, with the object names the style sheets select on.
class UIHomePage
{
public:
    static constexpr int kToolCount = 7;

    void setupUi(HomePage *page);

    QPushButton *buttonOpen = nullptr;
    QPushButton *buttonCreate = nullptr;
    QScrollArea *scrollArea = nullptr;
    QLabel *labelTools = nullptr;
    FlowLayout *toolLayout = nullptr;
    QList<CToolItem *> tools;
    QStackedWidget *stackedWidget = nullptr;
    QPushButton *buttonClose = nullptr;
    QLabel *labelPrivateTitle = nullptr;
    QLabel *labelPrivateText = nullptr;
    RecentPage *recentPage = nullptr;
};
