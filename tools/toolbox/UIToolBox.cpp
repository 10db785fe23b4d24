/*
 * Builds the widget tree of the tools window in one pass and keeps pointers to the parts that
 * other code needs. setupUi makes the main stack, fills its tools area with a left column and a
 * page stack, and calls CreateToolBar for the scrolling list in that column. CreateToolBar turns
 * the kToolBar rows into fold boxes and tabs. Qt parents own the widgets, so the stored pointers
 * are valid only while the window's widgets live.
 */
#include "UIToolBox.h"

#include "BasePDFTool.h"
#include "CImageButton.h"
#include "CToolTab.h"
#include "CommonPDFTool.h"
#include "HomeTool.h"
#include "Image2PDFTool.h"
#include "PluginPage.h"
#include "ToolBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

struct TabRow
{
    int fold; // -1: a tab; 0..2: the fold box of that group
    const char *name;
    const char *text;
};

// Row order is both the order on screen and the tab index: rows with fold -1 fill tabs[] from 0,
// so "tool_image2", the sixth such row, lands in tabs[5] and stands for tool id 6. Keep these rows
// in tool id order and exactly kToolCount of them, since nothing checks the bound.
const TabRow kToolBar[] = {
    {0, "chk_fold", "Convert from PDF"}, {-1, "tool_2word", "To Word"},
    {-1, "tool_2excel", "To Excel"},     {-1, "tool_2ppt", "To PowerPoint"},
    {-1, "tool_2image", "To Image"},     {1, "chk_fold", "Convert to PDF"},
    {-1, "tool_office2", "Office to PDF"}, {-1, "tool_image2", "Image to PDF"},
    {2, "chk_fold", "PDF Tools"},        {-1, "tool_compress", "Compress PDF"},
    {-1, "tool_merge", "Merge PDF"},     {-1, "tool_split", "Split PDF"},
};

} // namespace

void UIToolBox::setupUi(ToolBox *window)
{
    mainStack = new QStackedWidget(window);
    mainStack->setObjectName(QStringLiteral("widget_main"));

    pluginPage = new PluginPage(window);
    mainStack->addWidget(pluginPage);

    toolsArea = new QWidget(window);
    toolsArea->setObjectName(QStringLiteral("widget_tools"));
    mainStack->addWidget(toolsArea);
    auto *grid = new QGridLayout(toolsArea);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setContentsMargins(8, 16, 16, 16);

    homeButton = new CImageButton(toolsArea);
    homeButton->setObjectName(QStringLiteral("tool_home"));
    homeButton->setMinimumWidth(200);
    homeButton->setFixedHeight(32);
    homeButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    homeButton->setText(QStringLiteral("Home"));
    homeButton->setCheckable(true);
    homeButton->setChecked(true);
    grid->addWidget(homeButton, 0, 0);

    auto *line = new QLabel(toolsArea);
    line->setObjectName(QStringLiteral("label_line"));
    line->setFixedHeight(1);
    line->setMinimumWidth(200);
    grid->addWidget(line, 1, 0);

    grid->addWidget(CreateToolBar(toolsArea), 2, 0);

    toolsStack = new QStackedWidget(toolsArea);
    toolsStack->setObjectName(QStringLiteral("widget_stack"));
    grid->addWidget(toolsStack, 0, 1, 3, 1);

    // The home page goes in first, so it is the current page at start, matching the checked home
    // button. It also takes index 0, which makes each tool page's stack index equal its id, while
    // pages[] is one lower.
    homeTool = new HomeTool(toolsArea);
    toolsStack->addWidget(homeTool);
    for (int id = 1; id <= kToolCount; ++id) {
        BasePDFTool *page = id == BasePDFTool::kTool_Image2PDF
                                ? static_cast<BasePDFTool *>(new Image2PDFTool(toolsArea))
                                : new CommonPDFTool(BasePDFTool::ToolID(id), toolsArea);
        pages[id - 1] = page;
        toolsStack->addWidget(page);
    }
    grid->setColumnStretch(1, 1);

    // Must come last: it matches the window's on_name_signal slots against child object names, so
    // children have to exist and be named by now. The setChecked calls above therefore trigger
    // none of those slots.
    QMetaObject::connectSlotsByName(window);
}

QWidget *UIToolBox::CreateToolBar(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("scroll_toolbar"));
    auto *content = new QWidget(area);
    content->setObjectName(QStringLiteral("widget_content"));
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);

    // Indexed by TabRow::fold. The three boxes share one object name, so these members are what
    // tells them apart.
    QCheckBox **folds[] = {&foldFrom, &foldTo, &foldOther};
    int tab = 0;
    for (const TabRow &row : kToolBar) {
        QWidget *entry = nullptr;
        if (row.fold >= 0) {
            auto *box = new QCheckBox(QLatin1String(row.text), content);
            box->setChecked(true);
            *folds[row.fold] = box;
            entry = box;
        } else {
            auto *button = new CToolTab(QLatin1String(row.text), content);
            button->setCheckable(true);
            tabs[tab++] = button;
            entry = button;
        }
        entry->setObjectName(QLatin1String(row.name));
        entry->setFixedHeight(32);
        entry->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        layout->addWidget(entry);
    }
    area->setWidget(content);
    area->setWidgetResizable(true);
    // The bar scrolls up and down only: its entries keep to its width.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}
