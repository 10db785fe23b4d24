#pragma once

#include "KLToolsGlobal.h"

#include <QList>
#include <QScrollArea>

class CToolButton;
class QLabel;

// The tools window's home page: a welcome and one card per tool, in three groups.
class KLTOOLS_EXPORT HomeTool : public QScrollArea
{
    Q_OBJECT
public:
    explicit HomeTool(QWidget *parent = nullptr);

    void UpdateText();
    void UpdateStyle();

    const QList<CToolButton *> &Cards() const { return m_cards; }
    QLabel *TitleLabel() const { return m_title; }

public slots:
    void SlotToolClicked();

signals:
    void SignalClickedTool(int toolId);

protected:
    void changeEvent(QEvent *event) override;

private:
    void InitView();
    void InitConnect();

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QList<QLabel *> m_captions;
    QList<CToolButton *> m_cards;
};
