/*
 * Builds the scrolling home page from two constant tables: captions for the sections and cards for
 * the tools. InitView creates the widgets without any text, InitConnect ties the cards to one
 * slot, and UpdateText fills in the words, again on each language change. A click leaves the page
 * as SignalClickedTool with the card's tool number. Texts are matched to widgets by index, so
 * table order and creation order must agree.
 */
#include "HomeTool.h"

#include "CToolButton.h"
#include "FlowLayout.h"
#include "TRApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct Card
{
    // The section the card belongs to, as an index into kCaptions.
    int row;
    const char *icon;
    int toolId;
    const char *text;
};

// Keep the cards grouped by ascending row. InitView appends to m_cards row by row, and UpdateText
// pairs m_cards[i] with kCards[i]. A row 0 card added at the end would become m_cards[4] and be
// labelled "Office to PDF", though it would still open its own tool.
const Card kCards[] = {
    {0, "label_2word", 1, QT_TRANSLATE_NOOP("QObject", "PDF to Word")},
    {0, "label_2excel", 2, QT_TRANSLATE_NOOP("QObject", "PDF to Excel")},
    {0, "label_2ppt", 3, QT_TRANSLATE_NOOP("QObject", "PDF to Powerpoint")},
    {0, "label_2image", 4, QT_TRANSLATE_NOOP("QObject", "PDF to Image")},
    {1, "label_office2", 5, QT_TRANSLATE_NOOP("QObject", "Office to PDF")},
    {1, "label_image2", 6, QT_TRANSLATE_NOOP("QObject", "Image to PDF")},
    {2, "label_compress", 7, QT_TRANSLATE_NOOP("QObject", "Compress PDF")},
    {2, "label_merge", 8, QT_TRANSLATE_NOOP("QObject", "Merge PDF")},
    {2, "label_split", 9, QT_TRANSLATE_NOOP("QObject", "Split PDF")},
};

// One caption for each row that InitView builds; its loop count of 3 must grow along with this
// table.
const char *const kCaptions[] = {
    QT_TRANSLATE_NOOP("QObject", "Convert from PDF"),
    QT_TRANSLATE_NOOP("QObject", "Convert to PDF"),
    QT_TRANSLATE_NOOP("QObject", "PDF Tools"),
};

QString Tr(const char *text)
{
    // QT_TRANSLATE_NOOP only marks the table texts for extraction; the lookup happens here at run
    // time, and the "QObject" context must match the one in the tables.
    return QCoreApplication::translate("QObject", text);
}

} // namespace

HomeTool::HomeTool(QWidget *parent) : QScrollArea(parent)
{
    // This order matters: InitConnect and UpdateText walk the lists that InitView fills.
    InitView();
    InitConnect();
    UpdateText();
}

void HomeTool::InitView()
{
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("widget_content"));
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(8);
    layout->setContentsMargins(33, 8, 33, 8);
    layout->setAlignment(Qt::AlignTop);

    m_title = new QLabel(content);
    m_title->setObjectName(QStringLiteral("label_title"));
    m_subtitle = new QLabel(content);
    m_subtitle->setObjectName(QStringLiteral("label_gray"));
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);

    for (int row = 0; row < 3; ++row) {
        layout->addSpacing(16);
        auto *caption = new QLabel(content);
        caption->setObjectName(QStringLiteral("label_normal"));
        m_captions << caption;
        layout->addWidget(caption);
        auto *cards = new QWidget(content);
        cards->setMinimumWidth(480);
        auto *flow = new FlowLayout(cards, 0, 8, 8);
        for (const Card &card : kCards) {
            // A card whose row is outside 0 to 2 would be passed over in every round and never be
            // created.
            if (card.row != row)
                continue;
            auto *button = new CToolButton(QLatin1String(card.icon), this);
            button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
            button->m_toolId = card.toolId;
            flow->addWidget(button);
            m_cards << button;
        }
        layout->addWidget(cards);
    }
    setWidget(content);
    // Lets the content follow the width of the view instead of keeping its own size, so the cards
    // can be arranged anew when the window is resized.
    setWidgetResizable(true);
}

void HomeTool::InitConnect()
{
    for (CToolButton *card : qAsConst(m_cards))
        connect(card, &QPushButton::clicked, this, &HomeTool::SlotToolClicked);
}

void HomeTool::UpdateText()
{
    m_title->setText(Tr("Welcome to %1 Converter").arg(TRApplication::GetAppValue(QStringLiteral("Title"))));
    m_subtitle->setText(Tr("Batch process your PDFs for helping you work better and faster."));
    for (int i = 0; i < m_captions.size(); ++i)
        m_captions[i]->setText(Tr(kCaptions[i]));
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards[i]->SetButtonText(Tr(kCards[i].text));
}

void HomeTool::UpdateStyle() {}

void HomeTool::SlotToolClicked()
{
    // The sender tells which card was clicked, so one slot serves them all. Called directly rather
    // than by a signal, it finds no sender and emits nothing.
    if (auto *card = qobject_cast<CToolButton *>(sender()))
        emit SignalClickedTool(card->m_toolId);
}

void HomeTool::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        UpdateText();
    else if (event->type() == QEvent::StyleChange)
        UpdateStyle();
    QScrollArea::changeEvent(event);
}
