#pragma once

#include <QPushButton>

class QLabel;

// One card of the popular tools: icon, title, description and a NEW badge.
class CToolItem : public QPushButton
{
    Q_OBJECT
public:
    // name is the icon label's object name, which the style sheet gives its picture.
    CToolItem(const QString &name, QWidget *parent = nullptr);

    void SetItemText(const QString &title, const QString &text);
    void SetNewVisible(bool visible);
    bool IsNewVisible() const;

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

    QString title() const;
    QString description() const;
    // The title and badge labels, for layout checks.
    QLabel *titleLabel() const { return m_title; }
    QLabel *badgeLabel() const { return m_new; }

private:
    void InitView(const QString &name);
    void InitConnect();
    void KeepTitleClearOfBadge();
    void FitTitle(int room);

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_new = nullptr;
    int m_index = -1;
};
