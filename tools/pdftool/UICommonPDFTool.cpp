/*
 * Builds the widget tree of a tool page and leaves the pieces in members for the page to use.
 * setupUi stacks two views: a drop area for an empty list, and the main view with tool bar, file
 * list, option groups and output row. The main view holds the options of several tools side by
 * side, and its creation ends by making the sort and list menus. No signals are connected and
 * texts are set untranslated, so behaviour and translation are up to the code that uses the
 * members.
 */
#include "UICommonPDFTool.h"

#include "BasePDFItem.h"
#include "CClearEdit.h"
#include "CImageButton.h"
#include "CPathEdit.h"
#include "CommonPDFTool.h"
#include "ToolListDropStyle.h"
#include "ToolListWidget.h"
#include "ToolWidgetFactory.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

using W = ToolWidgetFactory;

// Made without a parent; the addLayout call that follows in the caller hands it over. The left
// alignment keeps the options together instead of spreading them over the width.
QGridLayout *OptionGrid()
{
    auto *grid = new QGridLayout;
    grid->setAlignment(Qt::AlignLeft);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(6);
    return grid;
}

} // namespace

// The order fixes the stack indexes: 0 is the empty view, which shows first, and 1 is the main
// view. Code that switches by index depends on it.
void UICommonPDFTool::setupUi(CommonPDFTool *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    stack = new QStackedWidget(page);
    layout->addWidget(stack);
    stack->addWidget(CreateEmptyWidget(page));
    stack->addWidget(CreateMainWidget(page));
}

QPushButton *UICommonPDFTool::CreateEmptyWidget(QWidget *parent)
{
    // The whole area is one button, so a click anywhere on it counts. The labels inside let mouse
    // presses through to it, while the two small buttons take their own clicks.
    dropArea = new QPushButton(parent);
    dropArea->setObjectName(QStringLiteral("btn_add"));
    W::NoFocusButton(dropArea);

    auto *layout = new QVBoxLayout(dropArea);
    layout->setAlignment(Qt::AlignVCenter);
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);

    QLabel *icon = W::Label(dropArea, "label_add");
    icon->setFixedSize(96, 96);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    dropText = W::Label(dropArea, "label_normal", QStringLiteral("Drag & drop files here or click to open"));
    dropText->setAlignment(Qt::AlignCenter);
    layout->addWidget(dropText);
    dropHint = W::Label(dropArea, "label_gray", QStringLiteral("Supports converting Word, Excel, and PowerPoint to PDF."));
    dropHint->setAlignment(Qt::AlignCenter);
    dropHint->setWordWrap(true);
    layout->addWidget(dropHint);
    layout->addSpacing(8);

    auto *row = new QHBoxLayout;
    // The narrow gap makes the add button and its menu button read as one split button; the tool
    // bar repeats the pair.
    row->setSpacing(1);
    row->setAlignment(Qt::AlignHCenter);
    dropAddButton = new CImageButton(QStringLiteral("Add Files"), dropArea);
    dropAddButton->setObjectName(QStringLiteral("button_add"));
    dropAddButton->setMinimumWidth(120);
    dropAddButton->setFixedHeight(32);
    W::NoFocusButton(dropAddButton);
    dropMenuButton = new QPushButton(dropArea);
    dropMenuButton->setObjectName(QStringLiteral("button_menu"));
    dropMenuButton->setFixedSize(24, 32);
    W::NoFocusButton(dropMenuButton);
    row->addWidget(dropAddButton);
    row->addWidget(dropMenuButton);
    layout->addLayout(row);

    // The menu belongs to the page, not to the drop area, as both views have a menu button. It is
    // attached to neither of them here.
    addMenu = W::Menu(parent);
    addMenu->setMinimumWidth(152);
    addFilesAction = addMenu->addAction(QStringLiteral("Add Files"));
    addFolderAction = addMenu->addAction(QStringLiteral("Add Folder"));
    addOpenedAction = addMenu->addAction(QStringLiteral("Add Opened Files"));
    return dropArea;
}

// Makes each group as a child of main and adds it to one vertical layout, from top to bottom.
// Adding a group elsewhere in the code moves it on screen.
QWidget *UICommonPDFTool::CreateMainWidget(QWidget *parent)
{
    auto *main = new QWidget(parent);
    auto *layout = new QVBoxLayout(main);
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 8);

    // 1. The panel: tool bar, list head and list.
    panel = new QWidget(main);
    panel->setObjectName(QStringLiteral("widget_panel"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setAlignment(Qt::AlignTop);
    panelLayout->setSpacing(8);
    panelLayout->setContentsMargins(8, 8, 8, 8);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    addButton = new CImageButton(QStringLiteral("Add Files"), panel);
    addButton->setObjectName(QStringLiteral("button_add"));
    addButton->setMinimumWidth(120);
    addButton->setFixedHeight(28);
    W::NoFocusButton(addButton);
    addMenuButton = new QPushButton(panel);
    addMenuButton->setObjectName(QStringLiteral("button_menu"));
    addMenuButton->setFixedSize(21, 28);
    W::NoFocusButton(addMenuButton);
    clearButton = new CImageButton(QStringLiteral("Clear Selection"), panel);
    clearButton->setObjectName(QStringLiteral("btn_clear"));
    clearButton->setMinimumWidth(120);
    clearButton->setFixedHeight(28);
    W::NoFocusButton(clearButton);
    sortButton = new CImageButton(QStringLiteral("Sort by"), panel);
    sortButton->setObjectName(QStringLiteral("button_sort"));
    sortButton->setFixedHeight(32);
    sortButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // The arrow goes at the right end of the button's own row.
    QLabel *down = W::Label(sortButton, "label_menudown");
    down->setFixedSize(12, 12);
    if (auto *sortLayout = qobject_cast<QBoxLayout *>(sortButton->layout())) {
        sortLayout->addStretch();
        sortLayout->addWidget(down);
    }
    bar->addWidget(addButton);
    bar->addWidget(addMenuButton);
    bar->addSpacing(8);
    bar->addWidget(clearButton);
    bar->addStretch();
    bar->addWidget(sortButton);
    panelLayout->addLayout(bar);

    // The head is not part of the list, so its columns line up with the rows by matching sizes.
    // The left margin of 12, the spacing of 1, the status width and the 88 for the options are the
    // same numbers SplitPDFItem uses; change them together.
    auto *head = new QWidget(panel);
    head->setObjectName(QStringLiteral("widget_head"));
    head->setFixedHeight(32);
    auto *headLayout = new QHBoxLayout(head);
    headLayout->setSpacing(1);
    headLayout->setContentsMargins(12, 0, 0, 0);
    checkAll = new QCheckBox(head);
    checkAll->setObjectName(QStringLiteral("chk_box"));
    W::NoFocusButton(checkAll);
    checkAll->setAttribute(Qt::WA_MacShowFocusRect, false);
    nameHead = W::Label(head, "label_normal", QStringLiteral("File Name"));
    nameHead->setMinimumWidth(130);
    sizeHead = W::Label(head, "label_normal", QStringLiteral("Size(Before | After)"));
    sizeHead->setFixedWidth(158);
    sizeHead->setAlignment(Qt::AlignCenter);
    rangeHead = W::Label(head, "label_normal", QStringLiteral("Page Range"));
    rangeHead->setFixedWidth(130);
    statusHead = W::Label(head, "label_normal", QStringLiteral("Status"));
    statusHead->setFixedWidth(BasePDFItem::kStatusWidth);
    statusHead->setAlignment(Qt::AlignCenter);
    optionsHead = W::Label(head, "label_normal", QStringLiteral("Options"));
    optionsHead->setFixedWidth(88);
    optionsHead->setAlignment(Qt::AlignCenter);
    headLayout->addWidget(checkAll);
    // The name column takes the spare width, as the other columns are fixed.
    headLayout->addWidget(nameHead, 1);
    headLayout->addWidget(sizeHead);
    headLayout->addWidget(rangeHead);
    headLayout->addWidget(statusHead);
    headLayout->addWidget(optionsHead);
    panelLayout->addWidget(head);

    list = new ToolListWidget(panel);
    list->setObjectName(QStringLiteral("list_widget"));
    list->setDragEnabled(true);
    // Rows can be dragged within this list, but not out of it or in from another. With single
    // selection one row moves at a time, which fits the drop check of ToolListWidget against the
    // current row.
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setSortingEnabled(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setDropIndicatorShown(true);
    // A proxy given a style owns it: never the application's, which would go with the list.
    auto *dropStyle = new ToolListDropStyle(nullptr);
    // setStyle does not take ownership, so the list is made the parent to free the style.
    dropStyle->setParent(list);
    list->setStyle(dropStyle);
    // Has to agree with the action that CreateMenus checks at the start, or the menu would show
    // another key than the one in use.
    list->sortType = ToolListWidget::kType_Default;
    // A right click now makes the list emit customContextMenuRequested instead of opening a menu
    // by itself.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    panelLayout->addWidget(list);
    // The panel gets the spare height, so a taller window shows more rows and the options keep
    // their size.
    layout->addWidget(panel, 1);
    layout->addSpacing(8);

    // 3. The option groups.
    QGridLayout *compress = OptionGrid();
    compressLabel = W::Label(main, "label_normal", QStringLiteral("Compression Level"));
    compressHigh = W::Radio(main, QStringLiteral("High"));
    compressHigh->setToolTip(QStringLiteral("Less quality, high compression"));
    compressMedium = W::Radio(main, QStringLiteral("Medium"));
    compressMedium->setToolTip(QStringLiteral("Good quality, good compression"));
    compressLow = W::Radio(main, QStringLiteral("Low"));
    compressLow->setToolTip(QStringLiteral("High quality, less compression"));
    compressMedium->setChecked(true);
    // The radio buttons of all the option sets are children of main, and Qt would treat ungrouped
    // siblings as one exclusive set. The groups keep the sets apart. They are held by value, so
    // they last only as long as this object.
    compressGroup.setExclusive(true);
    // The ids start at 1, apart from the -1 that checkedId gives when nothing is checked. With
    // Medium preset, checkedId gives 2.
    compressGroup.addButton(compressHigh, 1);
    compressGroup.addButton(compressMedium, 2);
    compressGroup.addButton(compressLow, 3);
    compress->addWidget(compressLabel, 0, 0, 1, 3);
    compress->addWidget(compressHigh, 1, 0);
    compress->addWidget(compressMedium, 1, 1);
    compress->addWidget(compressLow, 1, 2);
    layout->addLayout(compress);

    QGridLayout *word = OptionGrid();
    wordFormatLabel = W::Label(main, "label_normal", QStringLiteral("Format"));
    wordDocx = W::Radio(main, QStringLiteral("DOCX"));
    wordDoc = W::Radio(main, QStringLiteral("DOC"));
    wordRtf = W::Radio(main, QStringLiteral("RTF"));
    // The compression buttons are in their own group by now, so this does not uncheck Medium.
    // Checking first and grouping everything at the end would leave just the last preset checked.
    wordDocx->setChecked(true);
    wordGroup.setExclusive(true);
    wordGroup.addButton(wordDocx, 1);
    wordGroup.addButton(wordDoc, 2);
    wordGroup.addButton(wordRtf, 3);
    word->addWidget(wordFormatLabel, 0, 0, 1, 3);
    word->addWidget(wordDocx, 1, 0);
    word->addWidget(wordDoc, 1, 1);
    word->addWidget(wordRtf, 1, 2);
    layout->addLayout(word);

    QGridLayout *image = OptionGrid();
    imageFormatLabel = W::Label(main, "label_normal", QStringLiteral("Format"));
    imageFormatCombo = W::Combo(main, 120);
    imageFormatCombo->addItems({QStringLiteral("PNG"), QStringLiteral("JPG"), QStringLiteral("BMP"), QStringLiteral("TIFF")});
    imageMethodLabel = W::Label(main, "label_normal", QStringLiteral("Method"));
    imageMethodCombo = W::Combo(main, 200);
    imageMethodCombo->addItems({QStringLiteral("All Pages as an Image"), QStringLiteral("Each Page as an Image")});
    // Index 1 makes one image per page the default.
    imageMethodCombo->setCurrentIndex(1);
    imageQualityLabel = W::Label(main, "label_normal", QStringLiteral("Quality"));
    imageQualityCombo = W::Combo(main, 200);
    // The DPI number is stored as item data beside the text, so it can be read with currentData
    // and the text can be changed freely. The preset index 1 gives 96.
    const struct
    {
        const char *text;
        int dpi;
    } qualities[] = {{"Compressed(72 DPI)", 72}, {"Standard(96 DPI)", 96},   {"High(200 DPI)", 200},
                     {"HD(300 DPI)", 300},       {"Ultra HD(600 DPI)", 600}, {"Pro Quality (1200 DPI)", 1200}};
    for (const auto &q : qualities)
        imageQualityCombo->addItem(QLatin1String(q.text), q.dpi);
    imageQualityCombo->setCurrentIndex(1);
    image->addWidget(imageFormatLabel, 0, 0);
    image->addWidget(imageMethodLabel, 0, 1);
    image->addWidget(imageQualityLabel, 0, 2);
    image->addWidget(imageFormatCombo, 1, 0);
    image->addWidget(imageMethodCombo, 1, 1);
    image->addWidget(imageQualityCombo, 1, 2);
    layout->addLayout(image);

    // 4. The merge file name.
    auto *merge = new QVBoxLayout;
    merge->setAlignment(Qt::AlignLeft);
    merge->setSpacing(6);
    mergeNameLabel = W::Label(main, "label_normal", QStringLiteral("File Name"));
    mergeNameEdit = new CClearEdit(main);
    mergeNameEdit->setObjectName(QStringLiteral("line_edit"));
    mergeNameEdit->setFixedHeight(24);
    // The field takes focus by a click, not by the Tab key.
    mergeNameEdit->setFocusPolicy(Qt::ClickFocus);
    mergeNameEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    merge->addWidget(mergeNameLabel);
    merge->addWidget(mergeNameEdit);
    layout->addLayout(merge);

    // 5. Output and the run buttons.
    auto *output = new QGridLayout;
    output->setAlignment(Qt::AlignBottom);
    output->setHorizontalSpacing(16);
    output->setVerticalSpacing(6);
    outputLabel = W::Label(main, "label_normal", QStringLiteral("Output"));
    outputSame = W::Radio(main, QStringLiteral("Same as source file"));
    outputCustom = W::Radio(main, QStringLiteral("Custom"));
    outputSame->setChecked(true);
    outputFolder = new CPathEdit(main);
    outputFolder->setObjectName(QStringLiteral("line_edit"));
    outputFolder->setFixedHeight(24);
    outputFolder->setFocusPolicy(Qt::ClickFocus);
    outputFolder->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The path cannot be typed, so it has to come from code or the edit's own controls. It starts
    // disabled to match the preset "Same as source file"; choosing "Custom" does not enable it by
    // itself, as nothing is connected here.
    outputFolder->setReadOnly(true);
    outputFolder->setEnabled(false);
    // A fresh home has no desktop folder: the page then fills in the first file's folder.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    outputFolder->setText(QFileInfo(desktop).isDir() ? desktop : QString());
    auto *choices = new QHBoxLayout;
    choices->setSpacing(10);
    choices->addWidget(outputSame);
    choices->addWidget(outputCustom);
    choices->addWidget(outputFolder, 1);
    startButton = new QPushButton(QStringLiteral("Start"), main);
    startButton->setObjectName(QStringLiteral("button_ok"));
    startButton->setMinimumWidth(120);
    startButton->setFixedHeight(40);
    W::NoFocusButton(startButton);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), main);
    cancelButton->setObjectName(QStringLiteral("button_cancel"));
    cancelButton->setMinimumWidth(120);
    cancelButton->setFixedHeight(40);
    W::NoFocusButton(cancelButton);
    cancelButton->hide();
    output->addWidget(outputLabel, 0, 0);
    output->addLayout(choices, 1, 0);
    // Start and Cancel share one grid cell, and Cancel begins hidden. Show one and hide the other
    // together: with both visible they would lie on top of each other.
    output->addWidget(startButton, 0, 1, 2, 1);
    output->addWidget(cancelButton, 0, 1, 2, 1);
    outputGroup.setExclusive(true);
    // The third radio set, again grouped after its preset: id 1 is the source folder, 2 the custom
    // one.
    outputGroup.addButton(outputSame, 1);
    outputGroup.addButton(outputCustom, 2);
    layout->addLayout(output);

    // The menus get the page as parent, not main, like the add menu.
    CreateMenus(parent);
    return main;
}

// Makes the sort menu and the menu for a list row. The actions do nothing until they are
// connected.
void UICommonPDFTool::CreateMenus(QWidget *parent)
{
    sortMenu = W::Menu(parent);
    // Key and order are two exclusive groups within one menu, so one of each stays checked and a
    // new key does not reset the order. The groups are freed with the menu.
    sortKeyGroup = new QActionGroup(sortMenu);
    sortKeyGroup->setExclusive(true);
    sortDefault = W::Checkable(sortMenu, sortKeyGroup, QStringLiteral("Default"), true);
    sortModify = W::Checkable(sortMenu, sortKeyGroup, QStringLiteral("Last Modified"), false);
    sortName = W::Checkable(sortMenu, sortKeyGroup, QStringLiteral("Name"), false);
    sortSize = W::Checkable(sortMenu, sortKeyGroup, QStringLiteral("Size"), false);
    sortMenu->addSeparator();
    sortOrderGroup = new QActionGroup(sortMenu);
    sortOrderGroup->setExclusive(true);
    // These two texts fit the preset default key; UpdateSortTexts replaces them when another key
    // is checked. Ascending is preset to agree with the sortOrder a new ToolListWidget has.
    sortAscending = W::Checkable(sortMenu, sortOrderGroup, QStringLiteral("First Added First"), true);
    sortDescending = W::Checkable(sortMenu, sortOrderGroup, QStringLiteral("Last Added First"), false);

    listMenu = W::Menu(parent);
    openFileAction = listMenu->addAction(QStringLiteral("Open File"));
    openFolderAction = listMenu->addAction(QStringLiteral("Open File Location"));
    removeAction = listMenu->addAction(QStringLiteral("Remove from List"));
    listMenu->addSeparator();
    moveUpAction = listMenu->addAction(QStringLiteral("Move Up"));
    moveDownAction = listMenu->addAction(QStringLiteral("Move Down"));
}
