#pragma once

#include "TRPDFGlobal.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The strip under the pages: zoom steps and fits, the page number with its count, and
// the previous and next page buttons. It only reports what the user asks for.
class TRPDF_EXPORT CViewToolBar : public QFrame
{
    Q_OBJECT
public:
    explicit CViewToolBar(QWidget *parent = nullptr);

    void SetPage(int page, int count);
    void SetZoom(double percent);
    void FocusPageEdit();

signals:
    void SignalZoomIn();
    void SignalZoomOut();
    // A percentage or a fit code of CPdfView.
    void SignalZoom(double zoom);
    void SignalGoToPage(int page);
    void SignalPreviousPage();
    void SignalNextPage();
    // A page number outside the document was entered; the field shows the current page again.
    void SignalPageRejected(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void SlotZoomChosen(int index);
    void SlotZoomEdited();
    void SlotPageEdited();

private:
    void Retranslate();
    QPushButton *AddButton(const QString &name, const QString &text, const QString &tip);

    QComboBox *m_zoom = nullptr;
    QLineEdit *m_page = nullptr;
    QLabel *m_count = nullptr;
    int m_pageCount = 0;
    int m_currentPage = -1;
};
