#pragma once

#include "TRCoreGlobal.h"

#include "QWKMainWindow.h"

#include <QList>
#include <QRect>
#include <QVariantMap>

class QPushButton;
class QStackedWidget;

// Frameless main window with a stack of pages (page 0 is the start page) and the
// title-bar buttons "feedback_button", "message_button" and "menu_button".
class TRCORE_EXPORT TRMainWindow : public QWKMainWindow
{
    Q_OBJECT
public:
    explicit TRMainWindow(QWidget *parent = nullptr);
    ~TRMainWindow() override;

    // Appends a page; a page that is already there stays where it is.
    void AddPage(QWidget *page);
    // Takes the page out of the stack without deleting it.
    void RemovePage(QWidget *page);
    // Invalid indexes and pages that are not in the stack are ignored.
    void SetCurrentPage(int index);
    void SetCurrentPage(QWidget *page);
    QWidget *PageWidgetOfIndex(int index) const;
    int PageCount() const;
    int CurrentPageIndex() const;
    QWidget *CurrentPage() const;

    // Centres the window on the screen it is on (or the primary screen).
    void MoveToCenter();
    // Keeps the window's frame inside the available area of the screen that holds
    // `anchor` (the screen nearest to it when none does), shrinking the window when it is
    // larger than that area. Maximised and full-screen windows are left alone.
    void KeepOnScreen(const QPoint &anchor);
    // The same, anchored at the frame's centre.
    void KeepOnScreen();
    // Of the areas, the one that holds the point, else the one nearest to it; an empty
    // rectangle when there is none.
    static QRect AreaForPoint(const QPoint &point, const QList<QRect> &areas);
    // The frame shrunk to the area's size where larger and moved inside it.
    static QRect FitIntoArea(const QRect &frame, const QRect &area);
    void SetFeebackVisible(bool visible);
    // Asks once per user for a review of the product; later calls do nothing.
    void ShowReview(const QString &from);

signals:
    void SignalWindowActivate();

public slots:
    virtual void SlotClickedMenu();
    // Runs the preferences (PopupSettingsBox) and applies the chosen language
    // and skin.
    virtual void SlotSettings(int page = 0);
    virtual void SlotApplicationActivate();
    virtual void SlotApplicationQuit();
    virtual void SlotFirstOpenApp();
    // The help menu's entries: the review prompt, the update check (this platform has no
    // update service: nothing happens) and the about box with the product's version.
    virtual void SlotClickedFeedback();
    virtual void SlotClickedUpdate();
    virtual void SlotClickedAbout();
    virtual void UpdateText();
    virtual void UpdateStyle();
    // Shows the preferences; answers "language" and "skin" when accepted, an
    // empty map otherwise. The base has no preferences dialog.
    virtual QVariantMap PopupSettingsBox(const QVariantMap &current, QVariantMap &languages, int page);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    QPushButton *AddTitleButton(const QString &name);

    QStackedWidget *m_pages = nullptr;
    QPushButton *m_feedback = nullptr;
    QPushButton *m_message = nullptr;
    QPushButton *m_menu = nullptr;
};
