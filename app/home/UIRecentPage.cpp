/*
 * Builds the recents panel: a header row with the title and four square buttons, and below it a
 * stack that shows either the empty notice (page 0) or the file list (page 1). The stack starts on
 * the notice, since the first page added becomes current. Texts and signal connections are not set
 * up here.
 */
#include "UIRecentPage.h"

#include "CFileListView.h"
#include "RecentPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Checkable buttons are not put in a group, so keeping just one of the list and icon buttons
// checked is up to the code that uses them.
QPushButton *HeaderButton(QWidget *parent, const char *name, bool checkable)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(28, 28);
    button->setCheckable(checkable);
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    return button;
}
} // namespace

void UIRecentPage::setupUi(RecentPage *page)
{
    layout = new QGridLayout(page);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(10);
    layout->setContentsMargins(0, 0, 0, 20);

    labelTitle = new QLabel(page);
    labelTitle->setObjectName(QStringLiteral("panel_title"));
    buttonPrivate = HeaderButton(page, "button_private", false);
    buttonList = HeaderButton(page, "button_list", true);
    buttonIcon = HeaderButton(page, "button_icon", true);
    buttonClear = HeaderButton(page, "clear_button", false);
    // The buttons have a fixed width of 28, so the title's column takes the spare width and pushes
    // them to the right edge.
    layout->addWidget(labelTitle, 0, 0);
    layout->addWidget(buttonPrivate, 0, 1);
    layout->addWidget(buttonList, 0, 2);
    layout->addWidget(buttonIcon, 0, 3);
    layout->addWidget(buttonClear, 0, 4);

    stackedWidget = new QStackedWidget(page);
    // The span of 5 covers header columns 0 to 4 and must grow with any button added to the row.
    layout->addWidget(stackedWidget, 1, 0, 1, 5);

    auto *empty = new QWidget(stackedWidget);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setAlignment(Qt::AlignVCenter);
    emptyLayout->setSpacing(16);
    emptyLayout->setContentsMargins(6, 0, 6, 0);
    labelEmpty = new QLabel(empty);
    labelEmpty->setObjectName(QStringLiteral("list_empty"));
    labelEmpty->setFixedSize(96, 96);
    labelEmptyText = new QLabel(empty);
    labelEmptyText->setObjectName(QStringLiteral("label_text"));
    labelEmptyText->setAlignment(Qt::AlignCenter);
    labelEmptyText->setWordWrap(true);
    buttonOpen = new QPushButton(empty);
    // This name picks the shared button style; the start page gives it to its own open button as
    // well.
    buttonOpen->setObjectName(QStringLiteral("button_ok"));
    buttonOpen->setMinimumSize(120, 32);
    buttonOpen->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    emptyLayout->addWidget(labelEmpty, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(labelEmptyText);
    emptyLayout->addWidget(buttonOpen, 0, Qt::AlignHCenter);
    stackedWidget->addWidget(empty);

    listView = new CFileListView(stackedWidget);
    listView->setObjectName(QStringLiteral("list_view"));
    stackedWidget->addWidget(listView);
}
