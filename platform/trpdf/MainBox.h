#pragma once

#include "TRPDFGlobal.h"

#include <QPoint>
#include <QVariant>
#include <QWidget>

#include <memory>

class CPdfView;
class CViewToolBar;
class FolvaneEngine;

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

    // The next close asks nothing and saves nothing, also when a save prompt is already up
    // (the program is quitting on a signal).
    void DropChangesOnClose() { m_dropChanges = true; }

    CPdfView *View() const { return m_view; }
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
    void AfterEdit();

    std::unique_ptr<FolvaneEngine> m_engine;
    CPdfView *m_view = nullptr;
    CViewToolBar *m_bar = nullptr;
    QString m_path;
    QString m_password;
    bool m_temp = false;
    bool m_hasPassword = false;
    bool m_changed = false;
    bool m_dropChanges = false;
    QVariantMap m_options;
    QVariantMap m_comment;
};
