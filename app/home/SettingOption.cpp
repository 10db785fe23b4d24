/*
 * Lays out the preferences dialog as a five-row grid: title bar, rule, tab strip beside the page
 * stack, rule, buttons. A tab and its page are tied only by their index, so both must be added in
 * the same order. The pages are filled from CSettingManager once, during construction, and are
 * read back only by Apply; Cancel goes straight to reject. Language and skin take another path:
 * the caller passes them in with SetLanguageMap and asks for the choice through the two getters.
 */
#include "SettingOption.h"

#include "BlankOption.h"
#include "CSettingManager.h"
#include "CVTabWidget.h"
#include "DisplayOption.h"
#include "GeneralOption.h"
#include "MenuOption.h"
#include "QWKDialogBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// All rules share one object name; the caller fixes the height for a horizontal rule or the width
// for a vertical one.
QLabel *Rule(QWidget *parent)
{
    auto *line = new QLabel(parent);
    line->setObjectName(QStringLiteral("label_line"));
    return line;
}

// With Qt::NoFocus neither a click nor the Tab key moves the keyboard focus from a page to these
// buttons.
QPushButton *DialogButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(120, 28);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    return button;
}

} // namespace

SettingOption::SettingOption(QWidget *parent) : QWKDialog(parent)
{
    // The order matters: InitView creates the tabs, stack and buttons that the next two calls
    // dereference, and connecting last means that adding the tabs cannot reach
    // SlotTabSelectChanged.
    InitView(contentWidget());
    InitSettingItems();
    InitConnect();
}

SettingOption::~SettingOption() = default;

void SettingOption::InitView(QWidget *content)
{
    auto *grid = new QGridLayout(content);
    grid->setSpacing(0);
    grid->setContentsMargins(1, 1, 1, 1);

    QWidget *bar = titleBar();
    if (auto *dialogBar = qobject_cast<QWKDialogBar *>(bar))
        dialogBar->SetTitle(QObject::tr("Preferences"), false);
    // The bar spans all three columns, so 700 is a floor for their sum; with the margins of 1 the
    // content is at least 702 wide.
    bar->setMinimumWidth(700);
    grid->addWidget(bar, 0, 0, 1, 3);

    QLabel *top = Rule(content);
    top->setFixedHeight(1);
    grid->addWidget(top, 1, 0, 1, 3);

    m_tabs = new CVTabWidget(content);
    m_tabs->setFixedSize(188, 416);
    // A page taller than the strip would otherwise move the tabs off the top.
    grid->addWidget(m_tabs, 2, 0, Qt::AlignTop);
    QLabel *middle = Rule(content);
    middle->setFixedWidth(1);
    grid->addWidget(middle, 2, 1);
    m_stack = new QStackedWidget(content);
    grid->addWidget(m_stack, 2, 2);

    QLabel *bottom = Rule(content);
    bottom->setFixedHeight(1);
    grid->addWidget(bottom, 3, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->setContentsMargins(16, 16, 16, 16);
    buttons->addStretch();
    m_cancel = DialogButton(content, "button_cancel", QObject::tr("Cancel"));
    m_apply = DialogButton(content, "button_ok", QObject::tr("Apply"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_apply);
    grid->addLayout(buttons, 4, 0, 1, 3);

    // Keeps the content at the layout's size hint, so it cannot be resized by hand.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void SettingOption::InitSettingItems()
{
    m_tabs->AddTab(QObject::tr("General"));
    m_tabs->AddTab(QObject::tr("Display"));
    m_tabs->AddTab(QObject::tr("Blank PDF"));

    // addWidget moves the first three pages from the dialog into the stack. The menu page stays a
    // direct child of the dialog, and without the hide() below it would appear on top of the other
    // widgets.
    m_general = new GeneralOption(this);
    m_display = new DisplayOption(this);
    m_blank = new BlankOption(this);
    m_menu = new MenuOption(this);
    m_stack->addWidget(m_general);
    m_stack->addWidget(m_display);
    m_stack->addWidget(m_blank);
    m_menu->hide();

    CSettingManager *store = CSettingManager::getInstance();
    m_general->SetOption(store->m_mapGeneral);
    m_display->SetOption(store->m_mapDisplay);
    m_blank->SetOption(store->m_mapBlank);
    m_menu->SetOption(store->GetMenuOption());
}

void SettingOption::InitConnect()
{
    connect(m_apply, &QPushButton::clicked, this, &SettingOption::SlotClickedApply);
    connect(m_cancel, &QPushButton::clicked, this, &SettingOption::reject);
    connect(m_tabs, &CVTabWidget::SignalSelectChanged, this, &SettingOption::SlotTabSelectChanged);
}

// A key missing from `current` gives an empty string. The unnamed int is ignored.
void SettingOption::SetLanguageMap(const QMap<QString, QVariant> &current, QMap<QString, QVariant> &languages, int)
{
    m_general->SetLanguageMap(current.value(QStringLiteral("language")).toString(), languages);
    m_general->SetSkinMap(current.value(QStringLiteral("skin")).toString());
}

// Reads the live page, so the dialog object must still exist when the caller asks, even after it
// has closed.
QString SettingOption::GetSelectLangauge() const
{
    return m_general->GetSelectLangauge();
}

QString SettingOption::GetSelectSkin() const
{
    return m_general->GetSelectSkin();
}

void SettingOption::SlotClickedApply()
{
    CSettingManager *store = CSettingManager::getInstance();
    store->m_mapGeneral = m_general->GetOption();
    store->m_mapDisplay = m_display->GetOption();
    store->m_mapBlank = m_blank->GetOption();
    store->SetMenuOption(m_menu->GetOption());
    // Runs after all four groups are handed over, so that it works on the new values throughout.
    store->UpdateSettingOption();
    accept();
}

void SettingOption::SlotTabSelectChanged(int nIndex)
{
    // The index is used unchanged: tab 1, Display, shows stack page 1. QStackedWidget ignores an
    // index that has no page.
    m_stack->setCurrentIndex(nIndex);
}
