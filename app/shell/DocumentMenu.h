#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>

// The menus of one main window: the tab context menu, the File and Help popups, and a
// menu-bar variant with File, Edit, View, Go, Window and Help. An entry with a command id
// reports it through SignalMenuTrigger; the window carries it out or hands it to the
// current document. Each menu is built once, as a child of the widget passed first, and
// belongs to that widget.
class DocumentMenu : public QObject
{
    Q_OBJECT
public:
    explicit DocumentMenu(QObject *parent = nullptr);
    ~DocumentMenu() override;

    // Modal: each returns after the menu has closed and its choice has been reported.
    void PopoupTabMenu(QWidget *parent, const QPoint &globalPos);
    void PopoupFileMenu(QWidget *parent, const QPoint &globalPos);
    void PopoupHelpMenu(QWidget *parent, const QPoint &globalPos);

    void CreateTabMenu(QWidget *parent);
    void CreateFileMenu(QWidget *parent);
    void CreateHelpMenu(QWidget *parent);

    // Builds the bar as a child of parent; installing it in a window is the caller's job.
    void LoadMenuBar(QWidget *parent);
    void LoadFileMenu(QMenuBar *bar);
    void LoadEditMenu(QMenuBar *bar);
    void LoadViewMenu(QMenuBar *bar);
    void LoadGoMenu(QMenuBar *bar);
    void LoadWindowMenu(QMenuBar *bar);
    void LoadHelpMenu(QMenuBar *bar);

    // After a language change: every translated title and text again.
    void UpdateText();
    // After a skin change: the File and Help icons of the current skin.
    void UpdateStyle();

    // The Linux link of "guid", "faq" or "support" for the current product and language;
    // empty when there is none.
    static QString GetMenuItemUrl(const QString &key);
    // The same read from one link file.
    static QString ReadMenuItemUrl(const QString &file, const QString &key);

    QMenuBar *MenuBar() const { return m_menuBar; }
    QMenu *TabMenu() const { return m_tabMenu; }
    QMenu *FileMenu() const { return m_fileMenu; }
    QMenu *RecentMenu() const { return m_recentMenu; }
    QMenu *ExportMenu() const { return m_exportMenu; }
    QMenu *EditMenu() const { return m_editMenu; }
    QMenu *ViewMenu() const { return m_viewMenu; }
    QMenu *GoMenu() const { return m_goMenu; }
    QMenu *WindowMenu() const { return m_windowMenu; }
    QMenu *HelpMenu() const { return m_helpMenu; }
    QMenu *SkinMenu() const { return m_skinMenu; }

    // The keys of Save As: the platform's, or Ctrl+Shift+S where it has none.
    static QKeySequence SaveAsKeys();

    // The entry of a menu (submenus included) that carries the id; null when none does.
    static QAction *FindAction(const QMenu *menu, const QString &id);

signals:
    void SignalMenuTrigger(const QVariant &id);
    void SignalGetRecentFileList(QStringList &listRecent);
    void SignalRecentOpenFile(const QString &path);
    void SignalGetCurrentTabInfo(QVariantMap &info);
    void SignalClickedSet();
    void SignalClickedFeedback();
    void SignalClickedUpdate();
    void SignalClickedAbout();
    void SignalClickedCreateLink();
    void SignalClickedSetAsDefault();

private slots:
    void SlotMenuTriggered(QAction *action);
    void SlotRecentMenuAboutToShow();
    void SlotFileMenuAboutToShow();
    void SlotEditMenuAboutToShow();
    void SlotViewMenuAboutToShow();
    void SlotGoMenuAboutToShow();
    void SlotTabMenuAboutToShow();
    void SlotRecentMenuTriggered(QAction *action);
    void SlotSkinMenuAboutToShow();
    void SlotSkinMenuTriggered(QAction *action);
    void SlotClickedGuide();
    void SlotClickedFaq();
    void SlotClickedSupport();

private:
    QMenu *NewMenu(const char *title, QWidget *parent);
    QMenu *NewSubMenu(const char *title, QMenu *parent);
    QAction *NewHelpEntry(const char *text);
    void EnableWholeMenu(QMenu *menu);
    void DisableUnavailable(QMenu *menu, const QVariantMap &info);
    QVariantMap CurrentTabInfo();

    QPointer<QMenuBar> m_menuBar;
    QList<QAction *> m_recentActions;

    QPointer<QMenu> m_tabMenu;
    QPointer<QMenu> m_fileMenu;
    QPointer<QMenu> m_recentMenu;
    QPointer<QMenu> m_exportMenu;
    QPointer<QMenu> m_editMenu;
    QPointer<QMenu> m_viewMenu;
    QPointer<QMenu> m_goMenu;
    QPointer<QMenu> m_windowMenu;
    QPointer<QMenu> m_helpMenu;
    QPointer<QMenu> m_skinMenu;

    QPointer<QAction> m_helpSet;
    QPointer<QAction> m_helpCreateLink;
    QPointer<QAction> m_helpSetDefault;
    QPointer<QAction> m_helpGuide;
    QPointer<QAction> m_helpFaq;
    QPointer<QAction> m_helpFeedback;
    QPointer<QAction> m_helpSupport;
    QPointer<QAction> m_helpUpdate;
    QPointer<QAction> m_helpAbout;
    QPointer<QAction> m_skinAuto;
    QPointer<QAction> m_skinLight;
    QPointer<QAction> m_skinDark;
};
