/*
 * Shows one source file as a row of a tool's list and turns that row into a command for its plugin
 * job. SetItemData fills the row, StartProcess has PlanJob build the command and output path and
 * hands both to m_job, and the job's report leaves the row as SignalProcessFinished. The row does
 * not mark itself as done or failed: its owner answers the report with setCurrentState. The
 * current state is simply the page index of m_stateStack, and the locks, buttons and size text
 * follow from it.
 */
#include "CommonPDFItem.h"

#include "CElidedLabel.h"
#include "CFileUtils.h"
#include "PluginCommand.h"
#include "PluginJob.h"
#include "TRApplication.h"
#include "WaitingSpinnerWidget.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>

namespace {

// PlanJob fills this, and StartProcess uses it only when PlanJob returns true: after a false the
// command may already hold arguments while the output is empty.
struct JobPlan
{
    PluginCommand command;
    QString output;
    PluginJob::OutputKind kind = PluginJob::kOutputFile;
};

bool SuffixIn(const QString &suffix, const QStringList &list)
{
    return list.contains(suffix, Qt::CaseInsensitive);
}

// Looks through the Word, Excel and PowerPoint suffix lists in that order. An empty result means
// that none of them has the suffix, and PlanJob then refuses the job.
QString OfficeConverter(const QString &suffix)
{
    if (SuffixIn(suffix, BasePDFItem::GetSupportWord(false)))
        return QStringLiteral("word2pdf");
    if (SuffixIn(suffix, BasePDFItem::GetSupportExcel(false)))
        return QStringLiteral("excel2pdf");
    if (SuffixIn(suffix, BasePDFItem::GetSupportPPT(false)))
        return QStringLiteral("ppt2pdf");
    return QString();
}

// The command and output of a row's job; false when the tool has no job of its own here or
// a value would not fit its option text.
bool PlanJob(BasePDFTool::ToolID tool, const QVariantMap &options, const QString &source, const QString &pageRange,
             const QString &password, JobPlan &plan)
{
    const QFileInfo info(source);
    const QString format = options.value(QStringLiteral("format")).toString();
    const QString level = options.value(QStringLiteral("level")).toString();
    const int method = options.value(QStringLiteral("method")).toInt();
    const int dpi = options.value(QStringLiteral("dpi")).toInt();
    // An empty outputPath stands for the folder of the source, and an empty fileName for the
    // source's name without its last suffix: /docs/report.v2.pdf gives the stem /docs/report.v2,
    // and as docx the wanted output /docs/report.v2.docx.
    QString folder = options.value(QStringLiteral("outputPath")).toString();
    if (folder.isEmpty())
        folder = info.path();
    QString base = options.value(QStringLiteral("fileName")).toString();
    if (base.isEmpty())
        base = info.completeBaseName();
    const QString stem = folder + QLatin1Char('/') + base;

    // These values go into an option text of the form key=value;key=value, so they are checked
    // before any is used. Tools without a format or level send empty strings through the same
    // check, so IsOptionWord has to accept an empty string for them to run.
    if (!PluginCommand::IsOptionWord(format) || !PluginCommand::IsOptionWord(level) ||
        !PluginCommand::IsPageRange(pageRange))
        return false;

    PluginCommand &c = plan.command;
    QString output;
    switch (tool) {
    case BasePDFTool::kTool_PDF2Word:
        c.AddInput(source);
        // One arg() call with several values fills all markers in a single pass, so a percent sign
        // and digit inside a password are left alone. Chained arg() calls would replace them.
        c.AddArguments({QStringLiteral("-convert"), QStringLiteral("pdf2word"), QStringLiteral("-options"),
                        QStringLiteral("format=%1;pages=%2;psw=%3").arg(format, pageRange, c.PasswordField(password))});
        output = PluginCommand::UniqueFilePath(stem + QLatin1Char('.') + format);
        break;
    case BasePDFTool::kTool_PDF2Excel:
        c.AddInput(source);
        // Values given to one arg() call go to the markers in rising order of their numbers, so
        // with %1 and %3 the first value is the page range and the second the password field.
        c.AddArguments({QStringLiteral("-convert"), QStringLiteral("pdf2office"), QStringLiteral("-options"),
                        QStringLiteral("format=excel;pages=%1;psw=%3").arg(pageRange, c.PasswordField(password))});
        output = PluginCommand::UniqueFilePath(stem + QStringLiteral(".xlsx"));
        break;
    case BasePDFTool::kTool_PDF2PPT:
        c.AddInput(source);
        c.AddArguments({QStringLiteral("-convert"), QStringLiteral("pdf2ppt"), QStringLiteral("-options"),
                        QStringLiteral("format=pptx;pages=%1;psw=%3").arg(pageRange, c.PasswordField(password))});
        output = PluginCommand::UniqueFilePath(stem + QStringLiteral(".pptx"));
        break;
    case BasePDFTool::kTool_PDF2Image:
        c.AddInput(source);
        c.AddArguments({QStringLiteral("-convert"), QStringLiteral("pdf2image"), QStringLiteral("-options"),
                        QStringLiteral("format=%1;pages=%2;method=%3;dpi=%4;psw=%5")
                            .arg(format, pageRange, QString::number(method), QString::number(dpi),
                                 c.PasswordField(password))});
        if (method == 0) {
            output = PluginCommand::UniqueFilePath(stem + QLatin1Char('.') + format);
        } else {
            // A folder of page images, never one that is there already (nor "." or "..").
            output = PluginCommand::UniqueFolderPath(stem);
            plan.kind = PluginJob::kOutputFolder;
        }
        break;
    case BasePDFTool::kTool_Office2PDF: {
        const QString converter = OfficeConverter(info.suffix());
        if (converter.isEmpty())
            return false;
        c.AddInput(source);
        c.AddArguments({QStringLiteral("-convert"), converter});
        output = PluginCommand::UniqueFilePath(stem + QStringLiteral(".pdf"));
        break;
    }
    case BasePDFTool::kTool_CompressPDF:
        c.AddInput(source);
        c.AddArguments({QStringLiteral("-operate"), QStringLiteral("compress"), QStringLiteral("-options"),
                        QStringLiteral("level=%1;psw=%2").arg(level, c.PasswordField(password))});
        // The added ending keeps the wanted name apart from the source when both are in one
        // folder: a.pdf becomes a_Compressed.pdf, or takes the other ending.
        output = PluginCommand::UniqueFilePath(
            stem + (TRApplication::IsPellamProduct() ? QStringLiteral("_已压缩.pdf") : QStringLiteral("_Compressed.pdf")));
        break;
    case BasePDFTool::kTool_Home:
    case BasePDFTool::kTool_Image2PDF:
    case BasePDFTool::kTool_MergePDF:
    case BasePDFTool::kTool_SplitPDF:
        return false;
    }
    plan.output = output;
    return !output.isEmpty();
}

void SetUpSmallButton(QPushButton *button, const char *name)
{
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // Hidden explicitly, so that showing the row does not bring the button up; it needs its own
    // show() in setCurrentState or enterEvent.
    button->hide();
}

} // namespace

// The job is a child of the row and goes with it. InitView has to run first, since InitConnect and
// UpdateText use the widgets it creates.
CommonPDFItem::CommonPDFItem(BasePDFTool::ToolID toolId, QWidget *parent)
    : BasePDFItem(parent), m_toolId(toolId), m_job(new PluginJob(this))
{
    connect(m_job, &PluginJob::SignalFinished, this, [this](bool success, bool abort) {
        // Stored before the signal goes out, so that a slot handling the report already finds the
        // reason. A success clears the reason of an earlier run.
        m_failureReason = success ? QString() : m_job->FailureReason();
        emit SignalProcessFinished(success, abort);
    });
    InitView(this);
    InitConnect();
    UpdateText();
}

CommonPDFItem::CommonPDFItem(QWidget *parent) : CommonPDFItem(BasePDFTool::kTool_PDF2Word, parent) {}

CommonPDFItem::~CommonPDFItem() = default;

void CommonPDFItem::InitView(QWidget *parent)
{
    auto *layout = new QHBoxLayout(parent);
    layout->setSpacing(1);
    layout->setContentsMargins(12, 0, 0, 0);

    m_checkBox = new QCheckBox(parent);
    m_checkBox->setObjectName(QStringLiteral("chk_box"));
    m_checkBox->setFocusPolicy(Qt::NoFocus);
    m_checkBox->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_checkBox->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_checkBox->setChecked(true);

    m_nameLabel = new CElidedLabel(parent);
    m_nameLabel->setObjectName(QStringLiteral("label_normal"));
    m_nameLabel->setMinimumWidth(130);

    m_sizeLabel = new QLabel(parent);
    m_sizeLabel->setObjectName(QStringLiteral("label_normal"));
    m_sizeLabel->setFixedWidth(158);
    m_sizeLabel->setAlignment(Qt::AlignCenter);

    m_pageRangeEdit = new QLineEdit(parent);
    m_pageRangeEdit->setObjectName(QStringLiteral("line_edit"));
    m_pageRangeEdit->setFixedSize(68, 24);
    m_pageRangeEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Limits the characters only: 5- or ,, can still be typed, and PlanJob has the finished text
    // judged by IsPageRange when the job starts.
    m_pageRangeEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9,-]*$")), m_pageRangeEdit));

    m_pageCountLabel = new QLabel(parent);
    m_pageCountLabel->setObjectName(QStringLiteral("label_normal"));
    m_pageCountLabel->setFixedSize(68, 24);

    auto *rangeLayout = new QHBoxLayout;
    rangeLayout->setSpacing(4);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    rangeLayout->addWidget(m_pageRangeEdit);
    rangeLayout->addWidget(m_pageCountLabel);

    m_stateStack = new QStackedWidget(parent);
    m_stateStack->setFixedWidth(kStatusWidth);
    // Pages are addressed by the number of an ItemState, so they must be added in the order of
    // that enum; an extra page in between would shift every state after it.
    m_stateStack->addWidget(new QLabel(m_stateStack));
    m_stateStack->addWidget(new QLabel(m_stateStack));
    m_spinner = new WaitingSpinnerWidget(m_stateStack, true, true);
    m_spinner->setRoundness(70);
    m_spinner->setMinimumTrailOpacity(15);
    m_spinner->setTrailFadePercentage(70);
    m_spinner->setNumberOfLines(8);
    m_spinner->setLineLength(5);
    m_spinner->setLineWidth(2);
    m_spinner->setInnerRadius(3);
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
    auto *buttonLayout = new QHBoxLayout(buttonBox);
    buttonLayout->setSpacing(8);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setAlignment(Qt::AlignCenter);
    m_fileButton = new QPushButton(buttonBox);
    SetUpSmallButton(m_fileButton, "button_file");
    m_folderButton = new QPushButton(buttonBox);
    SetUpSmallButton(m_folderButton, "button_folder");
    m_deleteButton = new QPushButton(buttonBox);
    SetUpSmallButton(m_deleteButton, "button_delete");
    buttonLayout->addWidget(m_fileButton);
    buttonLayout->addWidget(m_folderButton);
    buttonLayout->addWidget(m_deleteButton);

    layout->addWidget(m_checkBox);
    layout->addWidget(m_nameLabel, 1);
    layout->addSpacing(8);
    layout->addWidget(m_sizeLabel);
    layout->addLayout(rangeLayout);
    layout->addWidget(m_stateStack);
    layout->addWidget(buttonBox);

    const bool showSize = m_toolId == BasePDFTool::kTool_CompressPDF;
    const bool showRange = m_toolId == BasePDFTool::kTool_Home || m_toolId == BasePDFTool::kTool_PDF2Word ||
                           m_toolId == BasePDFTool::kTool_PDF2Excel || m_toolId == BasePDFTool::kTool_PDF2PPT ||
                           m_toolId == BasePDFTool::kTool_PDF2Image || m_toolId == BasePDFTool::kTool_Image2PDF;
    m_sizeLabel->setVisible(showSize);
    m_pageRangeEdit->setVisible(showRange);
    m_pageCountLabel->setVisible(showRange);
}

void CommonPDFItem::InitConnect()
{
    connect(m_checkBox, &QCheckBox::clicked, this, &BasePDFItem::SignalClickedCheckBox);
    connect(m_fileButton, &QPushButton::clicked, this, &BasePDFItem::SignalClickedOpenFile);
    connect(m_folderButton, &QPushButton::clicked, this, &BasePDFItem::SignalClickedOpenFolder);
    connect(m_deleteButton, &QPushButton::clicked, this, &BasePDFItem::SignalClickedDelete);
}

void CommonPDFItem::UpdateText()
{
    ShowStatusText(currentState(), m_failedLabel, m_successLabel);
}

void CommonPDFItem::UpdateStyle() {}

// All checks come before the first assignment. The range is preset to the whole document: 12 pages
// give 1-12 with / 12 beside it.
bool CommonPDFItem::SetItemData(const QString &filePath, const QString &password, int pageCount)
{
    if (filePath.isEmpty())
        return false;
    const QFileInfo info(filePath);
    if (!info.isFile())
        return false;
    if (m_toolId == BasePDFTool::kTool_Office2PDF && !SuffixIn(info.suffix(), GetSupportOffice(false)))
        return false;
    m_password = password;
    // Has to precede the labels below, which read m_fileName and m_fileSize.
    SetFileData(filePath);
    m_pageCount = pageCount;

    m_nameLabel->setText(m_fileName);
    m_nameLabel->setToolTip(m_fileName);
    m_sizeLabel->setText(TRBase::CFileUtils::FormatFileSize(m_fileSize));
    m_pageCountLabel->setText(QStringLiteral(" / ") + QString::number(pageCount));
    m_pageRangeEdit->setText(QStringLiteral("1-") + QString::number(pageCount));
    return true;
}

BasePDFItem::ItemState CommonPDFItem::currentState() const
{
    return ItemState(m_stateStack->currentIndex());
}

// While the row waits or runs, its check box and page range are locked, so the range read when its
// turn comes is the one shown at Start.
void CommonPDFItem::setCurrentState(ItemState state)
{
    ShowStatusText(state, m_failedLabel, m_successLabel);
    m_stateStack->setCurrentIndex(int(state));
    const bool busy = state == kState_Waiting || state == kState_Processing;
    m_checkBox->setEnabled(!busy);
    m_pageRangeEdit->setEnabled(!busy);
    if (state == kState_Processing)
        m_spinner->start();
    else
        m_spinner->stop();
    switch (state) {
    case kState_Unknown:
        break;
    case kState_Waiting:
    case kState_Processing:
        m_fileButton->hide();
        m_folderButton->hide();
        m_deleteButton->hide();
        break;
    case kState_Faild:
        m_fileButton->hide();
        m_folderButton->hide();
        m_deleteButton->hide();
        DeleteErrorFile();
        break;
    case kState_Success:
        m_fileButton->show();
        m_folderButton->show();
        m_deleteButton->show();
        // Clicks the box instead of setting it: a checked row becomes unchecked and is left out of
        // the next Start, and the click's signal lets the owner refresh its select-all box. A
        // disabled box ignores animateClick, so the box has to be enabled first, as happens above.
        m_checkBox->animateClick(100);
        break;
    }
    // Comes after setCurrentIndex, because ShowSizes asks currentState().
    if (m_toolId == BasePDFTool::kTool_CompressPDF)
        ShowSizes();
}

// Shows the source size alone until the row succeeds, then the source and output sizes parted by a
// bar. If the output file cannot be found, the label keeps its text.
void CommonPDFItem::ShowSizes()
{
    const QString before = TRBase::CFileUtils::FormatFileSize(m_fileSize);
    if (currentState() != kState_Success) {
        m_sizeLabel->setText(before);
        return;
    }
    const QFileInfo output(m_outputPath);
    if (!m_outputPath.isEmpty() && output.isFile())
        m_sizeLabel->setText(before + QStringLiteral(" | ") + TRBase::CFileUtils::FormatFileSize(output.size()));
}

bool CommonPDFItem::isItemChecked() const
{
    return m_checkBox->isChecked();
}

void CommonPDFItem::setItemChecked(bool checked)
{
    m_checkBox->setChecked(checked);
}

// Returns true even when no command could be planned, since the outcome is still reported
// afterwards. With false, the owner would move on to the next row at once and then get a report
// for this one as well.
bool CommonPDFItem::StartProcess(const QVariantMap &options)
{
    setCurrentState(kState_Processing);
    JobPlan plan;
    if (!PlanJob(m_toolId, options, m_sourcePath, m_pageRangeEdit->text(), m_password, plan)) {
        // Nothing the plugin could be asked: a failure, reported like any other.
        m_job->ClearStopped();
        m_job->ReportLater(false, 0, QObject::tr("The page range or an option is not valid."));
        // This run has no output, so a path from an earlier one must not stay behind.
        m_outputPath.clear();
        return true;
    }
    m_job->Start(plan.command, plan.output, plan.kind);
    m_outputPath = plan.output;
    return true;
}

// Only asks the job to stop. The row keeps its state until the job reports and the owner sets a
// new one.
bool CommonPDFItem::AbortProcess()
{
    m_job->Stop();
    return true;
}

// Forgets the path as it reads it, so a second change to the failed state finds nothing to delete.
// A stopped batch also marks rows as failed without starting them, and a file from an earlier run
// must not go then.
void CommonPDFItem::DeleteErrorFile()
{
    const QString failed = m_job->FailedOutput();
    m_job->ForgetFailedOutput();
    if (failed.isEmpty())
        return;
    // A folder of page images is kept.
    if (QFileInfo(failed).isFile())
        QFile::remove(failed);
}

void CommonPDFItem::SlotToolProcessOutput()
{
    m_job->HandleOutput();
}

void CommonPDFItem::SlotToolProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    m_job->HandleFinished(exitCode, exitStatus);
}

void CommonPDFItem::SlotToolProcessErrorOccurred(QProcess::ProcessError error)
{
    m_job->HandleError(error);
}

// An enabled check box stands for a row that is neither waiting nor running, so this button does
// not appear on a row whose job is still to come or under way.
void CommonPDFItem::enterEvent(QEvent *e)
{
    if (m_checkBox->isEnabled())
        m_deleteButton->show();
    BasePDFItem::enterEvent(e);
}

void CommonPDFItem::leaveEvent(QEvent *e)
{
    if (currentState() != kState_Success)
        m_deleteButton->hide();
    BasePDFItem::leaveEvent(e);
}

void CommonPDFItem::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        UpdateText();
    else if (e->type() == QEvent::StyleChange)
        UpdateStyle();
    BasePDFItem::changeEvent(e);
}
