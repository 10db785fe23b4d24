#pragma once

#include "KLToolsGlobal.h"

#include <QWidget>

class QLabel;
class WaitingSpinnerWidget;

// A translucent layer over a page's panel while the page works: a busy spinner and one
// line of text in a strip at its bottom.
class KLTOOLS_EXPORT CProcessBox : public QWidget
{
    Q_OBJECT
public:
    explicit CProcessBox(QWidget *parent = nullptr);

    void StartLoad();
    void StopLoad();
    // Covers the parent while shown; a hidden overlay keeps its size.
    void AdjustParentSize();
    void SetText(const QString &text);

    WaitingSpinnerWidget *Spinner() const { return m_spinner; }
    QString Text() const;

private:
    void InitView();

    WaitingSpinnerWidget *m_spinner = nullptr;
    QLabel *m_text = nullptr;
};
