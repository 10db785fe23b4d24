/*
 * Turns typing, keys and clicks into search requests and shows the outcome it is told; it does no
 * searching itself. Enter or an arrow button emits SignalFind, and the outcome comes back through
 * ShowSearching, ShowFound or ShowNotFound. These keep the status text and the edit's background
 * in step, and both are reset when the user edits the text or closes the bar. The bar starts
 * hidden until Open is called.
 */
#include "CFindBar.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CFindBar::CFindBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("find_bar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(4);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edit_find"));
    m_edit->setClearButtonEnabled(true);
    m_edit->setMaxLength(256);
    m_edit->setMinimumWidth(220);
    // Lets eventFilter see Enter and Escape before the edit handles them.
    m_edit->installEventFilter(this);
    layout->addWidget(m_edit);

    auto *previous = new QPushButton(QStringLiteral("\u2191"), this);
    previous->setObjectName(QStringLiteral("button_find_previous"));
    auto *next = new QPushButton(QStringLiteral("\u2193"), this);
    next->setObjectName(QStringLiteral("button_find_next"));
    for (QPushButton *button : {previous, next}) {
        SetGlyphButton(button);
        layout->addWidget(button);
    }
    m_case = new QCheckBox(this);
    m_case->setObjectName(QStringLiteral("check_match_case"));
    // Ticking the box leaves the keyboard focus in the edit, so Enter still searches.
    m_case->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_case);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("label_find_status"));
    // The status takes all spare width, which pushes the close button to the far end.
    layout->addWidget(m_status, 1);
    auto *close = new QPushButton(QStringLiteral("\u00d7"), this);
    close->setObjectName(QStringLiteral("button_find_close"));
    SetGlyphButton(close);
    layout->addWidget(close);
    // Needs the widgets above to exist, as it fills in their texts.
    Retranslate();

    // Text and case are read at the moment of the click; the last argument is true for a backward
    // search.
    connect(previous, &QPushButton::clicked, this, [this] { emit SignalFind(Text(), MatchCase(), true); });
    connect(next, &QPushButton::clicked, this, [this] { emit SignalFind(Text(), MatchCase(), false); });
    connect(close, &QPushButton::clicked, this, &CFindBar::Close);
    // A shown result belongs to the old text, so it goes at the first edit. textEdited reports
    // only the user's changes, not a setText() from code, and no search starts here.
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        m_status->clear();
        SetNotFoundLook(false);
    });
    hide();
}

void CFindBar::SetGlyphButton(QPushButton *button)
{
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(28, 24);
    // A skin's padding or minimum width for push buttons would leave a sliver of the glyph.
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; min-width: 28px; max-width: 28px; "
                                         "min-height: 24px; max-height: 24px; }"));
}

void CFindBar::Retranslate()
{
    m_edit->setPlaceholderText(tr("Find in document"));
    // The three buttons are not kept as fields but found by object name, so a renamed button would
    // silently lose its tooltip.
    if (auto *b = findChild<QPushButton *>(QStringLiteral("button_find_previous")))
        b->setToolTip(tr("Previous (Shift+Enter)"));
    if (auto *b = findChild<QPushButton *>(QStringLiteral("button_find_next")))
        b->setToolTip(tr("Next (Enter)"));
    if (auto *b = findChild<QPushButton *>(QStringLiteral("button_find_close")))
        b->setToolTip(tr("Close (Esc)"));
    m_case->setText(tr("Match case"));
}

void CFindBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QFrame::changeEvent(event);
}

void CFindBar::Open()
{
    // Also of use when the bar is already open: the earlier text is kept but selected, so typing
    // replaces it.
    show();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

QString CFindBar::Text() const
{
    return m_edit->text();
}

bool CFindBar::MatchCase() const
{
    return m_case->isChecked();
}

QString CFindBar::Status() const
{
    return m_status->text();
}

void CFindBar::ShowSearching()
{
    SetNotFoundLook(false);
    m_status->setText(tr("Searching..."));
}

void CFindBar::ShowFound(int page, int index, int count, bool wrapped)
{
    SetNotFoundLook(false);
    // page and index count from 0: page 0, index 2, count 5 reads "Page 1: 3 of 5".
    QString text = tr("Page %1: %2 of %3").arg(page + 1).arg(index + 1).arg(count);
    if (wrapped)
        text += QStringLiteral(" \u2014 ") + tr("continued from the other end");
    m_status->setText(text);
}

void CFindBar::ShowNotFound()
{
    SetNotFoundLook(true);
    m_status->setText(tr("Not found"));
}

void CFindBar::SetNotFoundLook(bool notFound)
{
    // An empty style sheet removes the bar's own colour, and the edit returns to the look of the
    // skin.
    m_edit->setStyleSheet(notFound ? QStringLiteral("QLineEdit { background: #ffd6d6; }") : QString());
}

void CFindBar::Close()
{
    hide();
    m_status->clear();
    SetNotFoundLook(false);
    // Emitted last, so a receiver finds the bar already hidden and reset. The search text is left
    // in the edit.
    emit SignalClosed();
}

bool CFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift turns Enter into a backward search, like the previous button.
            emit SignalFind(Text(), MatchCase(), key->modifiers() & Qt::ShiftModifier);
            // Returning true ends the key's handling here, so neither the edit nor a parent widget
            // acts on it too.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            Close();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
