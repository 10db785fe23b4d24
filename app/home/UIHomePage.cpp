/*
 * Builds the start page from a fixed-width panel with two buttons on the left and a scroll area
 * that takes the remaining width. The scrolled content holds a title, the tool cards and a
 * two-page stack: page 0 is the private notice, page 1 the recent files. No signal is connected
 * here, and the title, notice labels and buttons are left without text. The public pointers are
 * null until setupUi has run.
 */
#include "UIHomePage.h"

#include "CToolItem.h"
#include "FlowLayout.h"
#include "HomePage.h"
#include "RecentPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The icon label names of the tool cards, in the order of their indexes.
const char *const kToolNames[UIHomePage::kToolCount] = {
    "tool_edit", "tool_batch", "tool_comp", "tool_create", "tool_print", "tool_organize", "tool_encrypt",
};

// The object name selects a style and is not unique: buttonCreate and buttonClose are both
// "button_cancel", so reach them through the members, not by a name search.
QPushButton *WideButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(120, 32);
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    return button;
}

} // namespace

// Meant to run once per object: a second call would append another seven cards to `tools`.
void UIHomePage::setupUi(HomePage *page)
{
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(1, 1, 1, 1);

    auto *panel = new QWidget(page);
    panel->setObjectName(QStringLiteral("widget_panel"));
    panel->setFixedWidth(216);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setAlignment(Qt::AlignTop);
    panelLayout->setSpacing(10);
    panelLayout->setContentsMargins(20, 20, 20, 20);
    buttonOpen = WideButton(panel, "button_ok");
    buttonCreate = WideButton(panel, "button_cancel");
    panelLayout->addWidget(buttonOpen);
    panelLayout->addWidget(buttonCreate);
    pageLayout->addWidget(panel);

    scrollArea = new QScrollArea(page);
    // Lets the content follow the width of the viewport, instead of keeping its own size.
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scrollArea);
    content->setObjectName(QStringLiteral("widget_content"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setAlignment(Qt::AlignTop);
    contentLayout->setSpacing(10);
    contentLayout->setContentsMargins(20, 0, 20, 0);

    labelTools = new QLabel(content);
    labelTools->setObjectName(QStringLiteral("panel_title"));
    labelTools->setFixedHeight(48);
    labelTools->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    contentLayout->addWidget(labelTools);

    auto *toolArea = new QWidget(content);
    toolLayout = new FlowLayout(toolArea, 2, 10, 10);
    for (int i = 0; i < kToolCount; ++i) {
        // The loop index ties three things together: the name, the card's own index and its place
        // in `tools`. For i = 4 that is "tool_print", setIndex(4) and tools[4], so a reordering of
        // kToolNames changes all three.
        auto *tool = new CToolItem(QString::fromLatin1(kToolNames[i]), toolArea);
        tool->setIndex(i);
        tool->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        toolLayout->addWidget(tool);
        tools << tool;
    }
    contentLayout->addWidget(toolArea);

    stackedWidget = new QStackedWidget(content);
    contentLayout->addWidget(stackedWidget);

    auto *notice = new QWidget(stackedWidget);
    auto *noticeLayout = new QVBoxLayout(notice);
    noticeLayout->setAlignment(Qt::AlignVCenter);
    noticeLayout->setSpacing(16);
    noticeLayout->setContentsMargins(6, 0, 6, 0);
    auto *privateIcon = new QLabel(notice);
    privateIcon->setObjectName(QStringLiteral("list_private"));
    privateIcon->setFixedSize(80, 80);
    labelPrivateTitle = new QLabel(notice);
    labelPrivateTitle->setObjectName(QStringLiteral("label_normal"));
    labelPrivateText = new QLabel(notice);
    labelPrivateText->setObjectName(QStringLiteral("label_text"));
    for (QLabel *label : {labelPrivateTitle, labelPrivateText}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    buttonClose = WideButton(notice, "button_cancel");
    // The icon and the button are centred at their own size, while the labels are added without an
    // alignment so that they fill the width and wrap inside it.
    noticeLayout->addWidget(privateIcon, 0, Qt::AlignHCenter);
    noticeLayout->addWidget(labelPrivateTitle);
    noticeLayout->addWidget(labelPrivateText);
    noticeLayout->addWidget(buttonClose, 0, Qt::AlignHCenter);
    // The first page added becomes the current one, so the notice shows until other code switches
    // the stack to page 1.
    stackedWidget->addWidget(notice);

    recentPage = new RecentPage(stackedWidget);
    stackedWidget->addWidget(recentPage);

    // The scroll area takes ownership of the content, which is handed over once its layout is
    // complete.
    scrollArea->setWidget(content);
    pageLayout->addWidget(scrollArea, 1);
}
