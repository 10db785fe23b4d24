/*
 * Builds the menus of DocumentMenu without a main window and checks their entries, ids, shortcuts,
 * enabled states, icons and texts. The Window fixture stands in for the rest of the application:
 * DocumentMenu emits a signal with a map or list to fill, and the fixture answers from fields that
 * a test sets beforehand. Most state tests therefore run in the same order: set the facts, emit
 * aboutToShow on a menu, then read its actions. Product, skin, translators and URL handlers belong
 * to the whole process, so a test that changes one puts a usual value back for the tests after it.
 */
#include "DocumentMenu.h"
#include "TRApplication.h"

#include <gtest/gtest.h>

#include <utility>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace {

// Expected shortcuts for standard keys are asked from Qt at run time, so the lists below hold on
// platforms with different bindings. A key without a binding gives an empty string, which is also
// what describe() prints for an action without a shortcut.
QString keys(QKeySequence::StandardKey key)
{
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

// Literal shortcuts take a round trip through QKeySequence, so the expected text and the text from
// describe() come from the same formatter and the order of modifiers in a literal does not matter.
QString keys(const char *text)
{
    return QKeySequence(QString::fromLatin1(text)).toString(QKeySequence::PortableText);
}

// One line per entry: "-" for a separator, "> title" for a submenu, otherwise
// "text|id|shortcut", with " hidden" for an entry that is not shown.
QStringList describe(const QMenu *menu)
{
    QStringList out;
    // Hidden actions are still in actions(), which is how the lists below can pin entries that the
    // user does not see.
    for (const QAction *action : menu->actions()) {
        QString line;
        // Separators are tested first because they carry no useful text or id. A submenu prints
        // its title alone; its entries need a describe() call of their own.
        if (action->isSeparator())
            line = QStringLiteral("-");
        else if (action->menu())
            line = QStringLiteral("> ") + action->text();
        else
            line = QStringLiteral("%1|%2|%3").arg(action->text(), action->data().toString(),
                                                  action->shortcut().toString(QKeySequence::PortableText));
        // Added after the three cases above, so the mark applies to separators and submenus as
        // well as to plain entries.
        if (!action->isVisible())
            line += QStringLiteral(" hidden");
        out << line;
    }
    return out;
}

// Compares the text as currently shown and looks at direct entries, not deeper ones. After a
// language change the translated title has to be passed, as the retranslation test does with
// "<Zoom>".
QMenu *subMenu(const QMenu *menu, const QString &title)
{
    for (const QAction *action : menu->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// Finds hidden entries too, so a result that is not null proves that the entry was built, not that
// it can be seen. Look an action up by id with DocumentMenu::FindAction instead when its text may
// change.
QAction *entry(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Answers the menus' questions the way the main window does.
struct Window
{
    // Declared before the menu object and so destroyed after it; menus that a test parents to this
    // widget live until then.
    QWidget widget;
    DocumentMenu menu;
    // What the current tab would report. Left empty it means that no document is open, the start
    // page case of the tests below.
    QVariantMap facts;
    QStringList recent;
    // Counts the requests for tab facts, so a test can tell which popups ask for them. Requests
    // for the recent list are not counted.
    int asked = 0;

    Window()
    {
        // The map arrives by reference and the connection is direct, as all objects live in one
        // thread. The emitting menu code can thus read the answer as soon as its emit returns.
        QObject::connect(&menu, &DocumentMenu::SignalGetCurrentTabInfo, &widget,
                         [this](QVariantMap &info) {
                             info = facts;
                             ++asked;
                         });
        QObject::connect(&menu, &DocumentMenu::SignalGetRecentFileList, &widget,
                         [this](QStringList &list) { list = recent; });
    }
};

// The keys must match those that DocumentMenu reads. For example document(true, 3, true) describes
// a changed, new document in a window with three tabs, in module 0.
QVariantMap document(bool dirty, int tabCount, bool temp, int module = 0)
{
    return {{"dirty", dirty}, {"tabCount", tabCount}, {"is_temp", temp}, {"module_index", module}};
}

// Runs `inside` while a popup opened by `popup` is shown, then closes it.
void whilePoppedUp(const std::function<void()> &popup, const std::function<void(QWidget *)> &inside = {})
{
    // The timer has to be armed before popup() is called, because that call does not return until
    // the menu is closed, and this callback is what closes it. With the order reversed the test
    // would hang. `inside` is captured by value, so the callback holds its own copy.
    QTimer::singleShot(100, [inside] {
        QWidget *shown = QApplication::activePopupWidget();
        // An empty std::function throws when called, and callers that just want the popup opened
        // and closed pass none.
        if (shown && inside)
            inside(shown);
        if (shown)
            shown->close();
    });
    popup();
}

} // namespace

// The whole list is compared at once, so a moved entry, an extra separator or a changed id fails
// as surely as a missing entry. For Save As the expected keys come from SaveAsKeys() itself; this
// proves that the entry uses them, not which keys they are.
TEST(DocumentMenu, TabMenuEntries)
{
    Window w;
    w.menu.CreateTabMenu(&w.widget);
    QMenu *menu = w.menu.TabMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "tab");
    EXPECT_EQ(menu->objectName(), "menu_normal");
    EXPECT_EQ(menu->parent(), &w.widget);
    EXPECT_EQ(describe(menu), QStringList({
                                  "Save|save|" + keys(QKeySequence::Save),
                                  "Save As|save_as|" + DocumentMenu::SaveAsKeys().toString(QKeySequence::PortableText),
                                  "-",
                                  "Open File Location|show_in_finder|",
                                  "Rename|rename|",
                                  "-",
                                  "Open in New Window|open_in_new_window|",
                                  "Close Tab|close_tab|",
                                  "Close Other Tabs|close_other_tabs|",
                                  "Close All Tabs|close_all_tabs|",
                              }));
}

TEST(DocumentMenu, FileMenuEntries)
{
    Window w;
    w.menu.CreateFileMenu(&w.widget);
    QMenu *file = w.menu.FileMenu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->title(), "File");
    // The size comes from the menu's own style, so this fails if the menu falls back to a style
    // with another small icon size.
    EXPECT_EQ(file->style()->pixelMetric(QStyle::PM_SmallIconSize), 16);
    // Four entries are hidden but built: three close entries, which keep their shortcuts, and
    // Share. Their ids remain reachable, and other tests trigger or look up some of them.
    EXPECT_EQ(describe(file), QStringList({
                                  "Open|open|" + keys(QKeySequence::Open),
                                  "> Open Recents",
                                  "Create PDF|new|" + keys(QKeySequence::New),
                                  "-",
                                  "Close Tab|close_tab|" + keys(QKeySequence::Close) + " hidden",
                                  "Close Window|close_window|" + keys("Ctrl+Shift+W") + " hidden",
                                  "Close All Windows|close_all_windows|" + keys("Ctrl+Alt+Shift+W") + " hidden",
                                  "-",
                                  "Save|save|" + keys(QKeySequence::Save),
                                  "Save As|save_as|" + DocumentMenu::SaveAsKeys().toString(QKeySequence::PortableText),
                                  "> Export to",
                                  "-",
                                  "Open File Location|show_in_finder|",
                                  "Share|share| hidden",
                                  "Document Properties|doc_property|" + keys("Ctrl+D"),
                                  "-",
                                  "Print|print|" + keys(QKeySequence::Print),
                                  "-",
                                  "Preferences|set|",
                              }));
    ASSERT_NE(w.menu.ExportMenu(), nullptr);
    EXPECT_EQ(w.menu.ExportMenu()->parent(), file);
    EXPECT_EQ(w.menu.RecentMenu()->parent(), file);
    EXPECT_EQ(describe(w.menu.ExportMenu()),
              QStringList({"Word|pdf2word|", "Excel|pdf2excel|", "PowerPoint|pdf2ppt|", "Image|pdf2image|"}));
    // Qt can switch menu icons off for the whole application. An action that does not set this
    // property follows that switch, so the check holds in either case only if each export entry
    // turns its icon on itself.
    for (const QAction *action : w.menu.ExportMenu()->actions())
        EXPECT_TRUE(action->isIconVisibleInMenu()) << action->text().toStdString();
    // The recent entries are filled in when the submenu is about to show, so a freshly created
    // File menu has none.
    EXPECT_TRUE(w.menu.RecentMenu()->isEmpty());
}

TEST(DocumentMenu, MenuBarVariant)
{
    Window w;
    w.menu.LoadMenuBar(&w.widget);
    QMenuBar *bar = w.menu.MenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parent(), &w.widget);
    QStringList titles;
    for (const QAction *action : bar->actions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({"File", "Edit", "View", "Go", "Window", "Help"}));
    // Here the File menu is a child of the bar, whereas CreateFileMenu in the test above makes it
    // a child of the widget it is given.
    EXPECT_EQ(w.menu.FileMenu()->parent(), bar);

    EXPECT_EQ(describe(w.menu.EditMenu()), QStringList({
                                               "Undo|undo|" + keys(QKeySequence::Undo),
                                               "Redo|redo|" + keys(QKeySequence::Redo),
                                               "-",
                                               "Cut|cut|" + keys(QKeySequence::Cut),
                                               "Copy|copy|" + keys(QKeySequence::Copy),
                                               "Paste|paste|" + keys(QKeySequence::Paste),
                                               "Delete|delete|" + keys(QKeySequence::Delete),
                                               "Select All|select_all|" + keys(QKeySequence::SelectAll),
                                           }));
    QMenu *view = w.menu.ViewMenu();
    EXPECT_EQ(describe(view), QStringList({
                                  "> Display",
                                  "-",
                                  "Thumbnails|thumbnail|" + keys("Ctrl+Alt+1"),
                                  "Bookmarks|bookmark|" + keys("Ctrl+Alt+2"),
                                  "Annotations|annotation|" + keys("Ctrl+Alt+3"),
                                  "Attachments|attachment|" + keys("Ctrl+Alt+4"),
                                  "-",
                                  "> Zoom",
                                  "-",
                                  "Enter Read Mode|full_screen|" + keys("Ctrl+L"),
                              }));
    EXPECT_EQ(describe(subMenu(view, "Display")),
              QStringList({"Single Page View|single_view|", "Single Page Scrolling|single_scroll|",
                           "Two Page View|two_view|", "Two Page Scrolling|two_scroll|"}));
    EXPECT_EQ(describe(subMenu(view, "Zoom")),
              QStringList({"Zoom In|zoom_in|" + keys(QKeySequence::ZoomIn),
                           "Zoom Out|zoom_out|" + keys(QKeySequence::ZoomOut), "-", "Actual Size|fit_actual|",
                           "Fit Page|fit_page|", "Fit Width|fit_width|", "Fit Height|fit_height|"}));
    EXPECT_EQ(describe(w.menu.GoMenu()), QStringList({
                                             "First Page|first_page|" + keys("Ctrl+Up"),
                                             "Last Page|last_page|" + keys("Ctrl+Down"),
                                             "Previous Page|pre_page|" + keys("Alt+Up"),
                                             "Next Page|next_page|" + keys("Alt+Down"),
                                             "Up|up|",
                                             "Down|down|",
                                             "-",
                                             "Go to Page|goto|" + keys("Ctrl+Alt+G"),
                                         }));
    EXPECT_EQ(describe(w.menu.WindowMenu()), QStringList({
                                                 "Minimum|minimun|" + keys("Ctrl+M"),
                                                 "Zoom|zoom|",
                                                 "Move Window to Left Side of Screen|move_left| hidden",
                                                 "Move Window to Right Side of Screen|move_right| hidden",
                                                 "Replace Tiled Window|replace| hidden",
                                                 "-",
                                                 "Show Next Tab|next_tab|",
                                                 "Show Previous Tab|pre_tab|",
                                                 "Move Tab to New Window|open_in_new_window|",
                                                 "-",
                                                 "Bring All to Front|bing_front|",
                                             }));

    // Shortcuts show in every menu, context menus too, but for the three that follow
    // the platform.
    for (QMenu *menu : {w.menu.FileMenu(), w.menu.EditMenu(), view, w.menu.GoMenu(), w.menu.WindowMenu()}) {
        // Submenus are found as direct QObject children, so their entries are checked as well;
        // zoom_in and zoom_out, for instance, sit in the Zoom submenu. A submenu with another
        // parent would be passed over without any failure.
        QList<QMenu *> menus = menu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
        menus << menu;
        for (QMenu *inner : std::as_const(menus)) {
            for (const QAction *action : inner->actions()) {
                if (action->shortcut().isEmpty())
                    continue;
                const QString id = action->data().toString();
                const bool platform = id == "zoom_in" || id == "zoom_out" || id == "full_screen";
                // An action that sets nothing reports the inverse of this application attribute.
                // The three platform ids are expected to follow it, while each other shortcut must
                // be made visible explicitly to pass when the attribute is on.
                const bool shown = platform ? !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus)
                                            : true;
                EXPECT_EQ(action->isShortcutVisibleInContextMenu(), shown) << id.toStdString();
            }
        }
    }

    // Loading again adds the same menu again (Qt moves it to the end) and builds nothing new.
    QMenu *edit = w.menu.EditMenu();
    // QWidget::addAction first removes an action that is already present. The bar therefore still
    // has six entries, but Edit moves from second place to last, behind Help.
    w.menu.LoadEditMenu(bar);
    EXPECT_EQ(w.menu.EditMenu(), edit);
    ASSERT_EQ(bar->actions().size(), 6);
    EXPECT_EQ(bar->actions().last(), edit->menuAction());
}

TEST(DocumentMenu, HelpMenuEntriesPerEdition)
{
    // Gathers what the user would see; the hidden entries are looked up separately through
    // entry(), which ignores visibility.
    const auto visibleHelp = [](DocumentMenu &menu) {
        QStringList out;
        for (const QAction *action : menu.HelpMenu()->actions()) {
            if (!action->isSeparator() && action->isVisible())
                out << action->text();
        }
        return out;
    };
    {
        Window w;
        w.menu.CreateHelpMenu(&w.widget);
        EXPECT_EQ(w.menu.HelpMenu()->title(), "Help");
        // No update service exists for this build: Check for Updates is never shown.
        EXPECT_EQ(visibleHelp(w.menu), QStringList({"Preferences", "Appearance", "Set as Default", "User Guide", "FAQ",
                                                    "Feedback", "Support Center", "About"}));
        // Absent from the visible list above yet present in the menu: the entry is hidden, not
        // left out. The same goes for Create Desktop Shortcut.
        ASSERT_NE(entry(w.menu.HelpMenu(), "Check for Updates"), nullptr);
        ASSERT_NE(entry(w.menu.HelpMenu(), "Create Desktop Shortcut"), nullptr);
        QStringList skins;
        for (const QAction *action : w.menu.SkinMenu()->actions()) {
            EXPECT_TRUE(action->isCheckable());
            // The star marks the checked skin, so one comparison covers both the order of the
            // entries and the choice. It expects the skin to be unset or "Auto" at this point,
            // which is why the skin tests end on "Auto".
            skins << action->text() + (action->isChecked() ? "*" : "");
        }
        EXPECT_EQ(skins, QStringList({"Follow System*", "Light", "Dark"}));
    }

    // The product is process-wide and must be set before the second menu is created. The shown
    // texts are copied before it is switched again, and the comparison comes last, so the
    // following tests run with the other product whatever the outcome.
    TRApplication::InitProduct("pl", "domestic");
    Window pellam;
    pellam.menu.CreateHelpMenu(&pellam.widget);
    const QStringList shown = visibleHelp(pellam.menu);
    TRApplication::InitProduct("kl", "overseas");
    EXPECT_EQ(shown, QStringList({"Preferences", "Appearance", "About"}));
}

TEST(DocumentMenu, HelpEntriesReportTheirOwnSignals)
{
    Window w;
    w.menu.CreateHelpMenu(&w.widget);
    QSignalSpy trigger(&w.menu, &DocumentMenu::SignalMenuTrigger);
    // Pairs each text with the signal it must emit. The member pointers let one loop build a spy
    // per case.
    const struct
    {
        const char *text;
        void (DocumentMenu::*signal)();
    } cases[] = {
        {"Preferences", &DocumentMenu::SignalClickedSet},
        {"Create Desktop Shortcut", &DocumentMenu::SignalClickedCreateLink},
        {"Set as Default", &DocumentMenu::SignalClickedSetAsDefault},
        {"Feedback", &DocumentMenu::SignalClickedFeedback},
        {"Check for Updates", &DocumentMenu::SignalClickedUpdate},
        {"About", &DocumentMenu::SignalClickedAbout},
    };
    for (const auto &c : cases) {
        QSignalSpy spy(&w.menu, c.signal);
        QAction *action = entry(w.menu.HelpMenu(), c.text);
        ASSERT_NE(action, nullptr) << c.text;
        // trigger() also works on entries that are merely hidden, so Create Desktop Shortcut and
        // Check for Updates can be tested here although the previous test finds them not visible.
        action->trigger();
        EXPECT_EQ(spy.count(), 1) << c.text;
    }
    // These entries must not also go out through the shared signal, or a receiver listening to
    // both would act twice on one click.
    EXPECT_EQ(trigger.count(), 0);
}

// QDesktopServices calls its handler by slot name, which needs a QObject with the macro and a
// public slot taking a QUrl. Because the class is defined in a .cpp, the moc output has to be
// included at the end of the file.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Kept in the order of opening, which the test relies on when it matches them with the
    // expected paths by index.
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

TEST(DocumentMenu, HelpLinksOpenTheLinuxLinkOfTheLanguage)
{
    Window w;
    w.menu.CreateHelpMenu(&w.widget);
    UrlCatcher catcher;
    // While this handler is registered, openUrl hands https links to the catcher and no browser
    // starts.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    for (const char *text : {"User Guide", "FAQ", "Support Center"})
        entry(w.menu.HelpMenu(), text)->trigger();
    // Taken off before the assertions, since a failing ASSERT leaves the test at once, and before
    // the catcher goes out of scope.
    QDesktopServices::unsetUrlHandler("https");

    ASSERT_EQ(catcher.urls.size(), 3);
    // Same order as the three entries triggered above: User Guide, FAQ, Support Center.
    const char *paths[] = {"/tutorials/open-pdf-files", "/faq", "/support"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(catcher.urls[i].path(), paths[i]);
        EXPECT_EQ(catcher.urls[i].query(), "utm_source=app&utm_medium=linux");
    }
    // An unknown name yields an empty URL, so a caller can test for it before opening anything.
    EXPECT_TRUE(DocumentMenu::GetMenuItemUrl("nothing").isEmpty());
}

TEST(DocumentMenu, BrokenLinkFilesGiveNoLink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each bad case breaks one step of the lookup: the file, the JSON syntax, the key, the type of
    // its value, the UrlLinux member or the type of that member. The good case carries both links,
    // which proves that the Linux one is taken and the general one is no fallback.
    const struct
    {
        const char *what;
        const char *json; // null: no file
        const char *url;
    } cases[] = {
        {"no file", nullptr, ""},
        {"not JSON", "{\"faq\": {\"UrlLinux\": ", ""},
        {"no such key", "{\"guid\": {\"UrlLinux\": \"https://a/guide\"}}", ""},
        {"a string", "{\"faq\": \"https://a/faq\"}", ""},
        {"an empty object", "{\"faq\": {}}", ""},
        {"no Linux link", "{\"faq\": {\"Url\": \"https://a/win\"}}", ""},
        {"a number", "{\"faq\": {\"UrlLinux\": 7}}", ""},
        {"a null", "{\"faq\": null}", ""},
        {"good", "{\"faq\": {\"Url\": \"https://a/win\", \"UrlLinux\": \"https://a/linux\"}}", "https://a/linux"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Each case has its own file name, so none can read what an earlier one wrote. The first
        // case uses case0.json, which is not created.
        const QString path = dir.filePath(QStringLiteral("case%1.json").arg(n++));
        if (c.json) {
            // The file is closed at the end of this block, which flushes it; the read below would
            // otherwise risk finding it empty.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.json);
        }
        EXPECT_EQ(DocumentMenu::ReadMenuItemUrl(path, "faq"), QString::fromLatin1(c.url)) << c.what;
    }
}

TEST(DocumentMenu, FileEntriesFollowTheCurrentTab)
{
    Window w;
    w.menu.CreateFileMenu(&w.widget);
    QMenu *file = w.menu.FileMenu();
    // Entries that act on an open document. Of these close_tab and share are hidden in this menu
    // and are skipped in the loop, leaving five that are really compared.
    const QStringList docOnly = {"close_tab", "save", "save_as", "show_in_finder", "share", "doc_property", "print"};
    // An empty map means no document and turns the entries off; a map with any content counts as a
    // document. show_in_finder also needs a file on disk: with is_temp true it is off while the
    // others are on, and with is_temp missing, as in the last case, it is on. The repeated start
    // page shows that entries are switched off again after having been on.
    const struct
    {
        const char *what;
        QVariantMap facts;
        bool document;
        bool location;
    } cases[] = {
        {"start page", {}, false, false},
        {"saved document", document(false, 1, false), true, true},
        {"new document", document(true, 3, true), true, false},
        {"start page again", {}, false, false},
        {"only a tab count", {{"tabCount", 2}}, true, true},
    };
    for (const auto &c : cases) {
        w.facts = c.facts;
        // The facts must be set before this line, because the menu asks for them while the signal
        // is being handled.
        emit file->aboutToShow();
        for (const QString &id : docOnly) {
            // A hidden entry always reads as disabled.
            if (!DocumentMenu::FindAction(file, id)->isVisible())
                continue;
            const bool expected = id == "show_in_finder" ? c.location : c.document;
            EXPECT_EQ(DocumentMenu::FindAction(file, id)->isEnabled(), expected) << c.what << ": " << id.toStdString();
        }
        // A submenu is enabled or disabled through its menuAction(), the entry that stands for it
        // in the File menu.
        EXPECT_EQ(w.menu.ExportMenu()->menuAction()->isEnabled(), c.document) << c.what;
        for (const char *id : {"open", "new", "set"})
            EXPECT_TRUE(DocumentMenu::FindAction(file, id)->isEnabled()) << c.what << ": " << id;
        EXPECT_TRUE(w.menu.RecentMenu()->menuAction()->isEnabled()) << c.what;
    }
}

TEST(DocumentMenu, TabEntriesFollowTheClickedTab)
{
    Window w;
    w.menu.CreateTabMenu(&w.widget);
    QMenu *tab = w.menu.TabMenu();
    const QStringList ids = {"save", "save_as", "show_in_finder", "rename",
                             "open_in_new_window", "close_tab", "close_other_tabs", "close_all_tabs"};
    // Collects the ids in the order of the list above, so the result can be compared directly and
    // an entry wrongly left on shows up as well as one wrongly off.
    const auto enabled = [&] {
        QStringList on;
        for (const QString &id : ids) {
            if (DocumentMenu::FindAction(tab, id)->isEnabled())
                on << id;
        }
        return on;
    };
    // The cases run on one menu and their order matters: the second expects the state the first
    // left behind, unlike the File menu, where an empty map disables entries. In the first case a
    // single tab rules out open_in_new_window and close_other_tabs, and a new document has no
    // location to open. In the last, two tabs and a saved file bring these back, but the unsaved
    // change keeps rename off.
    const struct
    {
        const char *what;
        QVariantMap facts;
        QStringList on;
    } cases[] = {
        {"one unsaved new tab", document(true, 1, true),
         {"save", "save_as", "close_tab", "close_all_tabs"}},
        // An empty map changes nothing.
        {"no document", {}, {"save", "save_as", "close_tab", "close_all_tabs"}},
        {"one of three saved", document(false, 3, false), ids},
        {"two tabs, changed", document(true, 2, false),
         {"save", "save_as", "show_in_finder", "open_in_new_window", "close_tab", "close_other_tabs",
          "close_all_tabs"}},
    };
    for (const auto &c : cases) {
        w.facts = c.facts;
        emit tab->aboutToShow();
        EXPECT_EQ(enabled(), c.on) << c.what;
    }
}

TEST(DocumentMenu, ViewAndGoMenusNeedADocumentOutsideModuleTwo)
{
    Window w;
    w.menu.LoadMenuBar(&w.widget);
    // Two conditions are told apart: the map must not be empty, and module_index must not be 2.
    // The last case gives no module at all and still enables the menus, so a missing index does
    // not count as 2.
    const struct
    {
        const char *what;
        QVariantMap facts;
        bool enabled;
    } cases[] = {
        {"start page", {}, false},
        {"document", document(false, 1, false, 1), true},
        {"module 2", document(false, 1, false, 2), false},
        {"no module given", {{"dirty", true}}, true},
    };
    for (const auto &c : cases) {
        w.facts = c.facts;
        for (QMenu *menu : {w.menu.ViewMenu(), w.menu.GoMenu()}) {
            emit menu->aboutToShow();
            // Goes over separators and submenu entries as well, so the whole menu must switch, not
            // just the entries with an id.
            for (const QAction *action : menu->actions())
                EXPECT_EQ(action->isEnabled(), c.enabled) << c.what << ": " << action->text().toStdString();
        }
    }
    // The Edit menu is never disabled.
    w.facts = {};
    // Emitted with empty facts, the case that disables the View and Go menus above.
    emit w.menu.EditMenu()->aboutToShow();
    for (const QAction *action : w.menu.EditMenu()->actions())
        EXPECT_TRUE(action->isEnabled());
}

// Entries the tab has no part for are shown disabled with the tab's reason as their tip; the
// others stay as they were, and a tab that names none leaves every entry on.
TEST(DocumentMenu, EntriesTheTabCannotCarryOutAreDisabledWithTheirReason)
{
    Window w;
    w.menu.LoadMenuBar(&w.widget);
    const QString reason = QStringLiteral("no text selection here");
    // Hides the helper of the same name at the top of the file and searches by id instead of by
    // text.
    auto entry = [](QMenu *menu, const char *id) -> QAction * {
        for (QAction *action : menu->actions())
            if (action->data().toString() == QLatin1String(id))
                return action;
        return nullptr;
    };
    QVariantMap facts = document(false, 1, false);
    // One list serves several menus: cut and select_all belong to Edit, thumbnail to View. Each
    // menu picks out the ids it has.
    facts.insert("unavailable", QStringList{"cut", "select_all", "thumbnail"});
    facts.insert("unavailable_reason", reason);
    // The first round has restrictions and the second has none, on the same menus. This shows that
    // a disabled entry is enabled again once the tab stops naming it.
    for (int round = 0; round < 2; ++round) {
        const bool limited = round == 0;
        w.facts = limited ? facts : document(false, 1, false);
        emit w.menu.EditMenu()->aboutToShow();
        emit w.menu.ViewMenu()->aboutToShow();
        for (const auto &c : {std::make_pair(w.menu.EditMenu(), "cut"), std::make_pair(w.menu.EditMenu(), "select_all"),
                              std::make_pair(w.menu.ViewMenu(), "thumbnail")}) {
            QAction *action = entry(c.first, c.second);
            ASSERT_NE(action, nullptr) << c.second;
            EXPECT_EQ(action->isEnabled(), !limited) << c.second;
            // Works in both directions: in round 0 the tip must be the reason, in round 1 it must
            // no longer be, so a stale reason fails the test.
            EXPECT_EQ(action->toolTip() == reason, limited) << c.second;
        }
        // Entries not named by the tab, one from each menu, which must stay enabled in both
        // rounds.
        for (const auto &c : {std::make_pair(w.menu.EditMenu(), "undo"), std::make_pair(w.menu.ViewMenu(), "bookmark")}) {
            QAction *action = entry(c.first, c.second);
            ASSERT_NE(action, nullptr) << c.second;
            EXPECT_TRUE(action->isEnabled()) << c.second;
        }
        // A QMenu does not show the tips of its actions unless this is set, so without it the
        // reason would be stored but not seen.
        EXPECT_TRUE(w.menu.EditMenu()->toolTipsVisible());
    }
}

TEST(DocumentMenu, ChoicesReportTheirIds)
{
    Window w;
    w.menu.CreateTabMenu(&w.widget);
    w.menu.CreateFileMenu(&w.widget);
    w.menu.LoadMenuBar(&w.widget);
    QSignalSpy spy(&w.menu, &DocumentMenu::SignalMenuTrigger);
    // Some ids occur in more than one menu, such as close_tab in the tab and File menus, so the
    // menu is part of each case. The export and zoom cases lie in submenus.
    const struct
    {
        QMenu *menu;
        const char *id;
    } cases[] = {
        {w.menu.ExportMenu(), "pdf2word"},
        {w.menu.TabMenu(), "close_tab"},
        {w.menu.FileMenu(), "close_tab"},
        {w.menu.WindowMenu(), "open_in_new_window"},
        {w.menu.TabMenu(), "open_in_new_window"},
        {subMenu(w.menu.ViewMenu(), "Zoom"), "fit_width"},
        {w.menu.GoMenu(), "goto"},
    };
    for (const auto &c : cases) {
        QAction *action = DocumentMenu::FindAction(c.menu, c.id);
        ASSERT_NE(action, nullptr) << c.id;
        action->trigger();
        // Qt passes triggered() on from a submenu to the menus above it. Listening at both levels
        // would report one choice twice, so a count of exactly one matters most for the submenu
        // cases.
        ASSERT_EQ(spy.count(), 1) << c.id;
        // takeFirst() also empties the spy, so the count starts from zero for the next case.
        EXPECT_EQ(spy.takeFirst().at(0), QVariant(QString::fromLatin1(c.id)));
    }
}

TEST(DocumentMenu, RecentSubmenuListsFileNamesAndOpensEachPath)
{
    Window w;
    w.menu.CreateFileMenu(&w.widget);
    QMenu *recent = w.menu.RecentMenu();
    QSignalSpy opened(&w.menu, &DocumentMenu::SignalRecentOpenFile);
    QSignalSpy trigger(&w.menu, &DocumentMenu::SignalMenuTrigger);

    // Two files with the same name in different folders: the entries look alike, so the path
    // behind each one is all that distinguishes them.
    w.recent = QStringList({"/home/a/work/report.pdf", "/home/a/old/report.pdf"});
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 2);
    for (QAction *action : recent->actions()) {
        EXPECT_EQ(action->text(), "report.pdf");
        EXPECT_TRUE(action->icon().isNull());
        action->trigger();
    }
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened.at(0).at(0).toString(), "/home/a/work/report.pdf");
    EXPECT_EQ(opened.at(1).at(0).toString(), "/home/a/old/report.pdf");
    // The File menu reports the same choice, with the path as its id.
    ASSERT_EQ(trigger.count(), 2);
    EXPECT_EQ(trigger.at(1).at(0).toString(), "/home/a/old/report.pdf");

    // Each showing replaces the entries; a name is shown as it is, '&' included.
    w.recent = QStringList({"/home/a/Tom & Jerry.pdf"});
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 1);
    // iconText() is derived from the text by stripping mnemonic markers. A lone '&' would be lost
    // there, so getting it back proves that the menu text has it doubled, while the path kept as
    // data stays unchanged.
    EXPECT_EQ(recent->actions().first()->iconText(), "Tom & Jerry.pdf");
    EXPECT_EQ(recent->actions().first()->data().toString(), "/home/a/Tom & Jerry.pdf");

    w.recent.clear();
    // An empty list must remove the old entries as well, not leave the last ones standing.
    emit recent->aboutToShow();
    EXPECT_TRUE(recent->actions().isEmpty());
}

TEST(DocumentMenu, AppearanceFollowsTheSkin)
{
    Window w;
    w.menu.CreateHelpMenu(&w.widget);
    QMenu *skins = w.menu.SkinMenu();
    // Gives the first checked entry, or a null string if none is checked, which matches no
    // expected text.
    const auto checked = [&] {
        for (const QAction *action : skins->actions()) {
            if (action->isChecked())
                return action->text();
        }
        return QString();
    };
    // "Follow System" serves both for "Auto" and for names that are not recognised. Names are
    // case-sensitive: "dark" is not "Dark" and ends up there too.
    const struct
    {
        const char *skin;
        const char *entry;
    } cases[] = {{"Dark", "Dark"}, {"Light", "Light"}, {"Auto", "Follow System"}, {"dark", "Follow System"}};
    for (const auto &c : cases) {
        TRApplication::SetCurrentSkin(c.skin);
        // The check mark is brought up to date on showing, so a skin set elsewhere appears the
        // next time the submenu opens.
        emit skins->aboutToShow();
        EXPECT_EQ(checked(), c.entry) << c.skin;
    }

    // The other direction: choosing an entry changes the skin of the application. Follow System is
    // stored as "Auto", which also leaves the usual skin for later tests.
    entry(skins, "Dark")->trigger();
    EXPECT_EQ(TRApplication::CurrentSkin(), "Dark");
    entry(skins, "Follow System")->trigger();
    EXPECT_EQ(TRApplication::CurrentSkin(), "Auto");
}

TEST(DocumentMenu, IconsComeFromTheCurrentSkin)
{
    Window w;
    w.menu.CreateTabMenu(&w.widget);
    w.menu.CreateFileMenu(&w.widget);
    w.menu.CreateHelpMenu(&w.widget);
    QMenu *file = w.menu.FileMenu();

    QList<QAction *> withIcon;
    // The four pdf2 ids belong to the export submenu, yet the File menu is passed: FindAction
    // looks into submenus too.
    for (const char *id : {"open", "new", "save", "save_as", "pdf2word", "pdf2excel", "pdf2ppt", "pdf2image",
                           "show_in_finder", "doc_property", "print", "set"})
        withIcon << DocumentMenu::FindAction(file, id);
    withIcon << w.menu.RecentMenu()->menuAction() << w.menu.ExportMenu()->menuAction()
             << w.menu.SkinMenu()->menuAction();
    for (QAction *action : w.menu.HelpMenu()->actions()) {
        if (!action->isSeparator())
            withIcon << action;
    }
    // 12 ids from the File menu, 3 submenu entries and the 10 Help entries that are not
    // separators, hidden ones included. The fixed number catches an entry added or dropped without
    // a thought for its icon.
    ASSERT_EQ(withIcon.size(), 25);
    // The rendered pixmap is tested because an icon made from a missing image file is not itself
    // null; it merely has nothing to draw.
    for (const QAction *action : withIcon)
        EXPECT_FALSE(action->icon().pixmap(16).isNull()) << action->text().toStdString();

    QList<QAction *> without = w.menu.TabMenu()->actions() + w.menu.SkinMenu()->actions();
    for (const char *id : {"close_tab", "close_window", "close_all_windows", "share"})
        without << DocumentMenu::FindAction(file, id);
    for (const QAction *action : without)
        EXPECT_TRUE(action->icon().isNull()) << action->text().toStdString();

    // A skin change redraws the icons in the new skin's colours.
    QAction *save = DocumentMenu::FindAction(file, "save");
    // UpdateStyle() has to follow each change of skin, as the icons are redrawn there. The first
    // image is taken before the second change, and the skin is put back before the comparison.
    TRApplication::SetCurrentSkin("Light");
    w.menu.UpdateStyle();
    const QImage light = save->icon().pixmap(16).toImage();
    TRApplication::SetCurrentSkin("Dark");
    w.menu.UpdateStyle();
    const QImage dark = save->icon().pixmap(16).toImage();
    TRApplication::SetCurrentSkin("Auto");
    EXPECT_NE(light, dark);
}

namespace {
// Marks every text of the context "QObject", so a re-translated entry shows.
class MarkingTranslator : public QTranslator
{
public:
    // A QTranslator with no file loaded counts as empty, and installTranslator() returns false for
    // an empty one.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string tells Qt that there is no translation here, so texts of other contexts
        // keep their usual wording.
        if (qstrcmp(context, "QObject") != 0)
            return QString();
        return QStringLiteral("<%1>").arg(QString::fromUtf8(source));
    }
};
} // namespace

TEST(DocumentMenu, LanguageChangeRetranslatesAllButTheProductAndFileNames)
{
    Window w;
    w.menu.CreateTabMenu(&w.widget);
    w.menu.LoadMenuBar(&w.widget);
    // The recent list is filled before the change of language, so there is a file name present
    // that the update must leave alone.
    w.recent = QStringList({"/home/a/report.pdf"});
    emit w.menu.RecentMenu()->aboutToShow();

    MarkingTranslator translator;
    // Needed just during UpdateText(): the actions store the finished strings, so the marks remain
    // readable after the translator is removed.
    QCoreApplication::installTranslator(&translator);
    w.menu.UpdateText();
    QCoreApplication::removeTranslator(&translator);

    QStringList bar;
    for (const QAction *action : w.menu.MenuBar()->actions())
        bar << action->text();
    EXPECT_EQ(bar, QStringList({"<File>", "<Edit>", "<View>", "<Go>", "<Window>", "<Help>"}));
    EXPECT_EQ(w.menu.TabMenu()->title(), "tab");
    EXPECT_EQ(DocumentMenu::FindAction(w.menu.TabMenu(), "rename")->text(), "<Rename>");
    EXPECT_EQ(DocumentMenu::FindAction(w.menu.FileMenu(), "close_all_windows")->text(), "<Close All Windows>");
    // Word, Excel and PowerPoint stay unmarked as product names, while Image is an ordinary word
    // and is translated.
    EXPECT_EQ(describe(w.menu.ExportMenu()),
              QStringList({"Word|pdf2word|", "Excel|pdf2excel|", "PowerPoint|pdf2ppt|", "<Image>|pdf2image|"}));
    EXPECT_EQ(w.menu.ExportMenu()->title(), "<Export to>");
    EXPECT_EQ(w.menu.RecentMenu()->title(), "<Open Recents>");
    EXPECT_EQ(w.menu.RecentMenu()->actions().first()->text(), "report.pdf");
    EXPECT_EQ(subMenu(w.menu.ViewMenu(), "<Zoom>")->actions().first()->text(), "<Zoom In>");
    EXPECT_NE(entry(w.menu.HelpMenu(), "<Support Center>"), nullptr);
    EXPECT_NE(entry(w.menu.SkinMenu(), "<Follow System>"), nullptr);
    EXPECT_NE(entry(w.menu.WindowMenu(), "<Bring All to Front>"), nullptr);

    // With the translator gone this brings back the source text. It also shows that texts are
    // translated anew from their source and not from what the entry currently displays.
    w.menu.UpdateText();
    EXPECT_EQ(w.menu.FileMenu()->title(), "File");
}

TEST(DocumentMenu, PopupsReuseTheMenusBuiltFirst)
{
    Window w;
    QWidget other;
    whilePoppedUp([&] { w.menu.PopoupFileMenu(&w.widget, QPoint(50, 50)); });
    QMenu *file = w.menu.FileMenu();
    // The second call passes another widget, but the existing menu is shown again and keeps its
    // first parent.
    whilePoppedUp([&] { w.menu.PopoupFileMenu(&other, QPoint(60, 60)); });
    EXPECT_EQ(w.menu.FileMenu(), file);
    EXPECT_EQ(file->parent(), &w.widget);
    // One request per showing: the reused menu asks again instead of relying on the facts of the
    // first time.
    EXPECT_EQ(w.asked, 2);

    whilePoppedUp([&] { w.menu.PopoupTabMenu(&w.widget, QPoint(50, 50)); });
    whilePoppedUp([&] { w.menu.PopoupHelpMenu(&w.widget, QPoint(50, 50)); });
    EXPECT_EQ(w.menu.TabMenu()->parent(), &w.widget);
    EXPECT_EQ(w.menu.HelpMenu()->parent(), &w.widget);
    // The tab menu adds one request to the two above, and the Help menu adds none because its
    // entries do not depend on the tab.
    EXPECT_EQ(w.asked, 3);
}

TEST(DocumentMenu, FileMenuScreenshot)
{
    Window w;
    w.facts = document(false, 2, true);
    // The macro comes from the build and has to be a string literal, as QStringLiteral accepts
    // nothing else.
    const QString dir = QStringLiteral(TAVRIN_TEST_OUTPUT);
    QDir().mkpath(dir);
    QImage shot;
    QRect save, closeTab;
    // Geometry and picture are taken while the menu is open, since its layout and the state of its
    // entries are settled on showing.
    whilePoppedUp([&] { w.menu.PopoupFileMenu(&w.widget, QPoint(40, 40)); },
                  [&](QWidget *popup) {
                      auto *menu = qobject_cast<QMenu *>(popup);
                      // An ASSERT in a lambda leaves the lambda, not the test. The picture then
                      // stays null, and the check after the popup stops the test.
                      ASSERT_NE(menu, nullptr);
                      save = menu->actionGeometry(DocumentMenu::FindAction(menu, "save"));
                      closeTab = menu->actionGeometry(DocumentMenu::FindAction(menu, "close_tab"));
                      shot = popup->grab().toImage();
                  });
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/file_menu.png")));
    EXPECT_FALSE(save.isEmpty());
    // A hidden entry takes up no room in the menu, so its rectangle is empty.
    EXPECT_TRUE(closeTab.isEmpty());
    // Ten entries are visible, from Open to Preferences, and the separators come on top of them.
    // The menu must therefore be taller than ten rows of the height of Save.
    EXPECT_GT(shot.height(), 10 * save.height());
}

#include "DocumentMenuTest.moc"
