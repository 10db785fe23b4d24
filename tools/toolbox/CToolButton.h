#pragma once

#include "KLToolsGlobal.h"

#include <QPushButton>

class QLabel;

// A card of the tools window's home page: an icon the skin draws by its name, and a text.
class KLTOOLS_EXPORT CToolButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CToolButton(const QString &iconName, QWidget *parent = nullptr);

    void SetButtonText(const QString &text);
    QString ButtonText() const;

    // The tool the card opens; set by its maker.
    int m_toolId = 0;
    // The card's width unless its text needs more.
    static constexpr int kWidth = 146;

protected:
    void changeEvent(QEvent *event) override;

private:
    void InitView(const QString &iconName);
    void InitConnect();

    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
};
