#pragma once

#include "TRMainWindow.h"

#include <QList>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

class MainBox;

// A document main window: the start page (page 0) and one page per open document.
class MainView : public TRMainWindow
{
    Q_OBJECT
public:
    explicit MainView(QWidget *parent = nullptr);
    ~MainView() override;

    // Clears the minimised state, adds the active state, raises and activates the window.
    void BringToFront();
    // When one of this window's documents is the file, shows it, brings the window to the
    // front and runs the map's "toolID" on it.
    bool OpenExistDocument(const QString &path, const QVariantMap &map);
    virtual void RemoveRecentRecord(const QString &path);
    // One map with "path" and "psw" per open document, in tab order.
    QVariantList GetOpenedFiles() const;
    int DocumentCount() const;

    // The openable suffixes, lower case.
    static const QStringList &DocFilters();

signals:
    void SignalMainViewClosed(bool bClosed);

public slots:
    // Opens the file named by "path": 0 opened or already open, 100 a failure already
    // answered, other values failed (see MainBox).
    virtual void SlotOpenFile(int &nRet, const QVariantMap &mapInfo, bool bTips);

protected:
    void closeEvent(QCloseEvent *event) override;
    void AddTabItem(const QString &tabText, bool dirty, QWidget *page);
    void ShowOpenFailure(const QString &detail);

private:
    QWidget *m_home = nullptr;
    QList<QPointer<MainBox>> m_documents;
};
