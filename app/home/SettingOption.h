#pragma once

#include "QWKDialog.h"

#include <QMap>
#include <QString>
#include <QVariant>

// The modal preferences dialog. Apply writes the pages into the settings store and saves
// setting.ini; the chosen language and appearance go back to the caller.
class SettingOption : public QWKDialog
{
    Q_OBJECT
public:
    explicit SettingOption(QWidget *parent = nullptr);
    ~SettingOption() override;

    void SetLanguageMap(const QMap<QString, QVariant> &current, QMap<QString, QVariant> &languages, int);
    QString GetSelectLangauge() const;
    QString GetSelectSkin() const;

protected slots:
    void SlotClickedApply();
    void SlotTabSelectChanged(int nIndex);

private:
    QString m_language;
    QString m_skin;
};
