/*
 * Edits the general switches, the display language and the skin on one page of widgets. InitView
 * must run first, since the setters and getters use the widgets it creates. The switches travel as
 * a map through SetOption and GetOption, which pair keys and boxes by position. Language and skin
 * have their own calls: SetLanguageMap fills the combo box, SetSkinMap checks one of three
 * exclusive buttons, and the two GetSelect methods read the choice back as an identifier.
 */
#include "GeneralOption.h"

#include "TRApplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Appearance button number -> the identifier the application core takes for its skin.
const QString s_modeSkin[] = {QStringLiteral("Auto"), QStringLiteral("Light"), QStringLiteral("Dark")};

// The order must match the box arrays in SetOption and GetOption, where entry i belongs to box i.
// A new switch needs a key here and a box at the same position in both.
const QString kKeys[] = {QStringLiteral("Default_Viewer"), QStringLiteral("Return_Home"), QStringLiteral("Quit_Close"),
                         QStringLiteral("Restore_View"), QStringLiteral("Convert_Open"), QStringLiteral("Usage_Data")};
constexpr int kSwitchCount = int(sizeof kKeys / sizeof kKeys[0]);

QLabel *PanelTitle(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("panel_title"));
    return label;
}

} // namespace

GeneralOption::GeneralOption(QWidget *parent) : QWidget(parent)
{
    m_skinGroup.setExclusive(true);
    InitView();
    // Has to follow InitView, which creates the combo box.
    m_language->installEventFilter(this);
}

QCheckBox *GeneralOption::AddCheckBox(QWidget *panel, const QString &text)
{
    auto *box = new QCheckBox(text, this);
    box->setObjectName(QStringLiteral("chk_box"));
    box->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    box->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The panel must already have its layout. Adding the box also makes the panel its parent in
    // place of the page.
    panel->layout()->addWidget(box);
    return box;
}

void GeneralOption::InitView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setAlignment(Qt::AlignTop);

    layout->addWidget(PanelTitle(this, QObject::tr("General")));
    auto *switches = new QWidget(this);
    switches->setObjectName(QStringLiteral("widget_panel"));
    auto *switchLayout = new QVBoxLayout(switches);
    switchLayout->setSpacing(12);
    switchLayout->setContentsMargins(12, 12, 12, 12);
    m_defaultViewer = AddCheckBox(
        switches, QObject::tr("Set %1 as default PDF reader").arg(TRApplication::GetAppValue(QStringLiteral("Title"))));
    m_returnHome = AddCheckBox(switches, QObject::tr("Return to the startup page when all tabs are closed"));
    m_quitClose = AddCheckBox(switches, QObject::tr("Quit program when all windows are closed"));
    // Hidden but still part of SetOption and GetOption, so its stored value passes through the
    // page unchanged by the user.
    m_quitClose->hide();
    m_restoreView = AddCheckBox(switches, QObject::tr("Restore last view settings when reopening documents"));
    m_convertOpen = AddCheckBox(switches, QObject::tr("Open converted PDFs after conversion"));
    m_usageData = AddCheckBox(switches, QObject::tr("Send usage data (program version, device id, features used)"));
    layout->addWidget(switches);
    layout->addSpacing(4);

    QLabel *languageTitle = PanelTitle(this, QObject::tr("Language"));
    layout->addWidget(languageTitle);
    auto *languagePanel = new QWidget(this);
    languagePanel->setObjectName(QStringLiteral("widget_panel"));
    auto *languageLayout = new QHBoxLayout(languagePanel);
    languageLayout->setSpacing(12);
    languageLayout->setContentsMargins(12, 8, 8, 8);
    auto *languageLabel = new QLabel(QObject::tr("Display Language"), languagePanel);
    languageLabel->setObjectName(QStringLiteral("label_normal"));
    m_language = new QComboBox(languagePanel);
    m_language->setObjectName(QStringLiteral("combo_box"));
    m_language->setFixedSize(204, 28);
    m_language->setItemDelegate(new QStyledItemDelegate(m_language));
    languageLayout->addWidget(languageLabel);
    languageLayout->addWidget(m_language);
    layout->addWidget(languagePanel);

    layout->addWidget(PanelTitle(this, QObject::tr("Appearance")));
    auto *skinLayout = new QHBoxLayout;
    skinLayout->setContentsMargins(0, 0, 0, 0);
    skinLayout->setAlignment(Qt::AlignLeft);
    // The texts are only marked for translation here, under the QObject context that QObject::tr
    // uses when the buttons are built. The order follows s_modeSkin.
    const struct
    {
        const char *text;
        const char *picture;
    } skins[] = {{QT_TRANSLATE_NOOP("QObject", "Follow System"), "label_auto"},
                 {QT_TRANSLATE_NOOP("QObject", "Light"), "label_light"},
                 {QT_TRANSLATE_NOOP("QObject", "Dark"), "label_dark"}};
    for (int number = 0; number < 3; ++number) {
        auto *button = new QPushButton(QObject::tr(skins[number].text), this);
        button->setObjectName(QStringLiteral("button_option"));
        button->setFixedSize(130, 126);
        button->setCheckable(true);
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        // The skins draw the preview on the label and put the text below it.
        auto *picture = new QLabel(button);
        picture->setObjectName(QString::fromLatin1(skins[number].picture));
        picture->setFixedSize(130, 126);
        picture->move(0, 0);
        // The label covers the whole button, so it has to let clicks through to it.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The id doubles as the index into s_modeSkin: button 2 stands for "Dark".
        m_skinGroup.addButton(button, number);
        skinLayout->addWidget(button);
    }
    layout->addLayout(skinLayout);

    // Hiding removes these widgets from view only. They are still filled and read, so GetOption
    // answers the same set of keys for either product.
    if (TRApplication::IsPellamProduct()) {
        m_defaultViewer->hide();
        languageTitle->hide();
        languagePanel->hide();
    }
}

// A missing key gives an invalid variant, which converts to false and unchecks its box.
void GeneralOption::SetOption(const QMap<QString, QVariant> &option)
{
    QCheckBox *const boxes[] = {m_defaultViewer, m_returnHome, m_quitClose, m_restoreView, m_convertOpen, m_usageData};
    // Stops the build when a key is added without a box; the order of the two lists is not
    // checked.
    static_assert(sizeof boxes / sizeof boxes[0] == kSwitchCount, "one box per key");
    for (int i = 0; i < kSwitchCount; ++i)
        boxes[i]->setChecked(option.value(kKeys[i]).toBool());
}

QMap<QString, QVariant> GeneralOption::GetOption() const
{
    const QCheckBox *const boxes[] = {m_defaultViewer, m_returnHome, m_quitClose, m_restoreView, m_convertOpen,
                                      m_usageData};
    QMap<QString, QVariant> option;
    for (int i = 0; i < kSwitchCount; ++i)
        option.insert(kKeys[i], boxes[i]->isChecked());
    return option;
}

// Items are appended in the map's key order, that is, sorted by the shown text, and earlier items
// are not removed. If no identifier equals current, a box that started empty stays on its first
// language.
void GeneralOption::SetLanguageMap(const QString &current, QMap<QString, QVariant> &languages)
{
    for (auto language = languages.cbegin(); language != languages.cend(); ++language) {
        m_language->addItem(language.key(), language.value());
        if (language.value().toString() == current)
            m_language->setCurrentIndex(m_language->count() - 1);
    }
}

// Checks the button whose identifier equals skin: "Light" gives button 1. Any other text leaves
// all three unchecked, and GetSelectSkin then returns that text as it came, so an unknown skin
// survives a visit to the page.
void GeneralOption::SetSkinMap(const QString &skin)
{
    m_handedSkin = skin;
    // An exclusive group cannot uncheck its last button: let go of it for a moment.
    m_skinGroup.setExclusive(false);
    bool found = false;
    for (int number = 0; number < 3; ++number) {
        const bool match = !found && s_modeSkin[number] == skin;
        m_skinGroup.button(number)->setChecked(match);
        found = found || match;
    }
    // Exclusivity must be back before the user clicks, or several skins could be checked together.
    m_skinGroup.setExclusive(true);
}

QString GeneralOption::GetSelectLangauge() const
{
    return m_language->currentData(Qt::UserRole).toString();
}

QString GeneralOption::GetSelectSkin() const
{
    // checkedId() is -1 while no button is checked, which leads to the handed-in skin.
    const int number = m_skinGroup.checkedId();
    return number >= 0 && number < 3 ? s_modeSkin[number] : m_handedSkin;
}

bool GeneralOption::eventFilter(QObject *watched, QEvent *event)
{
    // Turning the wheel over the box would otherwise switch the language while the user scrolls.
    if (watched == m_language && event->type() == QEvent::Wheel)
        return true;
    return QWidget::eventFilter(watched, event);
}
