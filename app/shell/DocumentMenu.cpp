/*
 * Builds the document window's menus from tables of entries and reports what the user picks. Each
 * menu is created once, on the first popup or when the menu bar is loaded, and both uses share it.
 * Most entries carry a string id that SlotMenuTriggered passes on in SignalMenuTrigger; help, skin
 * and recent-file entries have slots or signals of their own. Just before a menu opens, its
 * aboutToShow slot asks the owner about the current tab and enables entries to match. UpdateText
 * and UpdateStyle renew texts and icons of the existing actions in place.
 */
#include "DocumentMenu.h"

#include "CJsonReader.h"
#include "CMenuStyle.h"
#include "TRApplication.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QJsonObject>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

#include <utility>

namespace {

// The English source text of a translated title or entry, kept for re-translation.
constexpr char kSourceText[] = "source_text";

// Bits that are combined in MenuEntry::flags, so each needs its own power of two.
enum EntryFlag : unsigned {
    Hidden = 1u,
    // The shortcut is shown only where the platform shows it.
    PlatformShortcut = 2u,
    // The text is shown as written, and no source is stored, so retranslate leaves it alone.
    Untranslated = 4u,
};

// One row of a menu table. The text is kept in English and translated when the action is made,
// because the tables are built before a translator can be installed. The id is what receivers get
// when the entry is picked.
struct MenuEntry
{
    const char *text; // null: a separator
    const char *id;
    QKeySequence::StandardKey standard;
    // Portable text, used when standard is kNoKey or the platform has no binding for it; null for
    // none.
    const char *keys;
    unsigned flags;
};

// Marks an entry without a standard key; addEntry then goes straight to its keys.
constexpr QKeySequence::StandardKey kNoKey = QKeySequence::UnknownKey;

// Plain X11 has no Save As key; the desktops that have one use these.
constexpr char kSaveAsKeys[] = "Ctrl+Shift+S";

QString translated(const char *source)
{
    // The context has to be the one named in the QT_TRANSLATE_NOOP marks of the tables, or the
    // lookup finds nothing and the English text is shown.
    return QCoreApplication::translate("QObject", source);
}

// Appends one entry and returns its action, owned by the menu. A separator returns early: it has
// no id, no source text and no shortcut. For the rest, the standard key is tried first and the
// entry's own keys fill in: "Document Properties" has no standard key and gets Ctrl+D directly.
QAction *addEntry(QMenu *menu, const MenuEntry &entry)
{
    if (!entry.text)
        return menu->addSeparator();
    const bool translate = !(entry.flags & Untranslated);
    auto *action = new QAction(translate ? translated(entry.text) : QString::fromUtf8(entry.text), menu);
    if (translate)
        action->setProperty(kSourceText, QByteArray(entry.text));
    action->setData(QString::fromLatin1(entry.id));
    if (entry.standard != kNoKey)
        action->setShortcut(QKeySequence(entry.standard));
    // The keys an entry has where the platform gives the standard key none.
    if (action->shortcut().isEmpty() && entry.keys)
        action->setShortcut(QKeySequence(QString::fromLatin1(entry.keys), QKeySequence::PortableText));
    // Without this, the style hints decide whether a popup shows the keys; entries with
    // PlatformShortcut are left to them.
    if (!action->shortcut().isEmpty() && !(entry.flags & PlatformShortcut))
        action->setShortcutVisibleInContextMenu(true);
    if (entry.flags & Hidden)
        action->setVisible(false);
    menu->addAction(action);
    return action;
}

// Takes the table by reference, so its length comes from the type and needs no end marker.
template <size_t N>
void addEntries(QMenu *menu, const MenuEntry (&entries)[N])
{
    for (const MenuEntry &entry : entries)
        addEntry(menu, entry);
}

// Renews an action's text from its stored source and then goes down into its submenu. Separators,
// file names and Untranslated entries have no stored source and keep their text.
void retranslate(QAction *action)
{
    const QByteArray source = action->property(kSourceText).toByteArray();
    if (!source.isEmpty())
        action->setText(translated(source.constData()));
    if (QMenu *sub = action->menu()) {
        for (QAction *child : sub->actions())
            retranslate(child);
    }
}

// Takes the result of FindAction directly, which is null when the menu has no such id.
void setEnabledIfAny(QAction *action, bool enabled)
{
    if (action)
        action->setEnabled(enabled);
}

// A file name is shown as it is: '&' would otherwise make a mnemonic.
QString plainMenuText(const QString &text)
{
    // A file named "R&D.pdf" becomes "R&&D.pdf", which the menu draws with a single '&'. The copy
    // is needed because replace changes the string itself.
    QString shown = text;
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QIcon skinIcon(const QString &path)
{
    // A skin without the file gives a null icon, and the entry then shows none.
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

void openLink(const QString &key)
{
    // An empty result means that the link file has no address for this key; the click then does
    // nothing.
    const QString url = DocumentMenu::GetMenuItemUrl(key);
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

// The ids are shared with the File menu on purpose of dispatch: "save" picked here or there sends
// the same value in SignalMenuTrigger. SlotTabMenuAboutToShow looks up some of these entries by
// id, so a changed id has to change there too.
const MenuEntry kTabEntries[] = {
    {QT_TRANSLATE_NOOP("QObject", "Save"), "save", QKeySequence::Save, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Save As"), "save_as", QKeySequence::SaveAs, kSaveAsKeys, 0},
    {nullptr, nullptr, kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Open File Location"), "show_in_finder", kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Rename"), "rename", kNoKey, nullptr, 0},
    {nullptr, nullptr, kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Open in New Window"), "open_in_new_window", kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Close Tab"), "close_tab", kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Close Other Tabs"), "close_other_tabs", kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Close All Tabs"), "close_all_tabs", kNoKey, nullptr, 0},
};

// Apart from the other File entries because the "Open Recents" submenu is placed right after it.
const MenuEntry kFileOpenEntry = {QT_TRANSLATE_NOOP("QObject", "Open"), "open", QKeySequence::Open, nullptr, 0};

// Goes between the "Open Recents" and "Export to" submenus. CreateFileMenu hides the three closing
// entries by id and expects to find them here.
const MenuEntry kFileMiddleEntries[] = {
    {QT_TRANSLATE_NOOP("QObject", "Create PDF"), "new", QKeySequence::New, nullptr, 0},
    {nullptr, nullptr, kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Close Tab"), "close_tab", QKeySequence::Close, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Close Window"), "close_window", kNoKey, "Ctrl+Shift+W", 0},
    {QT_TRANSLATE_NOOP("QObject", "Close All Windows"), "close_all_windows", kNoKey, "Ctrl+Alt+Shift+W", 0},
    {nullptr, nullptr, kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Save"), "save", QKeySequence::Save, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Save As"), "save_as", QKeySequence::SaveAs, kSaveAsKeys, 0},
};

// Follows the "Export to" submenu; the leading separator divides the two.
const MenuEntry kFileEndEntries[] = {
    {nullptr, nullptr, kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Open File Location"), "show_in_finder", kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Share"), "share", kNoKey, nullptr, Hidden},
    {QT_TRANSLATE_NOOP("QObject", "Document Properties"), "doc_property", kNoKey, "Ctrl+D", 0},
    {nullptr, nullptr, kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Print"), "print", QKeySequence::Print, nullptr, 0},
    {nullptr, nullptr, kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Preferences"), "set", kNoKey, nullptr, 0},
};

// The first three are names that stay the same in every language; only "Image" is translated.
const MenuEntry kExportEntries[] = {
    {"Word", "pdf2word", kNoKey, nullptr, Untranslated},
    {"Excel", "pdf2excel", kNoKey, nullptr, Untranslated},
    {"PowerPoint", "pdf2ppt", kNoKey, nullptr, Untranslated},
    {QT_TRANSLATE_NOOP("QObject", "Image"), "pdf2image", kNoKey, nullptr, 0},
};

// These ids are compared with the "unavailable" list of the current tab each time the menu opens.
const MenuEntry kEditEntries[] = {
    {QT_TRANSLATE_NOOP("QObject", "Undo"), "undo", QKeySequence::Undo, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Redo"), "redo", QKeySequence::Redo, nullptr, 0},
    {nullptr, nullptr, kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Cut"), "cut", QKeySequence::Cut, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Copy"), "copy", QKeySequence::Copy, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Paste"), "paste", QKeySequence::Paste, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Delete"), "delete", QKeySequence::Delete, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Select All"), "select_all", QKeySequence::SelectAll, nullptr, 0},
};

const MenuEntry kDisplayEntries[] = {
    {QT_TRANSLATE_NOOP("QObject", "Single Page View"), "single_view", kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Single Page Scrolling"), "single_scroll", kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Two Page View"), "two_view", kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Two Page Scrolling"), "two_scroll", kNoKey, nullptr, 0},
};

// Stands between the Display and Zoom submenus, hence a separator at both ends.
const MenuEntry kPanelEntries[] = {
    {nullptr, nullptr, kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Thumbnails"), "thumbnail", kNoKey, "Ctrl+Alt+1", 0},
    {QT_TRANSLATE_NOOP("QObject", "Bookmarks"), "bookmark", kNoKey, "Ctrl+Alt+2", 0},
    {QT_TRANSLATE_NOOP("QObject", "Annotations"), "annotation", kNoKey, "Ctrl+Alt+3", 0},
    {QT_TRANSLATE_NOOP("QObject", "Attachments"), "attachment", kNoKey, "Ctrl+Alt+4", 0},
    {nullptr, nullptr, kNoKey, nullptr, 0},
};

// Neither zoom key has a fallback: where the platform binds none, the entry has no shortcut.
const MenuEntry kZoomEntries[] = {
    {QT_TRANSLATE_NOOP("QObject", "Zoom In"), "zoom_in", QKeySequence::ZoomIn, nullptr, PlatformShortcut},
    {QT_TRANSLATE_NOOP("QObject", "Zoom Out"), "zoom_out", QKeySequence::ZoomOut, nullptr, PlatformShortcut},
    {nullptr, nullptr, kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Actual Size"), "fit_actual", kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Fit Page"), "fit_page", kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Fit Width"), "fit_width", kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Fit Height"), "fit_height", kNoKey, nullptr, 0},
};

const MenuEntry kViewEndEntries[] = {
    {nullptr, nullptr, kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Enter Read Mode"), "full_screen", kNoKey, "Ctrl+L", PlatformShortcut},
};

const MenuEntry kGoEntries[] = {
    {QT_TRANSLATE_NOOP("QObject", "First Page"), "first_page", kNoKey, "Ctrl+Up", 0},
    {QT_TRANSLATE_NOOP("QObject", "Last Page"), "last_page", kNoKey, "Ctrl+Down", 0},
    {QT_TRANSLATE_NOOP("QObject", "Previous Page"), "pre_page", kNoKey, "Alt+Up", 0},
    {QT_TRANSLATE_NOOP("QObject", "Next Page"), "next_page", kNoKey, "Alt+Down", 0},
    {QT_TRANSLATE_NOOP("QObject", "Up"), "up", kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Down"), "down", kNoKey, nullptr, 0},
    {nullptr, nullptr, kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Go to Page"), "goto", kNoKey, "Ctrl+Alt+G", 0},
};

// Ids such as "minimun" and "bing_front" are sent to receivers exactly as spelled here, so
// respelling one changes what they have to compare with. "Move Tab to New Window" shares its id
// with the tab menu's "Open in New Window".
const MenuEntry kWindowEntries[] = {
    {QT_TRANSLATE_NOOP("QObject", "Minimum"), "minimun", kNoKey, "Ctrl+M", 0},
    {QT_TRANSLATE_NOOP("QObject", "Zoom"), "zoom", kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Move Window to Left Side of Screen"), "move_left", kNoKey, nullptr, Hidden},
    {QT_TRANSLATE_NOOP("QObject", "Move Window to Right Side of Screen"), "move_right", kNoKey, nullptr, Hidden},
    {QT_TRANSLATE_NOOP("QObject", "Replace Tiled Window"), "replace", kNoKey, nullptr, Hidden},
    {nullptr, nullptr, kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Show Next Tab"), "next_tab", kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Show Previous Tab"), "pre_tab", kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Move Tab to New Window"), "open_in_new_window", kNoKey, nullptr, 0},
    {nullptr, nullptr, kNoKey, nullptr, 0},
    {QT_TRANSLATE_NOOP("QObject", "Bring All to Front"), "bing_front", kNoKey, nullptr, 0},
};

// Pairs an entry's id with its icon file below the skin's menu folder.
struct IconEntry
{
    const char *id;
    const char *suffix;
};

// Looked up with FindAction, which enters submenus, so the export ids are found although they sit
// one level down.
const IconEntry kFileIcons[] = {
    {"open", "/file/menu_icon_open.png"},
    {"new", "/file/menu_icon_create.png"},
    {"save", "/file/menu_icon_save.png"},
    {"save_as", "/file/menu_icon_save_as.png"},
    {"pdf2word", "/file/icon_word.png"},
    {"pdf2excel", "/file/icon_excel.png"},
    {"pdf2ppt", "/file/icon_ppt.png"},
    {"pdf2image", "/file/icon_image.png"},
    {"show_in_finder", "/file/menu_icon_location.png"},
    {"doc_property", "/file/menu_icon_doc.png"},
    {"print", "/file/menu_icon_print.png"},
    {"set", "/file/menu_icon_setting.png"},
};

} // namespace

DocumentMenu::DocumentMenu(QObject *parent)
    : QObject(parent)
{
}

// The menus belong to the widgets they were built on; only the list is ours.
DocumentMenu::~DocumentMenu() = default;

QKeySequence DocumentMenu::SaveAsKeys()
{
    // The same choice that addEntry makes for the Save As entries, so keys asked for here agree
    // with those in the menus.
    const QKeySequence standard(QKeySequence::SaveAs);
    return standard.isEmpty() ? QKeySequence(QString::fromLatin1(kSaveAsKeys), QKeySequence::PortableText) : standard;
}

// Searches depth first and returns the first match: an entry is tested, then its submenu, then the
// next entry. For "pdf2image" in the File menu the search enters "Export to" and finds it there.
// Null when the id is nowhere.
QAction *DocumentMenu::FindAction(const QMenu *menu, const QString &id)
{
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->data().toString() == id)
            return action;
        // An entry without a submenu passes null here, which ends the recursion at once.
        if (QAction *inner = FindAction(action->menu(), id))
            return inner;
    }
    return nullptr;
}

// The title must be a literal marked with QT_TRANSLATE_NOOP. Its source is stored on the menu's
// own action, which is where retranslate starts for a whole menu.
QMenu *DocumentMenu::NewMenu(const char *title, QWidget *parent)
{
    auto *menu = new QMenu(translated(title), parent);
    menu->menuAction()->setProperty(kSourceText, QByteArray(title));
    return menu;
}

QMenu *DocumentMenu::NewSubMenu(const char *title, QMenu *parent)
{
    QMenu *menu = NewMenu(title, parent);
    // The submenu lands after the entries added so far, so the order of the calls is the order on
    // screen.
    parent->addMenu(menu);
    return menu;
}

// Needs m_helpMenu to exist. These entries carry no id, so FindAction cannot find them; the caller
// keeps the returned pointer and connects it.
QAction *DocumentMenu::NewHelpEntry(const char *text)
{
    auto *action = new QAction(translated(text), m_helpMenu);
    action->setProperty(kSourceText, QByteArray(text));
    m_helpMenu->addAction(action);
    return action;
}

// Icons at 16 pixels; the proxy goes with the menu.
static void giveMenuStyle(QMenu *menu)
{
    auto *style = new CMenuStyle(menu->style());
    // setStyle takes no ownership, so the menu is made the parent that deletes the style.
    style->setParent(menu);
    menu->setStyle(style);
}

// The parent matters on the first call only; later calls keep the existing menu, whatever parent
// they name.
void DocumentMenu::CreateTabMenu(QWidget *parent)
{
    if (m_tabMenu)
        return;
    // This title is an internal one without stored source, so UpdateText renews the entries but
    // not the title.
    m_tabMenu = new QMenu(QStringLiteral("tab"), parent);
    m_tabMenu->setObjectName(QStringLiteral("menu_normal"));
    connect(m_tabMenu, &QMenu::triggered, this, &DocumentMenu::SlotMenuTriggered);
    connect(m_tabMenu, &QMenu::aboutToShow, this, &DocumentMenu::SlotTabMenuAboutToShow);
    addEntries(m_tabMenu, kTabEntries);
}

void DocumentMenu::PopoupTabMenu(QWidget *parent, const QPoint &globalPos)
{
    CreateTabMenu(parent);
    // Blocks until the menu closes. The aboutToShow slot runs inside this call, so the entries
    // match the tab that is current now.
    m_tabMenu->exec(globalPos);
}

// Builds the File menu in screen order: Open, the recent files, the middle entries, the export
// submenu, the end entries. Tables and submenus alternate, so moving a call moves its block on
// screen.
void DocumentMenu::CreateFileMenu(QWidget *parent)
{
    if (m_fileMenu)
        return;
    m_fileMenu = NewMenu(QT_TRANSLATE_NOOP("QObject", "File"), parent);
    giveMenuStyle(m_fileMenu);
    // QMenu reports picks in its submenus through the parent menu too, so "Export to" needs no
    // connection of its own.
    connect(m_fileMenu, &QMenu::triggered, this, &DocumentMenu::SlotMenuTriggered);
    connect(m_fileMenu, &QMenu::aboutToShow, this, &DocumentMenu::SlotFileMenuAboutToShow);

    addEntry(m_fileMenu, kFileOpenEntry);
    m_recentMenu = NewSubMenu(QT_TRANSLATE_NOOP("QObject", "Open Recents"), m_fileMenu);
    // The submenu starts empty and is filled each time it opens.
    connect(m_recentMenu, &QMenu::aboutToShow, this, &DocumentMenu::SlotRecentMenuAboutToShow);
    connect(m_recentMenu, &QMenu::triggered, this, &DocumentMenu::SlotRecentMenuTriggered);
    addEntries(m_fileMenu, kFileMiddleEntries);
    m_exportMenu = NewSubMenu(QT_TRANSLATE_NOOP("QObject", "Export to"), m_fileMenu);
    giveMenuStyle(m_exportMenu);
    // Set for each action, so the icons show even where the application turns menu icons off. The
    // result is used unchecked, which is fine as addEntry returns an action for every row.
    for (const MenuEntry &entry : kExportEntries)
        addEntry(m_exportMenu, entry)->setIconVisibleInMenu(true);
    addEntries(m_fileMenu, kFileEndEntries);

    // The result of FindAction is used without a check, so the three ids must stay in
    // kFileMiddleEntries.
    for (const char *id : {"close_tab", "close_window", "close_all_windows"})
        FindAction(m_fileMenu, QString::fromLatin1(id))->setVisible(false);
    // Comes last because the icons are set on actions found by id, which must be in the menu by
    // then.
    UpdateStyle();
}

void DocumentMenu::PopoupFileMenu(QWidget *parent, const QPoint &globalPos)
{
    CreateFileMenu(parent);
    m_fileMenu->exec(globalPos);
}

// Builds the Help menu with one signal or slot per entry instead of ids. Products differ only in
// which entries are visible: all of them are created, so the pointers are set whichever product
// runs.
void DocumentMenu::CreateHelpMenu(QWidget *parent)
{
    if (m_helpMenu)
        return;
    m_helpMenu = NewMenu(QT_TRANSLATE_NOOP("QObject", "Help"), parent);
    giveMenuStyle(m_helpMenu);

    m_helpSet = NewHelpEntry(QT_TRANSLATE_NOOP("QObject", "Preferences"));
    connect(m_helpSet, &QAction::triggered, this, &DocumentMenu::SignalClickedSet);

    m_skinMenu = NewSubMenu(QT_TRANSLATE_NOOP("QObject", "Appearance"), m_helpMenu);
    // The exclusive group keeps one of the three skins checked; picking another unchecks the
    // former.
    auto *group = new QActionGroup(m_skinMenu);
    group->setExclusive(true);
    const char *skins[] = {QT_TRANSLATE_NOOP("QObject", "Follow System"), QT_TRANSLATE_NOOP("QObject", "Light"),
                           QT_TRANSLATE_NOOP("QObject", "Dark")};
    // Runs parallel to the skins array: the action for skins[i] is stored through targets[i], so
    // both lists need the same order and length.
    QPointer<QAction> *targets[] = {&m_skinAuto, &m_skinLight, &m_skinDark};
    for (int i = 0; i < 3; ++i) {
        auto *action = new QAction(translated(skins[i]), m_skinMenu);
        action->setProperty(kSourceText, QByteArray(skins[i]));
        action->setCheckable(true);
        group->addAction(action);
        m_skinMenu->addAction(action);
        *targets[i] = action;
    }
    // A start value only; SlotSkinMenuAboutToShow sets the mark from the current skin at each
    // opening.
    m_skinAuto->setChecked(true);
    connect(m_skinMenu, &QMenu::triggered, this, &DocumentMenu::SlotSkinMenuTriggered);
    connect(m_skinMenu, &QMenu::aboutToShow, this, &DocumentMenu::SlotSkinMenuAboutToShow);

    m_helpMenu->addSeparator();
    m_helpCreateLink = NewHelpEntry(QT_TRANSLATE_NOOP("QObject", "Create Desktop Shortcut"));
    connect(m_helpCreateLink, &QAction::triggered, this, &DocumentMenu::SignalClickedCreateLink);
    m_helpSetDefault = NewHelpEntry(QT_TRANSLATE_NOOP("QObject", "Set as Default"));
    connect(m_helpSetDefault, &QAction::triggered, this, &DocumentMenu::SignalClickedSetAsDefault);
    m_helpMenu->addSeparator();
    m_helpGuide = NewHelpEntry(QT_TRANSLATE_NOOP("QObject", "User Guide"));
    connect(m_helpGuide, &QAction::triggered, this, &DocumentMenu::SlotClickedGuide);
    m_helpFaq = NewHelpEntry(QT_TRANSLATE_NOOP("QObject", "FAQ"));
    connect(m_helpFaq, &QAction::triggered, this, &DocumentMenu::SlotClickedFaq);
    m_helpFeedback = NewHelpEntry(QT_TRANSLATE_NOOP("QObject", "Feedback"));
    connect(m_helpFeedback, &QAction::triggered, this, &DocumentMenu::SignalClickedFeedback);
    m_helpSupport = NewHelpEntry(QT_TRANSLATE_NOOP("QObject", "Support Center"));
    connect(m_helpSupport, &QAction::triggered, this, &DocumentMenu::SlotClickedSupport);
    m_helpMenu->addSeparator();
    m_helpUpdate = NewHelpEntry(QT_TRANSLATE_NOOP("QObject", "Check for Updates"));
    connect(m_helpUpdate, &QAction::triggered, this, &DocumentMenu::SignalClickedUpdate);
    // No update service is known to this build: the entry would do nothing.
    m_helpUpdate->setVisible(false);
    m_helpAbout = NewHelpEntry(QT_TRANSLATE_NOOP("QObject", "About"));
    connect(m_helpAbout, &QAction::triggered, this, &DocumentMenu::SignalClickedAbout);

    m_helpCreateLink->setVisible(false);
    // What stays visible for this product is Preferences, Appearance and About. The separators
    // left without entries between them are collapsed by QMenu.
    if (TRApplication::IsPellamProduct()) {
        for (QAction *action : {m_helpGuide.data(), m_helpFaq.data(), m_helpFeedback.data(), m_helpSupport.data(),
                                m_helpUpdate.data(), m_helpCreateLink.data(), m_helpSetDefault.data()})
            action->setVisible(false);
    }
    UpdateStyle();
}

void DocumentMenu::PopoupHelpMenu(QWidget *parent, const QPoint &globalPos)
{
    CreateHelpMenu(parent);
    m_helpMenu->exec(globalPos);
}

// Makes the bar once and fills it; the calls below set the order from left to right. UpdateText
// repeats the same sequence, so a new menu has to be added in both places.
void DocumentMenu::LoadMenuBar(QWidget *parent)
{
    if (!m_menuBar)
        m_menuBar = new QMenuBar(parent);
    LoadFileMenu(m_menuBar);
    LoadEditMenu(m_menuBar);
    LoadViewMenu(m_menuBar);
    LoadGoMenu(m_menuBar);
    LoadWindowMenu(m_menuBar);
    LoadHelpMenu(m_menuBar);
}

void DocumentMenu::LoadFileMenu(QMenuBar *bar)
{
    // If a popup created the menu earlier, the bar shows that same menu, which then still belongs
    // to the popup's parent.
    CreateFileMenu(bar);
    bar->addMenu(m_fileMenu);
}

void DocumentMenu::LoadEditMenu(QMenuBar *bar)
{
    // Only the creation is guarded. The menu is added to the bar on each call, because UpdateText
    // empties the bar first.
    if (!m_editMenu) {
        m_editMenu = NewMenu(QT_TRANSLATE_NOOP("QObject", "Edit"), bar);
        connect(m_editMenu, &QMenu::triggered, this, &DocumentMenu::SlotMenuTriggered);
        connect(m_editMenu, &QMenu::aboutToShow, this, &DocumentMenu::SlotEditMenuAboutToShow);
        addEntries(m_editMenu, kEditEntries);
    }
    bar->addMenu(m_editMenu);
}

void DocumentMenu::LoadViewMenu(QMenuBar *bar)
{
    if (!m_viewMenu) {
        m_viewMenu = NewMenu(QT_TRANSLATE_NOOP("QObject", "View"), bar);
        connect(m_viewMenu, &QMenu::triggered, this, &DocumentMenu::SlotMenuTriggered);
        connect(m_viewMenu, &QMenu::aboutToShow, this, &DocumentMenu::SlotViewMenuAboutToShow);
        // The Display submenu is added before the panel entries and the Zoom submenu after them,
        // which gives the order on screen.
        addEntries(NewSubMenu(QT_TRANSLATE_NOOP("QObject", "Display"), m_viewMenu), kDisplayEntries);
        addEntries(m_viewMenu, kPanelEntries);
        addEntries(NewSubMenu(QT_TRANSLATE_NOOP("QObject", "Zoom"), m_viewMenu), kZoomEntries);
        addEntries(m_viewMenu, kViewEndEntries);
    }
    bar->addMenu(m_viewMenu);
}

void DocumentMenu::LoadGoMenu(QMenuBar *bar)
{
    if (!m_goMenu) {
        m_goMenu = NewMenu(QT_TRANSLATE_NOOP("QObject", "Go"), bar);
        connect(m_goMenu, &QMenu::triggered, this, &DocumentMenu::SlotMenuTriggered);
        connect(m_goMenu, &QMenu::aboutToShow, this, &DocumentMenu::SlotGoMenuAboutToShow);
        addEntries(m_goMenu, kGoEntries);
    }
    bar->addMenu(m_goMenu);
}

// The only bar menu without an aboutToShow slot: its entries keep the enabled state they were
// created with.
void DocumentMenu::LoadWindowMenu(QMenuBar *bar)
{
    if (!m_windowMenu) {
        m_windowMenu = NewMenu(QT_TRANSLATE_NOOP("QObject", "Window"), bar);
        connect(m_windowMenu, &QMenu::triggered, this, &DocumentMenu::SlotMenuTriggered);
        addEntries(m_windowMenu, kWindowEntries);
    }
    bar->addMenu(m_windowMenu);
}

void DocumentMenu::LoadHelpMenu(QMenuBar *bar)
{
    CreateHelpMenu(bar);
    bar->addMenu(m_helpMenu);
}

// Puts the bar together again and then renews the texts of the menus that exist, wherever they are
// used. Call it after the language has changed, as the translation is looked up at that moment.
void DocumentMenu::UpdateText()
{
    if (m_menuBar) {
        // Takes the menus off the bar without deleting them; the calls below find them existing
        // and add them back.
        m_menuBar->clear();
        LoadFileMenu(m_menuBar);
        LoadEditMenu(m_menuBar);
        LoadViewMenu(m_menuBar);
        LoadGoMenu(m_menuBar);
        LoadWindowMenu(m_menuBar);
        LoadHelpMenu(m_menuBar);
    }
    for (QMenu *menu : {m_tabMenu.data(), m_fileMenu.data(), m_editMenu.data(), m_viewMenu.data(), m_goMenu.data(),
                        m_windowMenu.data(), m_helpMenu.data()}) {
        // Menus not created yet are skipped; they are translated when they are made.
        if (menu)
            retranslate(menu->menuAction());
    }
}

// Reads the icons from the folder of the current skin, so it has to run again after the skin
// changes. Menus that do not exist yet are passed over, and CreateFileMenu and CreateHelpMenu call
// it when they finish.
void DocumentMenu::UpdateStyle()
{
    const QString base = TRApplication::SkinResouresPath() + QStringLiteral("/menu");
    if (m_helpMenu) {
        // Help entries have no ids, so they are matched to their icons by pointer, unlike the File
        // entries below.
        const std::pair<QAction *, const char *> helpIcons[] = {
            {m_helpSet, "/main/menu_icon_setting.png"},
            {m_skinMenu ? m_skinMenu->menuAction() : nullptr, "/main/menu_icon_skin.png"},
            {m_helpCreateLink, "/main/menu_icon_link.png"},
            {m_helpSetDefault, "/main/menu_icon_default.png"},
            {m_helpGuide, "/main/menu_icon_guide.png"},
            {m_helpFaq, "/main/menu_icon_faqs.png"},
            {m_helpFeedback, "/main/menu_icon_feedack.png"},
            {m_helpSupport, "/main/menu_icon_contact.png"},
            {m_helpUpdate, "/main/menu_icon_update.png"},
            {m_helpAbout, "/main/menu_icon_about.png"},
        };
        for (const auto &[action, suffix] : helpIcons) {
            if (action)
                action->setIcon(skinIcon(base + QLatin1String(suffix)));
        }
    }
    if (m_fileMenu) {
        for (const IconEntry &entry : kFileIcons) {
            if (QAction *action = FindAction(m_fileMenu, QString::fromLatin1(entry.id)))
                action->setIcon(skinIcon(base + QLatin1String(entry.suffix)));
        }
        // Submenu actions carry no id either and get their icons through menuAction.
        if (m_recentMenu)
            m_recentMenu->menuAction()->setIcon(skinIcon(base + QStringLiteral("/file/menu_icon_recent.png")));
        if (m_exportMenu)
            m_exportMenu->menuAction()->setIcon(skinIcon(base + QStringLiteral("/file/icon_convert_to.png")));
    }
}

QString DocumentMenu::GetMenuItemUrl(const QString &key)
{
    // The file is chosen by language: for a language "en" it is menu/en.json in the product's
    // configuration folder. Both values go into one arg call, so a "%2" inside the path is not
    // replaced.
    const QString file = QStringLiteral("%1/menu/%2.json")
                             .arg(TRApplication::ConfProductDirPath(), TRApplication::CurrentLanguage());
    return ReadMenuItemUrl(file, key);
}

// Expects an object under the key and returns its "UrlLinux" string. A missing key, a value of
// another type or an object without that string all give an empty result, which openLink takes as
// no link.
QString DocumentMenu::ReadMenuItemUrl(const QString &file, const QString &key)
{
    const QJsonValue value = TRBase::CJsonReader::ParseJsonFile(file, key);
    if (value.isNull() || value.isUndefined())
        return QString();
    // toObject gives an empty object for a value that is not one, so the next test covers a wrong
    // type as well.
    const QJsonObject links = value.toObject();
    if (links.isEmpty())
        return QString();
    return links.value(QStringLiteral("UrlLinux")).toString();
}

// Asks the owner through a signal whose receiver fills the map. The receiver has to be connected
// directly, since the map is read as soon as emit returns. Callers take an empty map to mean that
// there is no document.
QVariantMap DocumentMenu::CurrentTabInfo()
{
    QVariantMap info;
    emit SignalGetCurrentTabInfo(info);
    return info;
}

void DocumentMenu::SlotMenuTriggered(QAction *action)
{
    // For table entries the data is the id string.
    if (action)
        emit SignalMenuTrigger(action->data());
}

// Rebuilds the list at each opening, so it shows the recent files as the owner knows them now. As
// with the tab info, the receiver must fill the list before emit returns.
void DocumentMenu::SlotRecentMenuAboutToShow()
{
    if (!m_recentMenu)
        return;
    QStringList paths;
    emit SignalGetRecentFileList(paths);
    for (QAction *action : std::as_const(m_recentActions)) {
        m_recentMenu->removeAction(action);
        // removeAction does not delete, and the actions belong to the menu, so without this they
        // would pile up with each opening.
        delete action;
    }
    m_recentActions.clear();
    for (const QString &path : std::as_const(paths)) {
        // The entry shows the bare file name, while the data keeps the full path that
        // SlotRecentMenuTriggered sends. Files of the same name in different folders therefore
        // look alike but open correctly.
        auto *action = new QAction(plainMenuText(QFileInfo(path).fileName()), m_recentMenu);
        action->setData(path);
        m_recentActions.append(action);
        m_recentMenu->addAction(action);
    }
}

// Enables the document commands only with a document; entries outside the list below, such as Open
// or Preferences, are not touched.
void DocumentMenu::SlotFileMenuAboutToShow()
{
    if (!m_fileMenu)
        return;
    const QVariantMap info = CurrentTabInfo();
    const bool document = !info.isEmpty();
    for (const char *id : {"close_tab", "save", "save_as", "show_in_finder", "share", "doc_property", "print"})
        setEnabledIfAny(FindAction(m_fileMenu, QString::fromLatin1(id)), document);
    if (m_exportMenu)
        m_exportMenu->menuAction()->setEnabled(document);
    // Runs after the loop and narrows it: a temporary document has no location to open. Without a
    // document the test is skipped, because a missing "is_temp" reads as false and would enable
    // the entry again.
    if (document)
        setEnabledIfAny(FindAction(m_fileMenu, QStringLiteral("show_in_finder")),
                        !info.value(QStringLiteral("is_temp")).toBool());
}

void DocumentMenu::SlotEditMenuAboutToShow()
{
    if (!m_editMenu)
        return;
    // Undoes what an earlier opening disabled, since DisableUnavailable only switches entries off.
    for (QAction *action : m_editMenu->actions())
        action->setEnabled(true);
    DisableUnavailable(m_editMenu, CurrentTabInfo());
}

// What the document tab has no part for is shown disabled, its reason as the tip.
void DocumentMenu::DisableUnavailable(QMenu *menu, const QVariantMap &info)
{
    if (!menu)
        return;
    // A map without these keys gives an empty list and leaves the enabled states as they are.
    const QStringList unavailable = info.value(QStringLiteral("unavailable")).toStringList();
    const QString reason = info.value(QStringLiteral("unavailable_reason")).toString();
    // QMenu does not show the tips of its actions unless told to.
    menu->setToolTipsVisible(true);
    // Visits the menu's own level only; entries inside submenus are not compared.
    for (QAction *action : menu->actions()) {
        const bool off = unavailable.contains(action->data().toString());
        if (off)
            action->setEnabled(false);
        // Clearing the tip removes the reason of an earlier opening; QAction then falls back to
        // its text.
        action->setToolTip(off ? reason : QString());
    }
}

void DocumentMenu::EnableWholeMenu(QMenu *menu)
{
    if (!menu)
        return;
    const QVariantMap info = CurrentTabInfo();
    // A missing "module_index" reads as 0 and leaves the entries enabled; the value 2 disables
    // them even with a document.
    const bool enabled = !info.isEmpty() && info.value(QStringLiteral("module_index")).toInt() != 2;
    // Entry by entry: a disabled menu action would keep the menu from opening again.
    for (QAction *action : menu->actions())
        action->setEnabled(enabled);
}

void DocumentMenu::SlotViewMenuAboutToShow()
{
    // Has to come first: it sets each entry on or off, and would enable again what
    // DisableUnavailable has switched off.
    EnableWholeMenu(m_viewMenu);
    DisableUnavailable(m_viewMenu, CurrentTabInfo());
}

void DocumentMenu::SlotGoMenuAboutToShow()
{
    EnableWholeMenu(m_goMenu);
}

void DocumentMenu::SlotTabMenuAboutToShow()
{
    if (!m_tabMenu)
        return;
    const QVariantMap info = CurrentTabInfo();
    // Without tab information the entries keep the state of the last opening.
    if (info.isEmpty())
        return;
    // With one tab there is nothing else to close and no reason to split it off, so both entries
    // need at least two.
    const bool several = info.value(QStringLiteral("tabCount")).toInt() > 1;
    // A document with unsaved changes cannot be renamed from here until "dirty" is cleared.
    setEnabledIfAny(FindAction(m_tabMenu, QStringLiteral("rename")), !info.value(QStringLiteral("dirty")).toBool());
    setEnabledIfAny(FindAction(m_tabMenu, QStringLiteral("open_in_new_window")), several);
    setEnabledIfAny(FindAction(m_tabMenu, QStringLiteral("close_other_tabs")), several);
    setEnabledIfAny(FindAction(m_tabMenu, QStringLiteral("show_in_finder")),
                    !info.value(QStringLiteral("is_temp")).toBool());
}

void DocumentMenu::SlotRecentMenuTriggered(QAction *action)
{
    // An action without data names no file and is ignored.
    if (action && !action->data().isNull())
        emit SignalRecentOpenFile(action->data().toString());
}

// Moves the check mark to the skin in force, which may have been changed elsewhere. setChecked
// does not raise the menu's triggered signal, so this does not set the skin again.
void DocumentMenu::SlotSkinMenuAboutToShow()
{
    if (!m_skinAuto || !m_skinLight || !m_skinDark)
        return;
    const QString skin = TRApplication::CurrentSkin();
    if (skin == QLatin1String("Light"))
        m_skinLight->setChecked(true);
    else if (skin == QLatin1String("Dark"))
        m_skinDark->setChecked(true);
    else
        m_skinAuto->setChecked(true);
}

// Reads the check marks instead of the action it is given: QAction updates them before it reports
// the pick. If neither Light nor Dark is checked, the skin is "Auto".
void DocumentMenu::SlotSkinMenuTriggered(QAction *)
{
    if (m_skinLight && m_skinLight->isChecked())
        TRApplication::SetCurrentSkin(QStringLiteral("Light"));
    else if (m_skinDark && m_skinDark->isChecked())
        TRApplication::SetCurrentSkin(QStringLiteral("Dark"));
    else
        TRApplication::SetCurrentSkin(QStringLiteral("Auto"));
}

void DocumentMenu::SlotClickedGuide()
{
    // The key has to match the spelling used in the link file.
    openLink(QStringLiteral("guid"));
}

void DocumentMenu::SlotClickedFaq()
{
    openLink(QStringLiteral("faq"));
}

void DocumentMenu::SlotClickedSupport()
{
    openLink(QStringLiteral("support"));
}
