#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>

class QCheckBox;

// The Quick Access page: the program's entries in the file manager's context menu. The
// preferences load and save it but never show it.
class MenuOption : public QWidget
{
    Q_OBJECT
public:
    explicit MenuOption(QWidget *parent = nullptr);

    void SetOption(const QMap<QString, QVariant> &option);
    QMap<QString, QVariant> GetOption() const;

private:
    void InitView();
    QCheckBox *AddCheckBox(QWidget *panel, const QString &entry);

    QCheckBox *m_editPdf = nullptr;
    QCheckBox *m_pdfConverter = nullptr;
    QCheckBox *m_convert2Pdf = nullptr;
};
