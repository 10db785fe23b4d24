// The tool bar's tab, the home page and its cards.
#include "CToolButton.h"
#include "CToolTab.h"
#include "HomeTool.h"
#include "TRApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drives the small widgets of the tools window without the window itself: the tab with its icon,
// red dot and spinner, the card that grows with its text, and the home page that turns card clicks
// into tool ids. Style sheets set on a widget or its parent stand in for the application's skin.
// Clicks and language changes are delivered directly, so results can be read on the next line.
TEST(CToolTabTest, SkinPropertiesReplaceTheDefaultsAtOnce)
{
    CToolTab tab(QStringLiteral("To Word"));
    EXPECT_EQ(tab.IconLabel()->size(), QSize(24, 24));
    EXPECT_EQ(tab.layout()->contentsMargins().left(), 4);
    tab.setStyleSheet(QStringLiteral("CToolTab { qproperty-iconSize: 20px 20px; qproperty-leftMargin: 24; "
                                     "qproperty-iconNormal: \":/toolbox/home/tool_2word.png\"; }"));
    // The tab is never shown, and the qproperty- values are applied when a widget is polished.
    // Without this call the defaults checked above would still be in place.
    tab.ensurePolished();
    EXPECT_EQ(tab.IconLabel()->size(), QSize(20, 20));
    EXPECT_EQ(tab.layout()->contentsMargins(), QMargins(24, 0, 8, 0));
    // Only the normal picture: the disabled state draws none.
    EXPECT_EQ(tab.IconLabel()->styleSheet(),
              QStringLiteral("QLabel{border-image: url(:/toolbox/home/tool_2word.png);}QLabel:disabled{border-image: url();}"));
    EXPECT_EQ(tab.findChild<QLabel *>(QStringLiteral("label_red_dot"))->size(), QSize(8, 8));

    EXPECT_FALSE(tab.IsDotVisible());
    tab.SetDotVisible(true);
    EXPECT_TRUE(tab.IsDotVisible());
    EXPECT_FALSE(tab.IsSpinning());
    tab.StartGifVisible(true);
    EXPECT_TRUE(tab.IsSpinning());
    EXPECT_TRUE(tab.isEnabled()) << "the spinner leaves the tab usable";
    tab.StartGifVisible(false);
    EXPECT_FALSE(tab.IsSpinning());
}

// A name longer than a card widens it rather than being cut, in the skin's font.
TEST(HomeToolTest, ALongNameWidensItsCard)
{
    // The card takes its font from the sheet on its parent, so the width is measured in 14px bold.
    // The parent also deletes the card.
    QWidget holder;
    holder.setStyleSheet(QStringLiteral("QLabel#label_normal { font-size: 14px; font-weight: bold; }"));
    auto *card = new CToolButton(QStringLiteral("label_merge"), &holder);
    card->SetButtonText(QStringLiteral("PDF"));
    EXPECT_EQ(card->width(), CToolButton::kWidth);
    const QString name = QStringLiteral("PDF zusammenf\u00FChren und teilen");
    card->SetButtonText(name);
    auto *label = card->findChild<QLabel *>(QStringLiteral("label_normal"));
    ASSERT_NE(label, nullptr);
    EXPECT_GT(card->width(), CToolButton::kWidth);
    // Takes 24 pixels off the card's width and requires the rest to hold the whole name, measured
    // in the label's own font.
    EXPECT_GE(card->width() - 24, label->fontMetrics().horizontalAdvance(name));
}

TEST(HomeToolTest, CardsReportTheirToolOncePerClick)
{
    HomeTool home;
    const QList<CToolButton *> &cards = home.Cards();
    ASSERT_EQ(cards.size(), 9);
    QSignalSpy clicked(&home, &HomeTool::SignalClickedTool);
    // Ids start at 1 while the list starts at 0, so the card at index 2 must report tool 3. One
    // click on each of the nine cards must give nine signals in the same order.
    for (int i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i]->m_toolId, i + 1);
        EXPECT_EQ(cards[i]->objectName(), QStringLiteral("button_tool"));
        EXPECT_EQ(cards[i]->size(), QSize(146, 80));
        cards[i]->click();
    }
    ASSERT_EQ(clicked.count(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(clicked.at(i).at(0).toInt(), i + 1);
    EXPECT_EQ(cards[2]->ButtonText(), QStringLiteral("PDF to Powerpoint"));
    EXPECT_NE(cards[2]->findChild<QLabel *>(QStringLiteral("label_2ppt")), nullptr);

    // A language change keeps the product title in the welcome.
    const QString title = TRApplication::GetAppValue(QStringLiteral("Title"));
    ASSERT_FALSE(title.isEmpty());
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&home, &change);
    EXPECT_TRUE(home.TitleLabel()->text().contains(title));
}

} // namespace
