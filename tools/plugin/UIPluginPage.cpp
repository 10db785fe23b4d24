/*
 * Creates the plugin page's widgets once and stores the ones that change later in public members,
 * which PluginPage fills with text and connects. The page shows a fixed picture above a stack of
 * three views, and switching the stack's index is all that moves between them. Qt's parent links
 * own every widget, so the members are plain pointers that stay valid as long as the page lives.
 */
#include "UIPluginPage.h"

#include "PluginPage.h"
#include "TRApplication.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel *MakeLabel(const char *name, QWidget *parent, bool centred)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Wrapping lets long translations grow downwards instead of widening the page.
    label->setWordWrap(true);
    if (centred)
        label->setAlignment(Qt::AlignCenter);
    return label;
}

// The text is only a start value, replaced by the page's UpdateText and UpdateInstallTexts. Both
// buttons share one object name, so a style sheet rule for that name reaches both.
QPushButton *MakeButton(const char *text, QWidget *parent)
{
    auto *button = new QPushButton(QLatin1String(text), parent);
    button->setObjectName(QStringLiteral("button_ok"));
    button->setMinimumWidth(200);
    button->setFixedHeight(40);
    button->setFocusPolicy(Qt::NoFocus);
    // Makes layouts place the button by its real rectangle, without the extra margins some
    // platform styles add.
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    return button;
}

} // namespace

void UIPluginPage::setupUi(PluginPage *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(24);
    layout->setContentsMargins(80, 0, 80, 0);

    picture = new QLabel(page);
    picture->setFixedSize(200, 200);
    picture->setObjectName(TRApplication::GetBrand() == QLatin1String("kl") ? QStringLiteral("label_plugin_kl")
                                                                            : QStringLiteral("label_plugin"));
    stack = new QStackedWidget(page);

    // Install or update.
    auto *install = new QWidget(stack);
    auto *installLayout = new QVBoxLayout(install);
    installLayout->setSpacing(24);
    installLayout->setContentsMargins(0, 0, 0, 0);
    installLayout->setAlignment(Qt::AlignVCenter);
    installTitle = MakeLabel("label_title", install, true);
    installText = MakeLabel("label_gray", install, true);
    installButton = MakeButton("Install Plugin", install);
    installLayout->addWidget(installTitle);
    installLayout->addWidget(installText);
    installLayout->addWidget(installButton, 0, Qt::AlignHCenter);
    // The stack numbers its views in the order they are added, so the three addWidget calls must
    // follow the View enum: install 0, downloading 1, failed 2.
    stack->addWidget(install);

    // Downloading.
    auto *downloading = new QWidget(stack);
    auto *downloadLayout = new QVBoxLayout(downloading);
    downloadLayout->setSpacing(24);
    downloadLayout->setAlignment(Qt::AlignVCenter);
    downloadTitle = MakeLabel("label_title", downloading, true);
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    grid->setContentsMargins(0, 0, 0, 0);
    progress = new QProgressBar(downloading);
    progress->setFixedHeight(6);
    progress->setOrientation(Qt::Horizontal);
    progress->setTextVisible(false);
    progress->setMinimumWidth(600);
    progress->setRange(0, 100);
    // A new progress bar holds -1 until it is given a value, and UpdateText reads the value back
    // while the page is constructed, so the text would otherwise begin with "-1%".
    progress->setValue(0);
    downloadText = MakeLabel("label_gray", downloading, false);
    grid->addWidget(progress, 2, 1);
    grid->addWidget(downloadText, 3, 1);
    // The empty columns 0 and 2 share the spare width equally, which keeps column 1 centred with
    // the text lined up to the bar's left edge.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    downloadLayout->addWidget(downloadTitle);
    downloadLayout->addLayout(grid);
    stack->addWidget(downloading);

    // Failed.
    auto *failed = new QWidget(stack);
    auto *failedLayout = new QVBoxLayout(failed);
    failedLayout->setSpacing(24);
    failedLayout->setAlignment(Qt::AlignVCenter);
    failedTitle = MakeLabel("label_title", failed, true);
    failedPanel = new QWidget(failed);
    failedPanel->setObjectName(QStringLiteral("widget_panel"));
    failedPanel->setMinimumWidth(600);
    auto *panelLayout = new QVBoxLayout(failedPanel);
    panelLayout->setSpacing(4);
    panelLayout->setContentsMargins(16, 16, 16, 16);
    failedHead = MakeLabel("label_normal", failedPanel, false);
    panelLayout->addWidget(failedHead);
    // The loop variable is a reference to the pointer, so the assignment fills failedChecks
    // itself. By value, the array would stay null and UpdateText would crash.
    for (QLabel *&check : failedChecks) {
        check = MakeLabel("label_gray", failedPanel, false);
        panelLayout->addWidget(check);
    }
    retryButton = MakeButton("Retry", failed);
    failedLayout->addWidget(failedTitle);
    failedLayout->addWidget(failedPanel, 0, Qt::AlignHCenter);
    failedLayout->addWidget(retryButton, 0, Qt::AlignHCenter);
    stack->addWidget(failed);

    // Equal stretches above and below keep the picture and stack centred vertically.
    layout->addStretch();
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addWidget(stack);
    layout->addStretch();
}
