/*
 * A plain holder of widget pointers, which stay null until setupUi has run. The widgets belong to
 * their Qt parents, so this class deletes none of them.
 */
#pragma once

#include "KLToolsGlobal.h"

#include <QButtonGroup>

// Pointers need no more than these declarations; QButtonGroup is held by value and therefore needs
// its full header.
class CClearEdit;
class CImageButton;
class CImageListView;
class CPathEdit;
class Image2PDFTool;
class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;

// Builds every widget of the Image to PDF page; the page sets the texts and connects them.
class KLTOOLS_EXPORT UIImage2PDFTool
{
public:
    // Meant to run once per page: it installs the page's top layout and overwrites the members. It
    // calls the two Create functions itself.
    void setupUi(Image2PDFTool *page);
    QWidget *CreateEmptyWidget(QWidget *parent);
    QWidget *CreateMainWidget(QWidget *parent);

    // Index 0 is the empty page, index 1 the main page.
    QStackedWidget *stack = nullptr;

    // Empty page.
    QPushButton *dropArea = nullptr;
    QLabel *dropText = nullptr;
    CImageButton *dropAddButton = nullptr;
    QPushButton *dropMenuButton = nullptr;

    // Main page.
    QWidget *panel = nullptr;
    CImageButton *addButton = nullptr;
    QPushButton *addMenuButton = nullptr;
    CImageButton *clearButton = nullptr;
    QLabel *countLabel = nullptr;
    CImageButton *sortButton = nullptr;
    CImageListView *listView = nullptr;
    QLabel *methodLabel = nullptr;
    QComboBox *methodCombo = nullptr;
    QLabel *sizeLabel = nullptr;
    QComboBox *sizeCombo = nullptr;
    QLineEdit *widthEdit = nullptr;
    QPushButton *keepButton = nullptr;
    QLineEdit *heightEdit = nullptr;
    QLabel *unitLabel = nullptr;
    QLabel *outputLabel = nullptr;
    // Takes the place of the two output radio buttons in the layout, so show one or the other.
    CClearEdit *fileNameEdit = nullptr;
    QRadioButton *outputSame = nullptr;
    QRadioButton *outputCustom = nullptr;
    QLabel *folderLabel = nullptr;
    CPathEdit *outputFolder = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *cancelButton = nullptr;
    // Being a value member of the page's own member, it is destroyed before QWidget deletes the
    // buttons, and it detaches from them then.
    QButtonGroup outputGroup;

    // Menus.
    QMenu *addMenu = nullptr;
    QAction *addFilesAction = nullptr;
    QAction *addFolderAction = nullptr;
    QAction *addOpenedAction = nullptr;
    QMenu *sortMenu = nullptr;
    QActionGroup *sortKeyGroup = nullptr;
    QActionGroup *sortOrderGroup = nullptr;
    QAction *sortDefault = nullptr;
    QAction *sortModify = nullptr;
    QAction *sortName = nullptr;
    QAction *sortSize = nullptr;
    QAction *sortAscending = nullptr;
    QAction *sortDescending = nullptr;
};
