#include "CToolItem.h"

#include "CElidedLabel.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace {
constexpr int kBadgeLeft = 178;
constexpr int kBadgeGap = 2;
// The smallest size a long title is set in before it is elided.
constexpr int kSmallestTitle = 11;
} // namespace

CToolItem::CToolItem(const QString &name, QWidget *parent)
    : QPushButton(parent)
{
    InitView(name);
    InitConnect();
    setFixedSize(232, 110);
    setObjectName(QStringLiteral("button_tool"));
}

void CToolItem::InitView(const QString &name)
{
    auto *layout = new QGridLayout(this);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(6);
    layout->setContentsMargins(16, 16, 16, 16);

    m_icon = new QLabel(this);
    m_icon->setObjectName(name);
    m_icon->setFixedSize(32, 32);
    layout->addWidget(m_icon, 0, 0, Qt::AlignCenter);

    // Long (translated) titles are elided rather than run under the badge or off the card.
    m_title = new CElidedLabel(this);
    m_title->setObjectName(QStringLiteral("label_title"));
    layout->addWidget(m_title, 0, 1);
    // The title takes the room the icon leaves.
    layout->setColumnStretch(1, 1);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("label_text"));
    m_text->setAlignment(Qt::AlignLeft);
    m_text->setMinimumWidth(100);
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1, 0, 1, 2);

    // The badge floats over the card's corner, outside the layout.
    m_new = new QLabel(this);
    m_new->setObjectName(QStringLiteral("label_new"));
    m_new->setFixedSize(47, 20);
    m_new->setAlignment(Qt::AlignCenter);
    m_new->move(kBadgeLeft, 8);
    m_new->hide();
}

void CToolItem::KeepTitleClearOfBadge()
{
    // The title's column ends at the card's right margin; the badge takes its right part.
    const int titleRight = width() - layout()->contentsMargins().right();
    const int room = m_new->isHidden() ? 0 : std::max(0, titleRight - kBadgeLeft + kBadgeGap);
    m_title->setContentsMargins(0, 0, room, 0);
    FitTitle(titleRight - layout()->contentsMargins().left() - m_icon->width() - 6 - room);
}

void CToolItem::FitTitle(int room)
{
    // A longer (translated) title is set a little smaller before it is elided: "PDF
    // komprimieren" and "Stapelverarbeitung" then show whole beside the badge.
    m_title->setStyleSheet(QString());
    m_title->ensurePolished();
    QFont font = m_title->font();
    const int skinSize = font.pixelSize();
    const QString text = m_title->text();
    if (skinSize <= 0 || text.isEmpty() || room <= 0)
        return;
    int size = skinSize;
    while (size > kSmallestTitle) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= room)
            break;
        --size;
    }
    if (size < skinSize)
        m_title->setStyleSheet(QStringLiteral("font-size: %1px;").arg(size));
}

void CToolItem::InitConnect() {}

void CToolItem::SetItemText(const QString &title, const QString &text)
{
    m_title->setText(title);
    m_title->setToolTip(title);
    m_text->setText(text);
    KeepTitleClearOfBadge();
}

void CToolItem::SetNewVisible(bool visible)
{
    m_new->setVisible(visible);
    KeepTitleClearOfBadge();
}

bool CToolItem::IsNewVisible() const
{
    return !m_new->isHidden();
}

QString CToolItem::title() const
{
    return m_title->text();
}

QString CToolItem::description() const
{
    return m_text->text();
}
