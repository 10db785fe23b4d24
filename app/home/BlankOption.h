#pragma once

#include <QButtonGroup>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>

class CClearEdit;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Blank PDF page of the preferences: file name, page count, paper size (fixed or a custom
// size in millimetres with a proportion lock) and orientation of new blank documents.
// GetOption holds every value to the ranges the edits accept.
class BlankOption : public QWidget
{
    Q_OBJECT
public:
    // The ranges of the pages and side edits.
    static constexpr int kMinPages = 1;
    static constexpr int kMaxPages = 100;
    static constexpr int kMinSide = 1;
    static constexpr int kMaxSide = 5080;

    explicit BlankOption(QWidget *parent = nullptr);

    void SetOption(const QMap<QString, QVariant> &option);
    // Also remembers the lock for the pages of later showings.
    QMap<QString, QVariant> GetOption() const;

protected slots:
    void SlotSizeClicked(QAbstractButton *button);
    void SlotSizeChanged(const QString &text);
    void SlotKeepClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InitView();
    void InitConnect();
    void ShowSizeMode(bool fixed);

    // The lock of the proportions outlives the page until the program ends.
    static bool s_bKeep;

    CClearEdit *m_fileName = nullptr;
    QLineEdit *m_pages = nullptr;
    QRadioButton *m_fixed = nullptr;
    QRadioButton *m_custom = nullptr;
    QButtonGroup m_sizeGroup;
    QComboBox *m_paper = nullptr;
    QLineEdit *m_width = nullptr;
    QLineEdit *m_height = nullptr;
    QPushButton *m_keep = nullptr;
    QLabel *m_unit = nullptr;
    QPushButton *m_portrait = nullptr;
    QPushButton *m_landscape = nullptr;
    QButtonGroup m_orientationGroup;
    // Width divided by height while the lock is on.
    double m_ratio = 1.0;
};
