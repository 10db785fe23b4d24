/*
 * Holds what the file rows share: the lists of supported suffixes, the data read from a file and
 * the texts of the status column. The suffix getters all pass a list built once through one helper
 * that adds the wildcard on request. A row's failure reason is kept between calls, and
 * ShowStatusText clears it when a new run begins and displays it when the run fails.
 */
#include "BasePDFItem.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace {

// Returns the list as it is, or with each entry turned into a wildcard: "doc" becomes "*.doc".
QStringList Suffixes(const QStringList &bare, bool pattern)
{
    if (!pattern)
        return bare;
    QStringList patterns;
    patterns.reserve(bare.size());
    for (const QString &suffix : bare)
        patterns << QStringLiteral("*.%1").arg(suffix);
    return patterns;
}

const QStringList &WordSuffixes()
{
    static const QStringList list{"doc", "docx", "rtf", "docm", "dotx", "dotm", "dot", "odt"};
    return list;
}

const QStringList &ExcelSuffixes()
{
    static const QStringList list{"xls", "xlsx", "csv", "xlsm", "xlsb", "xlam", "xltx", "xltm", "xlt", "ods"};
    return list;
}

const QStringList &PPTSuffixes()
{
    static const QStringList list{"ppt", "pptx", "pptm", "ppsx", "pps", "ppsm", "potx", "pot", "potm", "odp"};
    return list;
}

const QStringList &ImageSuffixes()
{
    static const QStringList list{"heic", "heif", "bmp", "jpg", "jp2", "jpeg", "jpc",
                                  "png",  "tif",  "tiff", "ico", "gif", "dib", "jfif"};
    return list;
}

} // namespace

BasePDFItem::BasePDFItem(QWidget *parent) : QWidget(parent) {}

BasePDFItem::~BasePDFItem() = default;

QStringList BasePDFItem::GetSupportWord(bool pattern)
{
    return Suffixes(WordSuffixes(), pattern);
}

QStringList BasePDFItem::GetSupportExcel(bool pattern)
{
    return Suffixes(ExcelSuffixes(), pattern);
}

QStringList BasePDFItem::GetSupportPPT(bool pattern)
{
    return Suffixes(PPTSuffixes(), pattern);
}

QStringList BasePDFItem::GetSupportImage(bool pattern)
{
    return Suffixes(ImageSuffixes(), pattern);
}

QStringList BasePDFItem::GetSupportOffice(bool pattern)
{
    // Joined once on first use from the three lists above, so a suffix added to one of them is
    // included here too.
    static const QStringList list = WordSuffixes() + ExcelSuffixes() + PPTSuffixes();
    return Suffixes(list, pattern);
}

// Takes a snapshot: later changes to the file on disk do not update the size or modified time held
// here.
void BasePDFItem::SetFileData(const QString &filePath)
{
    const QFileInfo info(filePath);
    m_sourcePath = info.absoluteFilePath();
    m_fileName = info.fileName();
    m_addedTime = QDateTime::currentDateTime();
    m_modifiedTime = info.lastModified();
    m_fileSize = info.size();
}

void BasePDFItem::ShowStatusText(ItemState state, QLabel *failedLabel, QLabel *successLabel)
{
    // A row that is queued or run again must not show the reason of its previous failure.
    if (state == kState_Waiting || state == kState_Processing)
        m_failureReason.clear();
    successLabel->setText(QObject::tr("Done"));
    successLabel->setToolTip(m_outputPath);
    if (state != kState_Faild)
        return;
    const QString reason = m_failureReason.isEmpty() ? QObject::tr("The job did not finish.") : m_failureReason;
    // The column shows the reason itself, in the failure colour, on up to two lines: a
    // "Failed:" of a longer language would leave no room for it. The tip says it all.
    failedLabel->ensurePolished();
    // The status column's width: the label's own is not laid out before the row shows.
    const QWidget *column = failedLabel->parentWidget() ? failedLabel->parentWidget() : failedLabel;
    // At least 1, so a column without a width yet still gives a valid rectangle.
    const int room = std::max(1, column->width());
    const QFontMetrics metrics = failedLabel->fontMetrics();
    // Counts wrapped lines by dividing the text's height by the line spacing: 48 pixels at 16 per
    // line give 3. The rectangle is 1048576 pixels tall, so height sets no limit.
    const auto lines = [&](const QString &text) {
        return metrics.boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap, text).height() /
               std::max(1, metrics.lineSpacing());
    };
    // Whole words up to two lines, then an ellipsis.
    QString shown = reason;
    if (lines(shown) > 2) {
        QStringList words = reason.split(QLatin1Char(' '));
        const QString more = QStringLiteral("\u2026");
        // Drops words from the end, measuring with the ellipsis included, but keeps at least one.
        // If even that takes more than two lines, the reason is elided to a single line instead.
        while (words.size() > 1 && lines(words.join(QLatin1Char(' ')) + more) > 2)
            words.removeLast();
        shown = words.join(QLatin1Char(' ')) + more;
        if (lines(shown) > 2)
            shown = metrics.elidedText(reason, Qt::ElideRight, room);
    }
    failedLabel->setText(shown);
    failedLabel->setToolTip(QObject::tr("Failed: %1").arg(reason));
}
