#pragma once

#include "KLToolsGlobal.h"

#include <QPushButton>
#include <QSize>
#include <QString>

class QLabel;
class WaitingSpinnerWidget;

// A tab of the tools window's tool bar: an icon drawn from the skin's properties, a red dot
// for a job that finished out of sight, and a spinner while the page runs a job.
class KLTOOLS_EXPORT CToolTab : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize)
    Q_PROPERTY(QString iconNormal READ iconNormal WRITE setIconNormal)
    Q_PROPERTY(QString iconDisable READ iconDisable WRITE setIconDisable)
    Q_PROPERTY(int leftMargin READ leftMargin WRITE setLeftMargin)
public:
    explicit CToolTab(QWidget *parent = nullptr);
    CToolTab(const QString &text, QWidget *parent = nullptr);

    void SetDotVisible(bool visible);
    void StartGifVisible(bool start);
    bool IsDotVisible() const;
    bool IsSpinning() const;

    QSize iconSize() const { return m_iconSize; }
    void setIconSize(QSize size);
    QString iconNormal() const { return m_iconNormal; }
    void setIconNormal(QString icon);
    QString iconDisable() const { return m_iconDisable; }
    void setIconDisable(QString icon);
    int leftMargin() const { return m_leftMargin; }
    void setLeftMargin(int margin);

    void UpdateStyle();

    QLabel *IconLabel() const { return m_icon; }

private:
    void InitView();

    QLabel *m_icon = nullptr;
    QLabel *m_redDot = nullptr;
    WaitingSpinnerWidget *m_spinner = nullptr;
    QSize m_iconSize{24, 24};
    QString m_iconNormal;
    QString m_iconDisable;
    int m_leftMargin = 4;
};
