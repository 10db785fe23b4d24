#pragma once

#include "KLToolsGlobal.h"

class PluginPage;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QWidget;

// Builds the widgets of the plugin page: the picture and a stack of the install, the
// downloading and the failed views. No logic here.
class KLTOOLS_EXPORT UIPluginPage
{
public:
    enum View { kInstall = 0, kDownloading = 1, kFailed = 2 };

    void setupUi(PluginPage *page);

    QLabel *picture = nullptr;
    QStackedWidget *stack = nullptr;

    QLabel *installTitle = nullptr;
    QLabel *installText = nullptr;
    QPushButton *installButton = nullptr;

    QLabel *downloadTitle = nullptr;
    QProgressBar *progress = nullptr;
    QLabel *downloadText = nullptr;

    QLabel *failedTitle = nullptr;
    QWidget *failedPanel = nullptr;
    QLabel *failedHead = nullptr;
    QLabel *failedChecks[3] = {nullptr, nullptr, nullptr};
    QPushButton *retryButton = nullptr;
};
