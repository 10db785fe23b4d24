#pragma once

#include "TRPDFGlobal.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QVariant>
#include <QWidget>

#include <memory>

class CFindBar;
class CLinkFollower;
class CPdfView;
class CTextFinder;
class CViewToolBar;
class FolvaneEngine;
class QPrinter;
class QPushButton;

// The document tab: one document opened through its own thread-safe engine facade and
// shown in a CPdfView. Made only by the two factories.
//
// Open status values (the int& of the factories; the caller presets -1):
//   0   opened;
//   1   the file is not a PDF the engine can open (damaged, truncated, not a PDF);
//   2   the file opens but has no pages;
//   3   the path is empty or names no readable file;
//   4   a new document could not be made (engine refused, bad image, unwritable folder);
//   100 the password prompt was cancelled: answered here, the caller shows nothing.
class TRPDF_EXPORT MainBox : public QWidget
{
    Q_OBJECT
public:
    // Why saving to path failed, read from the place (folder, space, rights); "%1" stands for
    // the file's name.
    static QString SaveFailureText(const QString &path);
    enum OpenStatus
    {
        kOpened = 0,
        kDamaged = 1,
        kNoPages = 2,
        kMissingFile = 3,
        kCreateFailed = 4,
        kPasswordCancelled = 100,
    };
    // Longest side of the first-page thumbnail, in pixels.
    static constexpr int kThumbnailSide = 256;
    // New documents from images: at most this many frames, each of at most this many pixels.
    static constexpr int kMaxImageFrames = 1000;
    static constexpr qint64 kMaxImagePixels = 100ll * 1000 * 1000;

    ~MainBox() override;

    // With "incognito" true in options, no first-page picture is written.
    static MainBox *CreatePdfBox(QWidget *parent, const QString &path, const QString &password,
                                 const QVariantMap &options, int &status);
    // Blank pages ("pageSize" in points, "pageCount") or the frames of "imgPath", held
    // at "tempPath" until the user saves.
    static MainBox *CreateBlankPdfBox(QWidget *parent, const QVariantMap &options, int &status);
    // Once at program exit.
    static void DestroyPDF();

    void OnMainMenuTrigger(const QVariant &id);
    // Menu commands this tab has no part for (text editing, side panels): the menus show them
    // disabled, with UnavailableReason() as their tip.
    static QStringList UnavailableCommands();
    static QString UnavailableReason();
    void HandleToolID(int toolID);

    QString GetDocumentFilePath() const;
    QString GetDocumentFilePsw() const;
    QVariantMap GetDisplayOption() const;
    QVariantMap GetCommentOption() const;
    bool isTempDoc() const;
    int GetModuleIndex() const;

    // Saves to path (the document's own file included) and takes it as the document's
    // file; false when the engine could not write it.
    bool SaveDocumentAs(const QString &path);

    // The document's file was renamed on disk outside this tab: saves go to the new path
    // from now on. Nothing is emitted; the caller names the tab.
    void FileRenamed(const QString &newPath);

    // The next close asks nothing and saves nothing, also when a save prompt is already up
    // (the program is quitting on a signal).
    void DropChangesOnClose() { m_dropChanges = true; }

    // ---- File commands
    // Prints the printer's page range (every page when it names none) at its resolution;
    // false when nothing or not every page could be drawn.
    bool PrintTo(QPrinter &printer);
    // Label and value rows of the document information box.
    QList<QPair<QString, QString>> DocumentProperties();
    // Saves an encrypted copy to path (FOLVANE_ENCRYPT method, PDF permission bits) and
    // takes it as the document's file, like a Save As; false when nothing was written.
    bool EncryptDocumentAs(const QString &path, int method, int permissions, const QString &ownerPassword,
                           const QString &userPassword);
    // The start page's tools that this tab can run.
    static bool IsToolAvailable(int toolID);
    QPushButton *FileButton() const { return m_fileButton; }

    CPdfView *View() const { return m_view; }
    CViewToolBar *ViewToolBar() const { return m_bar; }
    CFindBar *FindBar() const { return m_findBar; }
    CTextFinder *Finder() const { return m_finder; }
    CLinkFollower *Links() const { return m_links; }
    FolvaneEngine *Engine() const { return m_engine.get(); }

    // Where the recents list reads the thumbnail of a document path.
    static QString ThumbnailPath(const QString &pdfPath);
    static QString ThumbnailFileName(const QString &pdfPath);

    bool titleBarHidden = false;

signals:
    void SignalFirstThumbRendered(const QString &path, bool hasPassword);
    void SignalDocumentRename(const QString &oldPath, const QString &newPath);
    void SignalDocumentSaveAs(const QString &oldPath, const QString &newPath);
    void SignalDocumentChanged(bool dirty);
    void SignalDocumentClosed(bool closed);
    void SignalDocumentOpenAttachment(const QString &path);
    void SignalGetUserName(QString &userName);
    void SignalSetTitleBarVisible(bool visible);
    void SignalCommentOptionChanged();
    void SignalClickedFileButton(const QPoint &pos);
    void SignalClickedToolButton(const QString &path, const QString &password, const QVariant &tool);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void SlotThumbnailDone(bool written);

private:
    MainBox(QWidget *parent, std::unique_ptr<FolvaneEngine> engine);
    static void InitEngine();
    static int LoadWithPrompt(QWidget *parent, FolvaneEngine &engine, const QString &path, QString &password);
    static bool WriteImagesAsPdf(const QString &imagePath, const QString &pdfPath);

    void InitView();
    void ApplyOptions(const QVariantMap &options);
    bool IsDirty() const;
    bool Save();
    bool SaveAsWithDialog();
    void Rename();
    void SetFullScreen(bool on);
    void InitViewCommands();
    bool HandleViewCommand(const QString &command);
    void OpenFind(bool findNow, bool backward);
    void ShowFindHit(int page, int index, bool wrapped);
    void ClearFind();
    void AfterEdit();
    // Draws again what the engine's change notices name since the last look: the pages whose
    // content, comments, fields or links changed; a change of the page list, of a page the
    // notice does not name, or an edit that told nothing lays every page out again.
    void RedrawChangedPages();

    // ---- File commands
    void InitFileButton();
    bool HandleFileCommand(const QString &command);
    bool TakeSavedFile(const QString &path);
    void ShowSaveFailure(const QString &path, int result);
    static QString FileStamp(const QString &path);
    // Below this much free space a failed write is taken for a full disk.
    static constexpr qint64 kSaveRoomBytes = 256 * 1024;
    QString AskSavePath(const QString &title);
    void PrintWithDialog();
    void ShowProperties();
    void EncryptWithDialog();
    bool PrintAllowed();
    bool SecurityChangeAllowed();

    std::unique_ptr<FolvaneEngine> m_engine;
    CPdfView *m_view = nullptr;
    CViewToolBar *m_bar = nullptr;
    CFindBar *m_findBar = nullptr;
    CTextFinder *m_finder = nullptr;
    CLinkFollower *m_links = nullptr;
    class QShortcut *m_escape = nullptr;
    // What the window was before full screen, to go back to.
    QRect m_normalGeometry;
    bool m_wasMaximized = false;
    QString m_path;
    QString m_password;
    bool m_temp = false;
    bool m_hasPassword = false;
    bool m_changed = false;
    bool m_dropChanges = false;
    QVariantMap m_options;
    QVariantMap m_comment;
    QPushButton *m_fileButton = nullptr;
    // The engine's answer to the last save (0 saved).
    int m_lastSaveResult = 0;
    // The file this tab wrote last, as it was then (path, size, time): a Save with nothing
    // changed since finds it unchanged and writes nothing.
    QString m_writtenStamp;
};
