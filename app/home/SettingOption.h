#pragma once

#include "QWKDialog.h"

#include <QMap>
#include <QString>
#include <QVariant>

class BlankOption;
class CVTabWidget;
class DisplayOption;
class GeneralOption;
class MenuOption;
class QPushButton;
class QStackedWidget;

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
    void InitView(QWidget *content);
    void InitSettingItems();
    void InitConnect();

    CVTabWidget *m_tabs = nullptr;
    GeneralOption *m_general = nullptr;
    DisplayOption *m_display = nullptr;
    BlankOption *m_blank = nullptr;
    // Loaded and saved with the others, never shown.
    MenuOption *m_menu = nullptr;
    QStackedWidget *m_stack = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;
};
