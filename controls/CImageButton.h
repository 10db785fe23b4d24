/*
 * Declares a button whose icon is a separate label driven by properties, independent of
 * QPushButton's own icon.
 */
#pragma once

#include "TRControlGlobal.h"

#include <QPushButton>
#include <QSize>

class QLabel;

// Push button with an icon label at its left whose images come from
// style-sheet properties (qproperty-iconNormal, qproperty-iconDisable, ...).
class TRCONTROL_EXPORT CImageButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize)
    Q_PROPERTY(QString iconNormal READ iconNormal WRITE setIconNormal)
    Q_PROPERTY(QString iconDisable READ iconDisable WRITE setIconDisable)
    Q_PROPERTY(int leftMargin READ leftMargin WRITE setLeftMargin)
public:
    explicit CImageButton(QWidget *parent = nullptr);
    explicit CImageButton(const QString &text, QWidget *parent = nullptr);

    QSize iconSize() const;
    // Hides the non-virtual QAbstractButton function of the same name: a call through a base
    // pointer sets the base icon size and leaves the label alone.
    void setIconSize(QSize size);
    QString iconNormal() const;
    void setIconNormal(QString icon);
    QString iconDisable() const;
    void setIconDisable(QString icon);
    int leftMargin() const;
    void setLeftMargin(int margin);

    // Called by both icon setters; needed again only if the label's style sheet is replaced from
    // outside.
    void UpdateStyle();

protected:
    void InitView();

private:
    QLabel *m_iconLabel = nullptr;
    // Initial size of the icon label, in force until setIconSize() is called.
    QSize m_iconSize{24, 24};
    QString m_iconNormal;
    QString m_iconDisable;
    int m_leftMargin = 4;
};
