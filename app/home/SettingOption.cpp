#include "SettingOption.h"

SettingOption::SettingOption(QWidget *parent)
    : QWKDialog(parent)
{
}

SettingOption::~SettingOption() = default;

void SettingOption::SetLanguageMap(const QMap<QString, QVariant> &current, QMap<QString, QVariant> &, int)
{
    m_language = current.value("language").toString();
    m_skin = current.value("skin").toString();
}

QString SettingOption::GetSelectLangauge() const
{
    return m_language;
}

QString SettingOption::GetSelectSkin() const
{
    return m_skin;
}

void SettingOption::SlotClickedApply()
{
    accept();
}

void SettingOption::SlotTabSelectChanged(int)
{
}
