/*
 * Creates the widget tree of the Image to PDF page and leaves pointers to its parts in public
 * members, connecting no signals itself. setupUi builds a stack of two pages, and each Create
 * function fills members and returns the root widget of its page, so the owner must run setupUi
 * before it reads any of them. Controls that depend on a choice start hidden or disabled to agree
 * with the initial choices: one PDF per image, original size, output beside the source and no job
 * running.
 */
#include "UIImage2PDFTool.h"

#include "CClearEdit.h"
#include "CImageButton.h"
#include "CImageListView.h"
#include "CPathEdit.h"
#include "CustomIntValidator.h"
#include "Image2PDFTool.h"
#include "ToolWidgetFactory.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using W = ToolWidgetFactory;

// Makes one of the two page size fields. It starts hidden because the size box opens on Original,
// which needs no typed numbers.
QLineEdit *SizeEdit(QWidget *parent, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QStringLiteral("line_edit"));
    edit->setFixedSize(75, 24);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // setValidator does not take ownership, so the field is passed as the validator's parent. The
    // accepted range is 1 to 5080, in the unit that unitLabel shows.
    edit->setValidator(new CustomIntValidator(1, 5080, edit));
    edit->hide();
    return edit;
}

} // namespace

void UIImage2PDFTool::setupUi(Image2PDFTool *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    stack = new QStackedWidget(page);
    layout->addWidget(stack);

    // Shared by both pages.
    addMenu = W::Menu(page);
    addMenu->setMinimumWidth(152);
    addFilesAction = addMenu->addAction(QStringLiteral("Add Files"));
    addFolderAction = addMenu->addAction(QStringLiteral("Add Folder"));
    addOpenedAction = addMenu->addAction(QStringLiteral("Add Opened Files"));
    // The action exists but is invisible, so the menu offers just files and folders until
    // something shows it.
    addOpenedAction->setVisible(false);

    // The order of these two calls fixes the stack indexes: the empty page is 0 and the main page
    // is 1. Code that switches pages by number depends on it.
    stack->addWidget(CreateEmptyWidget(page));
    stack->addWidget(CreateMainWidget(page));
    stack->setCurrentIndex(0);
}

// Builds the page for an empty list. Its root is itself a button, so a click beside the inner
// buttons still lands on a clickable area, while the two inner buttons take their own clicks.
QWidget *UIImage2PDFTool::CreateEmptyWidget(QWidget *parent)
{
    dropArea = new QPushButton(parent);
    dropArea->setObjectName(QStringLiteral("btn_add"));
    W::NoFocusButton(dropArea);
    auto *layout = new QVBoxLayout(dropArea);
    layout->setAlignment(Qt::AlignVCenter);
    layout->setSpacing(16);
    layout->setContentsMargins(0, 0, 0, 0);

    QLabel *icon = W::Label(dropArea, "label_add");
    icon->setFixedSize(96, 96);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    dropText = W::Label(dropArea, "label_normal", QStringLiteral("Drag & drop files here or click to open"));
    dropText->setAlignment(Qt::AlignCenter);
    layout->addWidget(dropText);

    auto *row = new QHBoxLayout;
    // One pixel between the two buttons makes them read as a single split button: the action on
    // the left, its menu on the right.
    row->setSpacing(1);
    row->setContentsMargins(0, 0, 0, 0);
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
    return dropArea;
}

// Builds the working page from top to bottom: the panel with toolbar and image grid, the
// conversion options, then the output row. The sort menu is made here too, but on the page passed
// in and not on the returned widget.
QWidget *UIImage2PDFTool::CreateMainWidget(QWidget *parent)
{
    auto *main = new QWidget(parent);
    auto *layout = new QVBoxLayout(main);
    layout->setAlignment(Qt::AlignVCenter);
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 8);

    panel = new QWidget(main);
    panel->setObjectName(QStringLiteral("widget_panel"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setAlignment(Qt::AlignTop);
    panelLayout->setSpacing(0);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    bar->setContentsMargins(8, 8, 8, 0);
    addButton = new CImageButton(QStringLiteral("Add Files"), panel);
    // Object names repeat across the two pages and among the edits, so a style rule can cover
    // several widgets. A lookup by name would be ambiguous; use the members instead.
    addButton->setObjectName(QStringLiteral("button_add"));
    addButton->setMinimumWidth(120);
    addButton->setFixedHeight(28);
    W::NoFocusButton(addButton);
    addMenuButton = new QPushButton(panel);
    addMenuButton->setObjectName(QStringLiteral("button_menu"));
    addMenuButton->setFixedSize(21, 28);
    W::NoFocusButton(addMenuButton);
    clearButton = new CImageButton(QStringLiteral("Clear"), panel);
    clearButton->setObjectName(QStringLiteral("btn_clear"));
    clearButton->setMinimumWidth(80);
    clearButton->setFixedHeight(28);
    W::NoFocusButton(clearButton);
    countLabel = W::Label(panel, "label_gray");
    countLabel->setAlignment(Qt::AlignCenter);
    sortButton = new CImageButton(QStringLiteral("Sort by"), panel);
    sortButton->setObjectName(QStringLiteral("button_sort"));
    sortButton->setFixedHeight(32);
    W::NoFocusButton(sortButton);
    QLabel *down = W::Label(sortButton, "label_menudown");
    down->setFixedSize(12, 12);
    // The arrow is placed inside the button's own layout, with a stretch pushing it to the right
    // edge. If that layout is not a box layout, the cast gives null and the arrow stays an
    // unplaced child of the button.
    if (auto *sortLayout = qobject_cast<QBoxLayout *>(sortButton->layout())) {
        sortLayout->addStretch();
        sortLayout->addWidget(down);
    }
    bar->addWidget(addButton);
    bar->addWidget(addMenuButton);
    bar->addSpacing(8);
    bar->addWidget(clearButton);
    bar->addSpacing(8);
    bar->addWidget(countLabel);
    // The stretch takes the spare width, keeping the add, clear and count widgets on the left and
    // the sort button on the right.
    bar->addStretch();
    bar->addWidget(sortButton);
    panelLayout->addLayout(bar);
    listView = new CImageListView(panel);
    panelLayout->addWidget(listView);
    // The panel alone has a stretch factor, so extra window height goes to the image grid and the
    // option rows keep their height.
    layout->addWidget(panel, 1);
    layout->addSpacing(8);

    // Method and page size.
    auto *options = new QGridLayout;
    options->setAlignment(Qt::AlignLeft);
    options->setHorizontalSpacing(16);
    options->setVerticalSpacing(6);
    options->setContentsMargins(0, 0, 0, 0);
    methodLabel = W::Label(main, "label_normal", QStringLiteral("Method"));
    methodCombo = W::Combo(main, 200);
    // Index 0 makes one PDF per image and index 1 a single PDF. Reordering the entries changes
    // what a stored or compared index means.
    methodCombo->addItems({QStringLiteral("Each Image as a PDF"), QStringLiteral("All Images as one PDF")});
    sizeLabel = W::Label(main, "label_normal", QStringLiteral("Page Size"));
    auto *sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(4);
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setAlignment(Qt::AlignVCenter);
    sizeCombo = W::Combo(main, 120);
    // Indexes run from 0 for Original to 3 for Custom. An empty combo box selects its first added
    // entry, so the page opens on Original.
    sizeCombo->addItems({QStringLiteral("Original"), QStringLiteral("A4 Portrait"), QStringLiteral("A4 Landscape"),
                         QStringLiteral("Custom")});
    // The starting values, 210 by 297 mm, are A4 portrait. The width field, keep button, height
    // field and unit label all start hidden and sit together in one row, so hiding them leaves
    // just the size box.
    widthEdit = SizeEdit(main, QStringLiteral("210"));
    keepButton = new QPushButton(main);
    keepButton->setObjectName(QStringLiteral("button_keep"));
    keepButton->setFixedSize(24, 24);
    // Checkable, so the button itself holds the on or off state; it starts off.
    keepButton->setCheckable(true);
    W::NoFocusButton(keepButton);
    keepButton->hide();
    heightEdit = SizeEdit(main, QStringLiteral("297"));
    unitLabel = W::Label(main, "label_normal", QStringLiteral("mm"));
    unitLabel->setFixedHeight(20);
    unitLabel->hide();
    sizeRow->addWidget(sizeCombo);
    sizeRow->addWidget(widthEdit);
    sizeRow->addWidget(keepButton);
    sizeRow->addWidget(heightEdit);
    sizeRow->addWidget(unitLabel);
    options->addWidget(methodLabel, 0, 0);
    options->addWidget(methodCombo, 1, 0);
    options->addWidget(sizeLabel, 0, 1);
    options->addLayout(sizeRow, 1, 1);
    layout->addLayout(options);

    // Output and the run buttons.
    auto *output = new QGridLayout;
    output->setAlignment(Qt::AlignVCenter);
    output->setHorizontalSpacing(16);
    output->setVerticalSpacing(6);
    output->setContentsMargins(0, 0, 0, 0);
    outputLabel = W::Label(main, "label_normal", QStringLiteral("Output"));
    fileNameEdit = new CClearEdit(main);
    fileNameEdit->setObjectName(QStringLiteral("line_edit"));
    fileNameEdit->setFixedHeight(24);
    fileNameEdit->setMinimumWidth(200);
    fileNameEdit->setFocusPolicy(Qt::ClickFocus);
    fileNameEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Shares grid row 1 with the two radio buttons below, so only one of the two sets should be
    // visible at a time. The radio buttons show first, matching method index 0.
    fileNameEdit->hide();
    outputSame = W::Radio(main, QStringLiteral("Same as source file"));
    outputSame->setChecked(true);
    outputCustom = W::Radio(main, QStringLiteral("Custom"));
    folderLabel = W::Label(main, "label_normal", QStringLiteral("Output"));
    folderLabel->hide();
    outputFolder = new CPathEdit(main);
    outputFolder->setObjectName(QStringLiteral("line_edit"));
    outputFolder->setFixedHeight(24);
    outputFolder->setFocusPolicy(Qt::ClickFocus);
    outputFolder->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Read-only keeps typed text out, so the path has to be set from code. It is also disabled at
    // first because "Same as source file" is checked and no folder is needed.
    outputFolder->setReadOnly(true);
    outputFolder->setEnabled(false);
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
    // Start and Cancel occupy the same grid cell, spanning both rows. Showing one must go with
    // hiding the other, or they overlap.
    cancelButton->hide();
    output->addWidget(outputLabel, 0, 0, 1, 2);
    output->addWidget(fileNameEdit, 1, 0, 1, 2);
    output->addWidget(outputSame, 1, 0);
    output->addWidget(outputCustom, 1, 1);
    output->addWidget(folderLabel, 0, 2, 1, 2);
    output->addWidget(outputFolder, 1, 2);
    output->addWidget(startButton, 0, 3, 2, 1);
    output->addWidget(cancelButton, 0, 3, 2, 1);
    outputGroup.setExclusive(true);
    // Explicit ids, 1 for the source folder and 2 for a custom one, let code ask the group for the
    // choice. Without them Qt would assign negative ids.
    outputGroup.addButton(outputSame, 1);
    outputGroup.addButton(outputCustom, 2);
    layout->addLayout(output);

    sortMenu = W::Menu(parent);
    // The keys and the orders are two separate exclusive groups in one menu, so choosing a key
    // leaves the order checked and the reverse. The menu starts with Default and First Added
    // First.
    sortKeyGroup = new QActionGroup(sortMenu);
    sortKeyGroup->setExclusive(true);
    sortDefault = W::Checkable(sortMenu, sortKeyGroup, QStringLiteral("Default"), true);
    sortModify = W::Checkable(sortMenu, sortKeyGroup, QStringLiteral("Last Modified"), false);
    sortName = W::Checkable(sortMenu, sortKeyGroup, QStringLiteral("Name"), false);
    sortSize = W::Checkable(sortMenu, sortKeyGroup, QStringLiteral("Size"), false);
    sortMenu->addSeparator();
    sortOrderGroup = new QActionGroup(sortMenu);
    sortOrderGroup->setExclusive(true);
    sortAscending = W::Checkable(sortMenu, sortOrderGroup, QStringLiteral("First Added First"), true);
    sortDescending = W::Checkable(sortMenu, sortOrderGroup, QStringLiteral("Last Added First"), false);
    return main;
}
