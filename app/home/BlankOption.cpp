/*
 * Builds a form for the defaults of a new blank document and moves its values between widgets and
 * a keyed option map. The constructor builds the widgets, connects them and restores the lock kept
 * in s_bKeep. SetOption then fills the form with signals blocked, and GetOption reads it back,
 * bringing bad input into range. While the lock is on, an edit of one side rewrites the other from
 * m_ratio, which is taken when the lock is switched on or a size is loaded.
 */
#include "BlankOption.h"

#include "CClearEdit.h"
#include "CSettingManager.h"
#include "CustomIntValidator.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSize>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

// Read by the constructor and written only by GetOption, so a toggled lock is remembered once the
// options have been collected.
bool BlankOption::s_bKeep = false;

namespace {

// SetOption and GetOption share these keys. Changing a key's text orphans values already stored
// under it.
const QString kFileName = QStringLiteral("File_Name");
const QString kPageCount = QStringLiteral("Page_Count");
const QString kFixedSize = QStringLiteral("Page_Fixed_Size");
const QString kCustomSize = QStringLiteral("Page_Custom_Size");
const QString kOrientation = QStringLiteral("Page_Orientation");

// The characters a file name may not hold, here and on the other desktop systems, as the
// inside of a regular expression's character class.
const QString kForbidden = QStringLiteral("\\\\/:*?\"<>|");
const int kMaxNameLength = 200;
// An index into CSettingManager::PaperSizes(), not a size: reordering that list changes which
// paper is preselected when a custom size is loaded.
const int kA4 = 4;
// Millimetres, upright. It fills the side edits while a fixed paper is in use and replaces a
// custom size that GetOption cannot accept.
const QSize kA4Size(210, 297);

QLabel *Label(QWidget *parent, const QString &text, const char *name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The edit belongs to `parent`, but the validator belongs to `owner`, because QLineEdit does not
// take ownership of a validator.
QLineEdit *SideEdit(QWidget *parent, QObject *owner)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("line_edit"));
    edit->setFixedSize(68, 24);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->setValidator(new CustomIntValidator(BlankOption::kMinSide, BlankOption::kMaxSide, owner));
    return edit;
}

// A number the lock computed, cut towards zero; held to what an int can show.
QString LockedSide(double value)
{
    // The clamp comes before the cast, since converting a double beyond the range of int is
    // undefined. 141.43 becomes "141" and 0.5 becomes "0".
    return QString::number(static_cast<int>(std::clamp(std::trunc(value), 0.0, double(INT_MAX))));
}

// The text of a number edit as a number, or `fallback` when it is no number in [low, high].
int InRange(const QString &text, int low, int high, int fallback)
{
    // Empty or non-numeric text leaves ok false and gives the fallback, as does a number out of
    // range: "6000" with limits 1 to 5080 gives `fallback`.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok && value >= low && value <= high ? value : fallback;
}

} // namespace

BlankOption::BlankOption(QWidget *parent) : QWidget(parent)
{
    m_sizeGroup.setExclusive(true);
    m_orientationGroup.setExclusive(true);
    // InitView must run first, since the connections, the event filter and the lock all need the
    // widgets it creates.
    InitView();
    InitConnect();
    m_paper->installEventFilter(this);
    // setChecked does not emit clicked, so the slot is called by hand to set the tooltip. The side
    // edits are still empty here, so m_ratio stays 1.0 until a size is loaded.
    m_keep->setChecked(s_bKeep);
    SlotKeepClicked();
}

void BlankOption::InitView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(Label(this, QObject::tr("Blank PDF"), "panel_title"));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("widget_panel"));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    layout->addWidget(panel);

    grid->addWidget(Label(panel, QObject::tr("File Name"), "label_gray"), 0, 0);
    grid->addWidget(Label(panel, QObject::tr("Pages"), "label_gray"), 0, 1);

    m_fileName = new CClearEdit(panel);
    m_fileName->setObjectName(QStringLiteral("line_edit"));
    m_fileName->setMaxLength(kMaxNameLength);
    m_fileName->setFixedSize(216, 24);
    m_fileName->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The validator refuses forbidden characters as they are typed but does not filter text set by
    // setText, so GetOption removes the same set again.
    m_fileName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^%1]+").arg(kForbidden)), this));
    grid->addWidget(m_fileName, 1, 0);

    m_pages = new QLineEdit(panel);
    m_pages->setObjectName(QStringLiteral("line_edit"));
    m_pages->setFixedHeight(24);
    m_pages->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_pages->setValidator(new CustomIntValidator(kMinPages, kMaxPages, this));
    grid->addWidget(m_pages, 1, 1);

    grid->addItem(new QSpacerItem(20, 16), 2, 0, 1, 2);
    grid->addWidget(Label(panel, QObject::tr("Page Size"), "label_gray"), 3, 0, 1, 2);

    m_fixed = new QRadioButton(QObject::tr("Fixed Size"), panel);
    m_fixed->setObjectName(QStringLiteral("radio_button"));
    m_fixed->setChecked(true);
    m_custom = new QRadioButton(QObject::tr("Custom"), panel);
    m_custom->setObjectName(QStringLiteral("radio_button"));
    // SlotSizeClicked depends on these ids: 0 means a fixed paper, 1 a custom size.
    m_sizeGroup.addButton(m_fixed, 0);
    m_sizeGroup.addButton(m_custom, 1);
    grid->addWidget(m_fixed, 4, 0);
    grid->addWidget(m_custom, 4, 1);

    auto *paperLayout = new QHBoxLayout;
    paperLayout->setContentsMargins(20, 0, 0, 0);
    m_paper = new QComboBox(panel);
    m_paper->setObjectName(QStringLiteral("combo_box"));
    m_paper->setFixedHeight(24);
    m_paper->setItemDelegate(new QStyledItemDelegate(m_paper));
    // Rows follow the order of PaperSizes(), so a combo index is also an index into that list, and
    // it is this index that is stored.
    for (const CSettingManager::PaperSize &paper : CSettingManager::PaperSizes())
        m_paper->addItem(QObject::tr(paper.label));
    paperLayout->addWidget(m_paper);
    grid->addLayout(paperLayout, 5, 0);

    auto *customLayout = new QHBoxLayout;
    customLayout->setContentsMargins(20, 0, 0, 0);
    customLayout->setSpacing(4);
    customLayout->setAlignment(Qt::AlignVCenter);
    m_width = SideEdit(panel, this);
    m_keep = new QPushButton(panel);
    m_keep->setObjectName(QStringLiteral("button_keep"));
    m_keep->setFixedSize(24, 24);
    m_keep->setCheckable(true);
    // Without focus, the button is skipped by Tab, which goes from width straight to height, and a
    // click on it leaves the cursor in the edit.
    m_keep->setFocusPolicy(Qt::NoFocus);
    m_keep->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_height = SideEdit(panel, this);
    m_unit = Label(panel, QStringLiteral("mm"), "label_normal");
    m_unit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_unit->setFixedHeight(20);
    customLayout->addWidget(m_width);
    customLayout->addWidget(m_keep);
    customLayout->addWidget(m_height);
    customLayout->addWidget(m_unit);
    grid->addLayout(customLayout, 5, 1);

    grid->addItem(new QSpacerItem(20, 16), 6, 0, 1, 2);
    grid->addWidget(Label(panel, QObject::tr("Orientation"), "label_gray"), 7, 0, 1, 2);

    auto *back = new QWidget(panel);
    back->setObjectName(QStringLiteral("widget_back"));
    auto *backLayout = new QHBoxLayout(back);
    backLayout->setSpacing(4);
    backLayout->setContentsMargins(4, 4, 4, 4);
    m_portrait = new QPushButton(QObject::tr("Portrait"), back);
    m_portrait->setObjectName(QStringLiteral("button_portrait"));
    m_landscape = new QPushButton(QObject::tr("Landscape"), back);
    m_landscape->setObjectName(QStringLiteral("button_landscape"));
    for (QPushButton *button : {m_portrait, m_landscape}) {
        button->setCheckable(true);
        button->setFixedHeight(28);
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        backLayout->addWidget(button);
    }
    m_orientationGroup.addButton(m_portrait, 0);
    m_orientationGroup.addButton(m_landscape, 1);
    m_portrait->setChecked(true);
    grid->addWidget(back, 8, 0, 1, 2);

    // Matches the enabled state to m_fixed, which was checked above without any click to trigger
    // the slot.
    ShowSizeMode(true);
}

void BlankOption::InitConnect()
{
    // buttonClicked is emitted for user clicks but not for setChecked, so code that checks a radio
    // button must call ShowSizeMode itself, as SetOption does.
    connect(&m_sizeGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &BlankOption::SlotSizeClicked);
    connect(m_keep, &QPushButton::clicked, this, &BlankOption::SlotKeepClicked);
    connect(m_width, &QLineEdit::textChanged, this, &BlankOption::SlotSizeChanged);
    connect(m_height, &QLineEdit::textChanged, this, &BlankOption::SlotSizeChanged);
}

void BlankOption::ShowSizeMode(bool fixed)
{
    m_paper->setEnabled(fixed);
    for (QWidget *custom : {static_cast<QWidget *>(m_width), static_cast<QWidget *>(m_keep),
                            static_cast<QWidget *>(m_height), static_cast<QWidget *>(m_unit)})
        custom->setEnabled(!fixed);
}

void BlankOption::SlotSizeClicked(QAbstractButton *button)
{
    ShowSizeMode(m_sizeGroup.id(button) == 0);
}

// Records the proportion at the moment the lock is on; unlocking leaves m_ratio as it was, unused
// until the next lock.
void BlankOption::SlotKeepClicked()
{
    if (!m_keep->isChecked()) {
        m_keep->setToolTip(QObject::tr("Lock aspect ratio"));
        return;
    }
    const int width = m_width->text().toInt(nullptr, 10);
    const int height = m_height->text().toInt(nullptr, 10);
    // An empty or zero side keeps the earlier ratio, which avoids a division by zero and keeps
    // m_ratio positive for SlotSizeChanged. 210 by 297 gives about 0.707.
    if (width > 0 && height > 0)
        m_ratio = double(width) / height;
    m_keep->setToolTip(QObject::tr("Unlock aspect ration"));
}

// Serves both side edits and tells them apart by sender(), so it must be reached through their
// signals. With a ratio of 210/297, typing width 100 sets height 141, and typing height 100 sets
// width 70.
void BlankOption::SlotSizeChanged(const QString &text)
{
    if (!m_keep->isChecked())
        return;
    const bool widthSent = sender() == m_width;
    // Without the blockers, setText would start this slot again for the other edit and overwrite
    // what is being typed: width 100 gives height 141, which would turn the width into 99.
    const QSignalBlocker blockWidth(m_width);
    const QSignalBlocker blockHeight(m_height);
    const double value = text.toInt(nullptr, 10);
    if (widthSent)
        m_height->setText(LockedSide(value / m_ratio));
    else
        m_width->setText(LockedSide(value * m_ratio));
}

void BlankOption::SetOption(const QMap<QString, QVariant> &option)
{
    // Loading shows the stored numbers as they are; the lock must not rework them.
    const QSignalBlocker blockWidth(m_width);
    const QSignalBlocker blockHeight(m_height);

    m_fileName->setText(CSettingManager::ShownBlankName(option.value(kFileName).toString()));
    // A missing key reads as 0 and is shown so; GetOption raises it to kMinPages.
    m_pages->setText(QString::number(option.value(kPageCount).toInt()));

    // An index within the paper list means a fixed paper. Anything else, such as the -1 that
    // GetOption writes, means a custom size, while a missing key reads as 0 and selects the first
    // paper.
    const int fixed = option.value(kFixedSize).toInt();
    if (fixed >= 0 && fixed < CSettingManager::PaperSizes().size()) {
        m_fixed->setChecked(true);
        m_paper->setCurrentIndex(fixed);
        // The disabled side edits get A4 as a starting point in case the user switches to Custom.
        m_width->setText(QString::number(kA4Size.width()));
        m_height->setText(QString::number(kA4Size.height()));
        ShowSizeMode(true);
    } else {
        m_custom->setChecked(true);
        m_paper->setCurrentIndex(kA4);
        const QSize custom = option.value(kCustomSize).toSize();
        m_width->setText(QString::number(custom.width()));
        m_height->setText(QString::number(custom.height()));
        ShowSizeMode(false);
    }

    (option.value(kOrientation).toInt() != 0 ? m_landscape : m_portrait)->setChecked(true);

    // The blocked signals left m_ratio untouched, so a lock that is already on must take its
    // proportion from the sizes just loaded.
    if (m_keep->isChecked())
        SlotKeepClicked();
}

QMap<QString, QVariant> BlankOption::GetOption() const
{
    QMap<QString, QVariant> option;

    // A name loaded from the file bypassed the edit's checks: it becomes part of a path.
    QString name = m_fileName->text();
    // Order matters: characters are removed first, then the length is cut, then spaces are
    // trimmed, so a space exposed by the cut goes too. "a/b:c " becomes "abc", and a name with
    // nothing left becomes the translated "Untitled".
    name.remove(QRegularExpression(QStringLiteral("[%1]").arg(kForbidden)));
    name = name.left(kMaxNameLength).trimmed();
    option.insert(kFileName, name.isEmpty() ? QCoreApplication::translate("QObject", "Untitled") : name);

    const int pages = m_pages->text().toInt(nullptr, 10);
    // Empty text parses as 0 and is stored as 1; 250 is stored as 100.
    option.insert(kPageCount, std::clamp(pages, kMinPages, kMaxPages));

    if (m_fixed->isChecked()) {
        option.insert(kFixedSize, m_paper->currentIndex());
    } else {
        // No paper has the index -1, so SetOption takes its custom branch. The custom size key is
        // present only in this mode.
        option.insert(kFixedSize, -1);
        // 0 can mark a bad side because kMinSide is 1. One bad side replaces both with A4, so 6000
        // by 100 is stored as 210 by 297. The lock can also produce such values, since setText is
        // not held to the validator.
        const int width = InRange(m_width->text(), kMinSide, kMaxSide, 0);
        const int height = InRange(m_height->text(), kMinSide, kMaxSide, 0);
        option.insert(kCustomSize, width && height ? QSize(width, height) : kA4Size);
    }

    option.insert(kOrientation, m_portrait->isChecked() ? 0 : 1);
    // The static member lets this const method hand the lock state to the next page constructed.
    s_bKeep = m_keep->isChecked();
    return option;
}

bool BlankOption::eventFilter(QObject *watched, QEvent *event)
{
    // Swallows the wheel over the closed combo box, which would otherwise change the paper without
    // a click.
    if (watched == m_paper && event->type() == QEvent::Wheel)
        return true;
    return QWidget::eventFilter(watched, event);
}
