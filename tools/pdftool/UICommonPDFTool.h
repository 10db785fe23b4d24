/*
 * Holds the widgets, button groups, menus and actions of one PDF tool page as public members, so
 * that code outside the class can reach them directly. Each pointer starts null, so none may be
 * used before it has been assigned. The class declares no destructor and holds plain pointers, so
 * its own end deletes none of the widgets; in Qt that falls to the parent a widget is given.
 */
#pragma once

#include "KLToolsGlobal.h"

#include <QButtonGroup>

// Names are enough for the pointers below. QButtonGroup needs its header, because three members
// hold one by value.
class CClearEdit;
class CImageButton;
class CPathEdit;
class CommonPDFTool;
class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;
class ToolListWidget;

// Builds every widget of the PDF tool page for every tool; the page shows those of its
// tool, sets the texts and connects them. No logic here.
class KLTOOLS_EXPORT UICommonPDFTool
{
public:
    void setupUi(CommonPDFTool *page);
    QPushButton *CreateEmptyWidget(QWidget *parent);
    QWidget *CreateMainWidget(QWidget *parent);

    QStackedWidget *stack = nullptr;

    // Empty page.
    QLabel *dropText = nullptr;
    QLabel *dropHint = nullptr;
    CImageButton *dropAddButton = nullptr;
    QPushButton *dropMenuButton = nullptr;
    QPushButton *dropArea = nullptr;

    // Main page: tool bar, list head and list.
    QWidget *panel = nullptr;
    CImageButton *addButton = nullptr;
    QPushButton *addMenuButton = nullptr;
    CImageButton *clearButton = nullptr;
    CImageButton *sortButton = nullptr;
    QCheckBox *checkAll = nullptr;
    QLabel *nameHead = nullptr;
    QLabel *sizeHead = nullptr;
    QLabel *rangeHead = nullptr;
    QLabel *statusHead = nullptr;
    QLabel *optionsHead = nullptr;
    ToolListWidget *list = nullptr;

    // Options of the tools.
    QLabel *compressLabel = nullptr;
    QRadioButton *compressHigh = nullptr;
    QRadioButton *compressMedium = nullptr;
    QRadioButton *compressLow = nullptr;
    // Held by value, so the group ends with this object; its buttons live on, as a QButtonGroup
    // does not own them. A group is exclusive unless told otherwise: buttons put into it exclude
    // only one another, even beside other radio buttons under the same parent.
    QButtonGroup compressGroup;
    QLabel *wordFormatLabel = nullptr;
    QRadioButton *wordDocx = nullptr;
    QRadioButton *wordDoc = nullptr;
    QRadioButton *wordRtf = nullptr;
    QButtonGroup wordGroup;
    QLabel *imageFormatLabel = nullptr;
    QComboBox *imageFormatCombo = nullptr;
    QLabel *imageMethodLabel = nullptr;
    QComboBox *imageMethodCombo = nullptr;
    QLabel *imageQualityLabel = nullptr;
    QComboBox *imageQualityCombo = nullptr;
    QLabel *mergeNameLabel = nullptr;
    CClearEdit *mergeNameEdit = nullptr;

    // Output and the run buttons.
    QLabel *outputLabel = nullptr;
    QRadioButton *outputSame = nullptr;
    QRadioButton *outputCustom = nullptr;
    CPathEdit *outputFolder = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QButtonGroup outputGroup;

    // Menus.
    QMenu *sortMenu = nullptr;
    QAction *sortDefault = nullptr;
    QAction *sortModify = nullptr;
    QAction *sortName = nullptr;
    QAction *sortSize = nullptr;
    QAction *sortAscending = nullptr;
    QAction *sortDescending = nullptr;
    // Two groups let one key and one order be checked side by side, since an exclusive group, the
    // default, limits only its own actions.
    QActionGroup *sortKeyGroup = nullptr;
    QActionGroup *sortOrderGroup = nullptr;
    QMenu *addMenu = nullptr;
    QAction *addFilesAction = nullptr;
    QAction *addFolderAction = nullptr;
    QAction *addOpenedAction = nullptr;
    QMenu *listMenu = nullptr;
    QAction *openFileAction = nullptr;
    QAction *openFolderAction = nullptr;
    QAction *removeAction = nullptr;
    QAction *moveUpAction = nullptr;
    QAction *moveDownAction = nullptr;

private:
    void CreateMenus(QWidget *parent);
};
