#pragma once

#include "TRCoreGlobal.h"

#include <QList>
#include <QObject>
#include <QWidget>

// Base of the window manager: the list of main windows in creation order and the
// current window, which is always null or a listed window.
class TRCORE_EXPORT TRMultiViewManager : public QObject
{
    Q_OBJECT
public:
    explicit TRMultiViewManager(QObject *parent = nullptr);
    ~TRMultiViewManager() override;

    int WindowsCount() const;
    QList<QWidget *> ViewList() const;
    QWidget *CurrentView() const;

public slots:
    // The base makes no window; subclasses create, list and return theirs.
    virtual QWidget *CreateMainView(QWidget *parent);
    // Unlists the window; when it was current, the last listed window (or none)
    // becomes current.
    virtual void RemoveMainView(QWidget *window);
    virtual void CloseAllWindows();
    virtual void BringAllToFront();
    // Stores the current window; a window that is not listed is refused.
    virtual void SetCurrentView(QWidget *window);

protected:
    // Called after each append to the list: a listed window that is deleted
    // without being removed leaves the list instead of dangling in it.
    void InitData();

    QList<QWidget *> m_listView;
    QWidget *m_pCurrentView = nullptr;

private:
    void Unlist(QObject *window);
};
