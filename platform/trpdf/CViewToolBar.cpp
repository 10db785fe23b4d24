/*
 * Offers page and zoom controls and reports what the user asks for by signals alone; from CPdfView
 * it takes just the zoom codes. The owner reports back through SetPage and SetZoom, which refresh
 * the fields. Pages count from 0 in calls and signals and from 1 in the page edit. The constructor
 * builds the widgets first and then has Retranslate fill in the translated texts, as it does again
 * on each language change.
 */
#include "CViewToolBar.h"

#include "CPdfView.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>

CViewToolBar::CViewToolBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("view_tool_bar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(4);
    layout->addStretch(1);

    // The tip is left empty here; Retranslate finds the button by its object name, so the name
    // must match the one in its table.
    QPushButton *previous = AddButton(QStringLiteral("button_pre_page"), QStringLiteral("<"), QString());
    m_page = new QLineEdit(this);
    m_page->setObjectName(QStringLiteral("edit_page"));
    m_page->setFixedWidth(48);
    m_page->setAlignment(Qt::AlignCenter);
    // Any number may be typed: one outside the document is answered, not swallowed.
    m_page->setValidator(new QIntValidator(0, 9999999, m_page));
    layout->addWidget(m_page);
    m_count = new QLabel(QStringLiteral("/ 0"), this);
    m_count->setObjectName(QStringLiteral("label_page_count"));
    layout->addWidget(m_count);
    QPushButton *next = AddButton(QStringLiteral("button_next_page"), QStringLiteral(">"), QString());
    layout->addSpacing(16);

    QPushButton *zoomOut = AddButton(QStringLiteral("button_zoom_out"), QStringLiteral("-"), QString());
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("combo_zoom"));
    m_zoom->setEditable(true);
    // Typed zooms are not added to the list, which keeps the fit items at the indexes 0 to 2 that
    // Retranslate relies on.
    m_zoom->setInsertPolicy(QComboBox::NoInsert);
    m_zoom->setFixedWidth(110);
    // Each item carries its value as a double: a negative code for a fit, a positive percentage
    // otherwise. SlotZoomChosen can thus send either through the same signal.
    m_zoom->addItem(QString(), double(CPdfView::ZoomFitWidth));
    m_zoom->addItem(QString(), double(CPdfView::ZoomFitPage));
    m_zoom->addItem(QString(), double(CPdfView::ZoomFitHeight));
    for (int percent : {25, 50, 75, 100, 125, 150, 200, 300, 400})
        m_zoom->addItem(QStringLiteral("%1%").arg(percent), double(percent));
    layout->addWidget(m_zoom);
    QPushButton *zoomIn = AddButton(QStringLiteral("button_zoom_in"), QStringLiteral("+"), QString());
    QPushButton *fitWidth = AddButton(QStringLiteral("button_fit_width"), QString(), QString());
    QPushButton *fitPage = AddButton(QStringLiteral("button_fit_page"), QString(), QString());
    layout->addStretch(1);
    Retranslate();

    connect(previous, &QPushButton::clicked, this, &CViewToolBar::SignalPreviousPage);
    connect(next, &QPushButton::clicked, this, &CViewToolBar::SignalNextPage);
    connect(zoomOut, &QPushButton::clicked, this, &CViewToolBar::SignalZoomOut);
    connect(zoomIn, &QPushButton::clicked, this, &CViewToolBar::SignalZoomIn);
    connect(fitWidth, &QPushButton::clicked, this, [this] { emit SignalZoom(CPdfView::ZoomFitWidth); });
    connect(fitPage, &QPushButton::clicked, this, [this] { emit SignalZoom(CPdfView::ZoomFitPage); });
    // activated comes only from a choice by the user, so a zoom set by the program is not sent
    // back as a request.
    connect(m_zoom, QOverload<int>::of(&QComboBox::activated), this, &CViewToolBar::SlotZoomChosen);
    connect(m_zoom->lineEdit(), &QLineEdit::editingFinished, this, &CViewToolBar::SlotZoomEdited);
    connect(m_page, &QLineEdit::editingFinished, this, &CViewToolBar::SlotPageEdited);
}

void CViewToolBar::Retranslate()
{
    const struct
    {
        const char *name;
        const char *text; // null: a symbol that stays
        const char *tip;
    } buttons[] = {{"button_pre_page", nullptr, QT_TR_NOOP("Previous Page")},
                   {"button_next_page", nullptr, QT_TR_NOOP("Next Page")},
                   {"button_zoom_out", nullptr, QT_TR_NOOP("Zoom Out")},
                   {"button_zoom_in", nullptr, QT_TR_NOOP("Zoom In")},
                   {"button_fit_width", QT_TR_NOOP("Width"), QT_TR_NOOP("Fit Width")},
                   {"button_fit_page", QT_TR_NOOP("Page"), QT_TR_NOOP("Fit Page")}};
    for (const auto &b : buttons) {
        auto *button = findChild<QPushButton *>(QLatin1String(b.name), Qt::FindDirectChildrenOnly);
        if (!button)
            continue;
        if (b.text)
            button->setText(tr(b.text));
        button->setToolTip(tr(b.tip));
    }
    // The edit shows the zoom in use: setting the item texts must not replace it.
    const QString shown = m_zoom->currentText();
    const int current = m_zoom->currentIndex();
    // The index alone does not tell what is shown: the edit may read "130%" while an item stays
    // current. Such a text is put back as it was, while an item's own text is replaced by its new
    // translation.
    const bool showsItem = current >= 0 && shown == m_zoom->itemText(current);
    m_zoom->setItemText(0, tr("Fit Width"));
    m_zoom->setItemText(1, tr("Fit Page"));
    m_zoom->setItemText(2, tr("Fit Height"));
    m_zoom->setEditText(showsItem ? m_zoom->itemText(current) : shown);
}

void CViewToolBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QFrame::changeEvent(event);
}

QPushButton *CViewToolBar::AddButton(const QString &name, const QString &text, const QString &tip)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumWidth(28);
    // Needs the layout to exist already, and the order of the calls sets the order from left to
    // right.
    layout()->addWidget(button);
    return button;
}

void CViewToolBar::SetPage(int page, int count)
{
    m_pageCount = count;
    m_currentPage = page;
    // A negative page means there is none and leaves the edit empty.
    m_page->setText(page >= 0 ? QString::number(page + 1) : QString());
    m_count->setText(QStringLiteral("/ %1").arg(count));
}

void CViewToolBar::SetZoom(double percent)
{
    // Shows whole percents, so 66.7 reads "67%". The current item stays as it was, even when it no
    // longer matches the text.
    m_zoom->setEditText(QStringLiteral("%1%").arg(qRound(percent)));
}

void CViewToolBar::FocusPageEdit()
{
    m_page->setFocus();
    m_page->selectAll();
}

void CViewToolBar::SlotZoomChosen(int index)
{
    if (index >= 0)
        emit SignalZoom(m_zoom->itemData(index).toDouble());
}

// Takes "125%" and "125" alike. A fit item's text is no number, so leaving the field with "Fit
// Width" in it sends nothing. No upper limit is applied here.
void CViewToolBar::SlotZoomEdited()
{
    QString text = m_zoom->currentText().trimmed();
    text.remove(QLatin1Char('%'));
    bool ok = false;
    const double percent = text.toDouble(&ok);
    if (ok && percent > 0.0)
        emit SignalZoom(percent);
}

void CViewToolBar::SlotPageEdited()
{
    bool ok = false;
    const int page = m_page->text().toInt(&ok);
    // In a document of 10 pages, "10" sends page 9, while "0" and "11" go on to the message below.
    if (ok && page >= 1 && page <= m_pageCount) {
        emit SignalGoToPage(page - 1);
        return;
    }
    // Read before setText puts the current page back, because the message and the signal need the
    // rejected text.
    const QString typed = m_page->text();
    const QString current = m_currentPage >= 0 ? QString::number(m_currentPage + 1) : QString();
    m_page->setText(current);
    if (typed.isEmpty())
        return;
    m_page->selectAll();
    QToolTip::showText(m_page->mapToGlobal(QPoint(0, -m_page->height())),
                       tr("There is no page %1: enter a number from 1 to %2.").arg(typed).arg(m_pageCount), m_page);
    emit SignalPageRejected(typed);
}
