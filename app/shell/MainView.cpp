#include "MainView.h"

#include "CFileUtils.h"
#include "CMainViewManager.h"
#include "CRecentManager.h"
#include "CSettingManager.h"
#include "MainBox.h"
#include "TRApplication.h"
#include "TRMessageBox.h"

#include <QCloseEvent>
#include <QFileInfo>

MainView::MainView(QWidget *parent) : TRMainWindow(parent)
{
    setAcceptDrops(true);
    SetFeebackVisible(false);
    m_home = new QWidget(this);
    m_home->setObjectName(QStringLiteral("home_page"));
    AddPage(m_home);
    SetCurrentPage(0);
    setWindowTitle(TRApplication::GetAppValue(QStringLiteral("Title")));
    resize(1280, 800);
}

MainView::~MainView() = default;

const QStringList &MainView::DocFilters()
{
    static const QStringList filters{QStringLiteral("pdf"), QStringLiteral("bmp"),  QStringLiteral("jpg"),
                                     QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("tif"),
                                     QStringLiteral("tiff")};
    return filters;
}

void MainView::BringToFront()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

bool MainView::OpenExistDocument(const QString &path, const QVariantMap &map)
{
    for (const QPointer<MainBox> &box : qAsConst(m_documents)) {
        if (!box || !TRBase::CFileUtils::IsTheSameFile(box->GetDocumentFilePath(), path))
            continue;
        SetCurrentPage(box.data());
        BringToFront();
        if (map.contains(QStringLiteral("toolID")))
            box->HandleToolID(map.value(QStringLiteral("toolID")).toInt());
        return true;
    }
    return false;
}

void MainView::RemoveRecentRecord(const QString &path)
{
    CRecentManager *recent = CRecentManager::getInstance();
    const int index = recent->GetIndexByFilePath(path);
    if (index >= 0)
        recent->RemoveRecentItem(index);
}

QVariantList MainView::GetOpenedFiles() const
{
    QVariantList files;
    for (const QPointer<MainBox> &box : m_documents) {
        if (box)
            files << QVariantMap{{QStringLiteral("path"), box->GetDocumentFilePath()},
                                 {QStringLiteral("psw"), box->GetDocumentFilePsw()}};
    }
    return files;
}

int MainView::DocumentCount() const
{
    int count = 0;
    for (const QPointer<MainBox> &box : m_documents)
        count += box ? 1 : 0;
    return count;
}

void MainView::SlotOpenFile(int &nRet, const QVariantMap &mapInfo, bool bTips)
{
    Q_UNUSED(bTips)
    nRet = -1;
    const QString path = mapInfo.value(QStringLiteral("path")).toString();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.exists()) {
        ShowOpenFailure(QCoreApplication::translate("QObject", "The file might have been moved, damaged, or deleted."));
        return;
    }
    const QString suffix = info.suffix().toLower();
    if (suffix != QLatin1String("pdf")) {
        ShowOpenFailure(QCoreApplication::translate("QObject", "Unsupported file format."));
        return;
    }
    if (CMainViewManager::getInstance()->OpenExistDocument(path, mapInfo)) {
        nRet = 0;
        return;
    }
    const QString password = mapInfo.value(QStringLiteral("psw")).toString();
    MainBox *box = MainBox::CreatePdfBox(this, path, password, mapInfo, nRet);
    if (!box) {
        if (nRet != MainBox::kPasswordCancelled)
            ShowOpenFailure(
                QCoreApplication::translate("QObject", "The file might have been moved, damaged, or deleted."));
        return;
    }
    AddTabItem(info.completeBaseName(), false, box);
    if (!CSettingManager::getInstance()->IsPrivateEnable())
        CRecentManager::getInstance()->AddRecentItem(path, mapInfo);
}

void MainView::AddTabItem(const QString &tabText, bool dirty, QWidget *page)
{
    auto *box = qobject_cast<MainBox *>(page);
    if (!box)
        return;
    box->setParent(this);
    m_documents.append(box);
    AddPage(box);
    SetCurrentPage(box);
    Q_UNUSED(dirty)
    setWindowTitle(tabText);
}

void MainView::ShowOpenFailure(const QString &detail)
{
    TRMessageBox::information(true, this, this, QString(), QCoreApplication::translate("QObject", "Failed to Open"),
                              detail, QMessageBox::Ok, 332);
}

void MainView::closeEvent(QCloseEvent *event)
{
    // Each document may keep the window open (an unsaved change the user keeps).
    for (const QPointer<MainBox> &box : qAsConst(m_documents)) {
        if (box && !box->close()) {
            event->ignore();
            emit SignalMainViewClosed(false);
            return;
        }
    }
    event->accept();
    emit SignalMainViewClosed(true);
}
