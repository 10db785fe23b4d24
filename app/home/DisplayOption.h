#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>

class QComboBox;

// The Display page of the preferences: default zoom, page layout and cursor of new views.
class DisplayOption : public QWidget
{
    Q_OBJECT
public:
    explicit DisplayOption(QWidget *parent = nullptr);

    void SetOption(const QMap<QString, QVariant> &option);
    QMap<QString, QVariant> GetOption() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InitView();
    QComboBox *AddPanel(const QString &text);

    QComboBox *m_view = nullptr;
    QComboBox *m_layout = nullptr;
    QComboBox *m_cursor = nullptr;
};
