/*
 * Builds one row for a PDF to be split, lets the user choose how, and runs the split through a
 * plugin job. The constructor makes the widgets, connects them and sets the texts; SetItemData
 * must then succeed before StartProcess has a file and page count to work with. StartProcess hands
 * each outcome, failed checks included, to m_job, whose finish signal is passed on as
 * SignalProcessFinished. The state is not stored in a field: it is the current page of
 * m_stateStack. setCurrentState changes that page and locks or unlocks the inputs with it.
 */
#include "SplitPDFItem.h"

#include "CElidedLabel.h"
#include "CWidgetUtils.h"
#include "PluginCommand.h"
#include "PluginJob.h"
#include "WaitingSpinnerWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>

namespace {

// Translates in the "QObject" context, the same one the QT_TRANSLATE_NOOP entries below are
// collected under; with another context the lookup would miss them.
QString Tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Kept in the order of SplitMethod, because the combo box index is compared with those values and
// sent to the plugin. Reordering the texts alone would make a choice run a different method.
const char *const kMethodTexts[] = {
    QT_TRANSLATE_NOOP("QObject", "Split by Pages Per File"),
    QT_TRANSLATE_NOOP("QObject", "Split by Number of Files"),
    QT_TRANSLATE_NOOP("QObject", "Custom"),
};

// The range 1 to 100 holds only until SetItemData sets one that fits the page count.
QSpinBox *MakeSpin(QWidget *parent, int value)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QStringLiteral("spin_box"));
    spin->setRange(1, 100);
    spin->setSingleStep(1);
    spin->setValue(value);
    spin->setMinimumSize(64, 24);
    return spin;
}

// The button starts hidden; setCurrentState and the enter and leave events decide when it shows.
QPushButton *MakeButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    return button;
}

} // namespace

SplitPDFItem::SplitPDFItem(QWidget *parent) : BasePDFItem(parent), m_job(new PluginJob(this))
{
    // The reason is stored before the signal goes out, so a receiver can already read the one for
    // this run. Success clears what an earlier failure left.
    connect(m_job, &PluginJob::SignalFinished, this, [this](bool success, bool abort) {
        m_failureReason = success ? QString() : m_job->FailureReason();
        emit SignalProcessFinished(success, abort);
    });
    // The widgets must exist before InitConnect and UpdateText, which use them unchecked.
    // Connecting after InitView also means that the combo box set up there does not trigger
    // SlotMethodchanged.
    InitView(this);
    InitConnect();
    UpdateText();
}

SplitPDFItem::~SplitPDFItem() = default;

void SplitPDFItem::InitView(QWidget *parent)
{
    auto *grid = new QGridLayout(parent);
    grid->setSpacing(1);
    grid->setContentsMargins(12, 8, 0, 8);

    m_checkBox = new QCheckBox(parent);
    m_checkBox->setObjectName(QStringLiteral("chk_box"));
    m_checkBox->setFocusPolicy(Qt::NoFocus);
    m_checkBox->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_checkBox->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_checkBox->setChecked(true);

    m_nameLabel = new CElidedLabel(parent);
    m_nameLabel->setObjectName(QStringLiteral("label_normal"));

    m_pageCountLabel = new QLabel(parent);
    m_pageCountLabel->setObjectName(QStringLiteral("label_gray"));

    m_methodCombo = new QComboBox(parent);
    m_methodCombo->setObjectName(QStringLiteral("combo_box"));
    m_methodCombo->setFixedHeight(24);
    m_methodCombo->setMinimumWidth(200);
    // With a QStyledItemDelegate the entries of the popup follow style sheet rules, which the
    // default combo box delegate may not do.
    m_methodCombo->setItemDelegate(new QStyledItemDelegate(m_methodCombo));
    m_methodCombo->view()->setMinimumWidth(240);
    for (const char *text : kMethodTexts)
        m_methodCombo->addItem(Tr(text));
    // No slot is connected yet, so the inputs are matched to this choice by hand below: the file
    // count stays visible, the other two are hidden.
    m_methodCombo->setCurrentIndex(kSplit_FileCount);

    m_pagesPerFileSpin = MakeSpin(parent, 1);
    m_pagesPerFileSpin->hide();
    m_fileCountSpin = MakeSpin(parent, 2);

    m_customRangeEdit = new QLineEdit(parent);
    m_customRangeEdit->setObjectName(QStringLiteral("line_edit"));
    m_customRangeEdit->setFixedHeight(24);
    m_customRangeEdit->setMinimumWidth(140);
    m_customRangeEdit->setFocusPolicy(Qt::ClickFocus);
    m_customRangeEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_customRangeEdit->setPlaceholderText(QStringLiteral("eg. 1-2,3-6,21-110"));
    // Filters characters, not form: "1-2,3-6" can be typed, but so can "3-" or ",,". StartProcess
    // checks the form with IsPageRange.
    m_customRangeEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9,-]*$")), m_customRangeEdit));
    m_customRangeEdit->hide();

    m_unitLabel = new QLabel(Tr("files"), parent);
    m_unitLabel->setObjectName(QStringLiteral("label_gray"));

    auto *options = new QHBoxLayout;
    options->setSpacing(6);
    options->setContentsMargins(0, 0, 0, 0);
    options->addWidget(m_pageCountLabel);
    options->addWidget(m_methodCombo);
    options->addWidget(m_pagesPerFileSpin);
    options->addWidget(m_fileCountSpin);
    options->addWidget(m_customRangeEdit);
    // The unit label takes the spare width, which keeps the inputs together at the left.
    options->addWidget(m_unitLabel, 1);

    // The page index is cast to and from ItemState, so the pages must be added in the order of
    // that enum: two blank labels, the spinner at 2, the failure text at 3 and the success text at
    // 4. A page inserted between them would shift the states after it.
    m_stateStack = new QStackedWidget(parent);
    m_stateStack->setFixedSize(kStatusWidth, 36);
    m_stateStack->addWidget(new QLabel(m_stateStack));
    m_stateStack->addWidget(new QLabel(m_stateStack));
    m_spinner = new WaitingSpinnerWidget(m_stateStack, true, true);
    m_spinner->setRoundness(70);
    m_spinner->setMinimumTrailOpacity(15);
    m_spinner->setTrailFadePercentage(70);
    m_spinner->setNumberOfLines(8);
    m_spinner->setLineLength(6);
    m_spinner->setLineWidth(3);
    m_spinner->setInnerRadius(4);
    m_spinner->setRevolutionsPerSecond(1);
    m_spinner->setColor(QColor(QStringLiteral("#999999")));
    m_stateStack->addWidget(m_spinner);
    m_failedLabel = new QLabel(m_stateStack);
    m_failedLabel->setWordWrap(true);
    m_failedLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_failedLabel->setObjectName(QStringLiteral("label_failed"));
    m_stateStack->addWidget(m_failedLabel);
    m_successLabel = new QLabel(m_stateStack);
    m_successLabel->setObjectName(QStringLiteral("label_success"));
    m_successLabel->setAlignment(Qt::AlignCenter);
    m_stateStack->addWidget(m_successLabel);

    auto *buttonBox = new QWidget(parent);
    buttonBox->setFixedWidth(88);
    auto *buttons = new QHBoxLayout(buttonBox);
    buttons->setSpacing(8);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setAlignment(Qt::AlignCenter);
    m_folderButton = MakeButton(buttonBox, "button_folder");
    m_deleteButton = MakeButton(buttonBox, "button_delete");
    buttons->addWidget(m_folderButton);
    buttons->addWidget(m_deleteButton);

    // The check box and name are in the upper row, the options below the name. The state and the
    // buttons span both rows.
    grid->addWidget(m_checkBox, 0, 0);
    grid->addWidget(m_nameLabel, 0, 1);
    grid->addLayout(options, 1, 1);
    grid->addWidget(m_stateStack, 0, 2, 2, 1);
    grid->addWidget(buttonBox, 0, 3, 2, 1);
}

void SplitPDFItem::InitConnect()
{
    connect(m_checkBox, &QCheckBox::clicked, this, &BasePDFItem::SignalClickedCheckBox);
    connect(m_folderButton, &QPushButton::clicked, this, &BasePDFItem::SignalClickedOpenFolder);
    connect(m_deleteButton, &QPushButton::clicked, this, &BasePDFItem::SignalClickedDelete);
    connect(m_methodCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SplitPDFItem::SlotMethodchanged);
}

void SplitPDFItem::UpdateText()
{
    // Changing the texts in place keeps the chosen index. Clearing and refilling the box would
    // lose the choice and fire SlotMethodchanged.
    for (int i = 0; i < m_methodCombo->count(); ++i)
        m_methodCombo->setItemText(i, Tr(kMethodTexts[i]));
    UpdateUnitText();
    m_pageCountLabel->setText(Tr("%1 pages").arg(m_pageCount));
    // The status text is set again for the current state, so that it follows a language change as
    // well.
    if (m_failedLabel)
        ShowStatusText(currentState(), m_failedLabel, m_successLabel);
}

void SplitPDFItem::UpdateStyle() {}

void SplitPDFItem::UpdateUnitText()
{
    switch (m_methodCombo->currentIndex()) {
    case kSplit_PagesPerFile:
        m_unitLabel->setText(Tr("pages per file"));
        break;
    case kSplit_FileCount:
        m_unitLabel->setText(Tr("files"));
        break;
    default:
        m_unitLabel->clear();
        break;
    }
}

// Bad input is refused before anything is changed, so the row keeps its earlier file and settings.
// On success the split values go back to their defaults, but the chosen method stays.
bool SplitPDFItem::SetItemData(const QString &filePath, const QString &password, int pageCount)
{
    if (filePath.isEmpty() || pageCount < 1 || !QFileInfo(filePath).isFile())
        return false;
    m_password = password;
    SetFileData(filePath);
    m_pageCount = pageCount;
    m_nameLabel->setText(m_fileName);
    m_nameLabel->setToolTip(m_fileName);
    m_pageCountLabel->setText(Tr("%1 pages").arg(pageCount));
    // A single page leaves no choice, so both boxes are fixed at 1.
    if (pageCount == 1) {
        m_pagesPerFileSpin->setRange(1, 1);
        m_fileCountSpin->setRange(1, 1);
        m_pagesPerFileSpin->setValue(1);
        m_fileCountSpin->setValue(1);
    } else {
        // The ranges rule out a split into one part: 10 pages allow 1 to 9 pages per file or 2 to
        // 10 files. Each range is set before its value, since a spin box clamps to the range it
        // has: after a one-page file, setting 2 first would give 1.
        m_pagesPerFileSpin->setRange(1, pageCount - 1);
        m_pagesPerFileSpin->setValue(1);
        m_fileCountSpin->setRange(2, pageCount);
        m_fileCountSpin->setValue(2);
    }
    m_customRangeEdit->clear();
    return true;
}

// Shows the one input that belongs to the chosen method. The error mark is removed first, as it
// was about a value given before the change.
void SplitPDFItem::SlotMethodchanged()
{
    CWidgetUtils::RefreshStyle(m_customRangeEdit, "error", false);
    const int method = m_methodCombo->currentIndex();
    m_pagesPerFileSpin->setVisible(method == kSplit_PagesPerFile);
    m_fileCountSpin->setVisible(method == kSplit_FileCount);
    m_customRangeEdit->setVisible(method != kSplit_PagesPerFile && method != kSplit_FileCount);
    UpdateUnitText();
}

BasePDFItem::ItemState SplitPDFItem::currentState() const
{
    return ItemState(m_stateStack->currentIndex());
}

// Brings the whole row in line with a state. The class does not call this when a job ends, so the
// receiver of SignalProcessFinished has to move the row out of kState_Processing.
void SplitPDFItem::setCurrentState(ItemState state)
{
    ShowStatusText(state, m_failedLabel, m_successLabel);
    m_stateStack->setCurrentIndex(int(state));
    // A waiting row is locked too, so its options cannot change between being queued and being
    // started.
    const bool busy = state == kState_Waiting || state == kState_Processing;
    for (QWidget *w : std::initializer_list<QWidget *>{m_checkBox, m_methodCombo, m_pagesPerFileSpin, m_fileCountSpin,
                                                        m_customRangeEdit, m_unitLabel})
        w->setEnabled(!busy);
    if (state == kState_Processing)
        m_spinner->start();
    else
        m_spinner->stop();
    if (state == kState_Success) {
        m_deleteButton->show();
        m_folderButton->show();
        // A simulated click, unlike setChecked, emits clicked and so also SignalClickedCheckBox.
        // It toggles: a checked row is unchecked about 100 ms later. The box had to be enabled
        // above, because animateClick does nothing on a disabled button.
        m_checkBox->animateClick(100);
    } else {
        m_deleteButton->hide();
        m_folderButton->hide();
    }
}

bool SplitPDFItem::isItemChecked() const
{
    return m_checkBox->isChecked();
}

void SplitPDFItem::setItemChecked(bool checked)
{
    m_checkBox->setChecked(checked);
}

// The spin boxes have no prefix or suffix, so their text is the bare number and can go into the
// plugin options like a typed range.
QString SplitPDFItem::MethodValue() const
{
    switch (m_methodCombo->currentIndex()) {
    case kSplit_PagesPerFile:
        return m_pagesPerFileSpin->text();
    case kSplit_FileCount:
        return m_fileCountSpin->text();
    default:
        return m_customRangeEdit->text();
    }
}

// Returns true on every path, so the return value does not tell whether the split worked. The
// checks run from cheap to costly, and no process is started until all have passed.
bool SplitPDFItem::StartProcess(const QVariantMap &options)
{
    // A stop of an earlier batch must not end this one.
    m_job->ClearStopped();
    const int method = m_methodCombo->currentIndex();
    const QString value = MethodValue();
    // Tested before the page count, so a one-page file set to Custom with an empty range fails
    // instead of succeeding.
    if (value.isEmpty()) {
        m_job->ReportLater(false, kNoProcessReportDelayMs, QObject::tr("The split pages are not given."));
        CWidgetUtils::RefreshStyle(m_customRangeEdit, "error", true);
        return true;
    }
    CWidgetUtils::RefreshStyle(m_customRangeEdit, "error", false);
    if (m_pageCount <= 1) {
        // One page is its own split.
        m_outputPath = m_sourcePath;
        m_job->ReportLater(true, kNoProcessReportDelayMs);
        return true;
    }

    setCurrentState(kState_Processing);
    const QFileInfo info(m_sourcePath);
    QString folder = options.value(QStringLiteral("outputPath")).toString();
    if (folder.isEmpty())
        folder = info.path();
    // Always a new folder: earlier parts are not mixed with these.
    const QString output =
        PluginCommand::UniqueFolderPath(folder + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_Splitted"));
    if (output.isEmpty() || !PluginCommand::IsPageRange(value)) {
        m_outputPath.clear();
        m_job->ReportLater(false, 0, QObject::tr("The split pages are not valid."));
        return true;
    }
    PluginCommand command;
    command.AddInput(m_sourcePath);
    // Method 0 with 5 pages gives "method=0;pages=5;psw=" and then the password field. The three
    // values go into one arg call, which replaces them in a single pass; with chained calls a "%3"
    // inside a value would be replaced too.
    command.AddArguments({QStringLiteral("-operate"), QStringLiteral("split"), QStringLiteral("-options"),
                          QStringLiteral("method=%1;pages=%2;psw=%3")
                              .arg(QString::number(method), value, command.PasswordField(m_password))});
    m_job->Start(command, output, PluginJob::kOutputFolder);
    m_outputPath = output;
    return true;
}

// The job keeps its stopped mark until the next StartProcess clears it.
bool SplitPDFItem::AbortProcess()
{
    m_job->Stop();
    return true;
}

// This slot and the two after it add no logic of their own: output, exit and errors are all judged
// by m_job.
void SplitPDFItem::SlotToolProcessOutput()
{
    m_job->HandleOutput();
}

void SplitPDFItem::SlotToolProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    m_job->HandleFinished(exitCode, exitStatus);
}

void SplitPDFItem::SlotToolProcessErrorOccurred(QProcess::ProcessError error)
{
    m_job->HandleError(error);
}

// An enabled check box means the row is neither waiting nor processing, so a busy row offers no
// delete button under the mouse.
void SplitPDFItem::enterEvent(QEvent *e)
{
    if (m_checkBox->isEnabled())
        m_deleteButton->show();
    BasePDFItem::enterEvent(e);
}

// A finished row keeps the delete button that setCurrentState showed; in other states it goes away
// with the mouse.
void SplitPDFItem::leaveEvent(QEvent *e)
{
    if (currentState() != kState_Success)
        m_deleteButton->hide();
    BasePDFItem::leaveEvent(e);
}

void SplitPDFItem::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        UpdateText();
    else if (e->type() == QEvent::StyleChange)
        UpdateStyle();
    BasePDFItem::changeEvent(e);
}
