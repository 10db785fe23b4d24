/*
 * Wraps the label by writing line breaks into text() itself. Each resize works out the width left
 * for the text and has wrapLines() rebuild the breaks, so text() may hold newlines where the
 * caller passed spaces.
 */
#include "LineWrappedCheckBox.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QStyle>

LineWrappedCheckBox::LineWrappedCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
    updateGeometry();
}

void LineWrappedCheckBox::resizeEvent(QResizeEvent *event)
{
    const QFontMetrics metrics(font());
    const int textWidth =
        style()->itemTextRect(metrics, QRect(), Qt::TextShowMnemonic, false, text()).width();
    // What the hint needs beyond the text, such as the indicator; both widths are measured with
    // the current line breaks.
    const int overhead = sizeHint().width() - textWidth;
    wrapLines(event->size().width() - overhead);
    QWidget::resizeEvent(event);
}

void LineWrappedCheckBox::wrapLines(int width)
{
    QString source = text();
    // Old breaks become spaces so the text is wrapped afresh; the space added at the end closes
    // the last word.
    source.replace(QLatin1Char('\n'), QLatin1Char(' '));
    source += QLatin1Char(' ');

    const QFontMetrics metrics(font());
    QString word;
    QString line;
    QString result;
    for (const QChar c : qAsConst(source)) {
        word += c;
        if (!c.isSpace())
            continue;
        // A line's first word is accepted at any width, so a long word is not split.
        if (line.isEmpty()) {
            line += word;
        } else if (metrics.horizontalAdvance(line + word.trimmed()) > width) {
            result += line.trimmed();
            result += QLatin1Char('\n');
            line = word;
        } else {
            line += word;
        }
        word.clear();
    }
    result += line.trimmed();
    setText(result.trimmed());
}

QSize LineWrappedCheckBox::minimumSizeHint() const
{
    // The indicator alone: the text wraps instead of widening the box.
    const QCheckBox bare;
    return QSize(bare.minimumSizeHint().width(), sizeHint().height());
}
