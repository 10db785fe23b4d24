#pragma once

#include "KLToolsGlobal.h"

class BasePDFTool;
class CImageButton;
class CToolTab;
class HomeTool;
class PluginPage;
class QCheckBox;
class QStackedWidget;
class QWidget;
class ToolBox;

// Builds the tools window's widgets: the main stack (plugin page, tools area), the tool bar
// and the stack of the home page and the nine tool pages. Owns nothing; no logic here.
class KLTOOLS_EXPORT UIToolBox
{
public:
    static constexpr int kToolCount = 9;

    void setupUi(ToolBox *window);
    QWidget *CreateToolBar(QWidget *parent);

    QStackedWidget *mainStack = nullptr;
    PluginPage *pluginPage = nullptr;
    QWidget *toolsArea = nullptr;
    CImageButton *homeButton = nullptr;
    QCheckBox *foldFrom = nullptr;
    QCheckBox *foldTo = nullptr;
    QCheckBox *foldOther = nullptr;
    // Index = tool id - 1.
    CToolTab *tabs[kToolCount] = {};
    QStackedWidget *toolsStack = nullptr;
    HomeTool *homeTool = nullptr;
    // Index = tool id - 1.
    BasePDFTool *pages[kToolCount] = {};
};
