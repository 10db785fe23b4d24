#pragma once

#include <QButtonGroup>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;

// The General page of the preferences: the six switches of the General group, the display
// language and the appearance. Language and appearance never enter the settings store.
class GeneralOption : public QWidget
{
    Q_OBJECT
public:
    explicit GeneralOption(QWidget *parent = nullptr);

    void SetOption(const QMap<QString, QVariant> &option);
    QMap<QString, QVariant> GetOption() const;

    // languages: the text to show -> the language's identifier.
    void SetLanguageMap(const QString &current, QMap<QString, QVariant> &languages);
    // "Auto", "Light" or "Dark", compared exactly.
    void SetSkinMap(const QString &skin);
    QString GetSelectLangauge() const;
    QString GetSelectSkin() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InitView();
    QCheckBox *AddCheckBox(QWidget *panel, const QString &text);

    QCheckBox *m_defaultViewer = nullptr;
    QCheckBox *m_returnHome = nullptr;
    QCheckBox *m_quitClose = nullptr;
    QCheckBox *m_restoreView = nullptr;
    QCheckBox *m_convertOpen = nullptr;
    QCheckBox *m_usageData = nullptr;
    QComboBox *m_language = nullptr;
    QButtonGroup m_skinGroup;
    // The appearance handed in, answered while the user has chosen none of the three.
    QString m_handedSkin;
};
