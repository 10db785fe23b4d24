/*
 * Drives a strip of tab buttons with mouse clicks, calls from code and a resize, and compares
 * which buttons are checked, where the highlight label lies and how often the selection signal
 * came. Strip builds and shows a new widget for a test and waits until it is exposed, so that
 * positions are read from a finished layout. The buttons and the label are found through the
 * object tree, and a click's slide has to be waited for because it runs on the event loop.
 */
#include "CVTabWidget.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A shown strip of the preferences' size with three tabs.
struct Strip
{
    Strip()
    {
        strip.setFixedSize(188, 416);
        for (const char *text : {"General", "Display", "Blank PDF"})
            strip.AddTab(QString::fromLatin1(text));
        strip.show();
        // A constructor cannot hold gtest's ASSERT macros, since they return from the function, so
        // a failed wait is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&strip));
    }

    QList<QAbstractButton *> tabs() const { return strip.findChildren<QAbstractButton *>(); }
    QLabel *highlight() const { return strip.findChild<QLabel *>(QStringLiteral("label_rect")); }
    QList<bool> checked() const
    {
        QList<bool> out;
        for (const QAbstractButton *tab : tabs())
            out << tab->isChecked();
        return out;
    }
    // The slide takes 300 ms.
    bool highlightReaches(const QAbstractButton *tab) const
    {
        // The tab's place is read anew at each poll, and the 30 s are a limit for slow machines,
        // not a fixed wait: the call ends as soon as the label matches.
        return QTest::qWaitFor([&] { return highlight()->geometry() == QRect(tab->pos(), QSize(156, 30)); }, 30000);
    }

    CVTabWidget strip;
};

} // namespace

TEST(VTabWidget, TabsAreNumberedInOrderAndStartUnchecked)
{
    Strip s;
    const QList<QAbstractButton *> tabs = s.tabs();
    ASSERT_EQ(tabs.size(), 3);
    EXPECT_EQ(tabs.at(2)->text(), "Blank PDF");
    EXPECT_EQ(s.checked(), (QList<bool>{false, false, false}));
    for (const QAbstractButton *tab : tabs) {
        EXPECT_EQ(tab->size(), QSize(156, 30)) << "the margins leave a tab the highlight's size";
        EXPECT_TRUE(tab->isCheckable());
    }
    ASSERT_NE(s.highlight(), nullptr);
    EXPECT_EQ(s.highlight()->geometry(), QRect(16, 16, 156, 30));
    EXPECT_EQ(tabs.first()->pos(), QPoint(16, 16)) << "the first tab lies under the highlight";
    // 50 is the top margin 16, the tab height 30 and a gap of 4.
    EXPECT_EQ(tabs.at(1)->pos(), QPoint(16, 50));
}

TEST(VTabWidget, AClickChecksOneTabSlidesTheHighlightAndReportsTheNumber)
{
    Strip s;
    QSignalSpy selected(&s.strip, &CVTabWidget::SignalSelectChanged);
    const QList<QAbstractButton *> tabs = s.tabs();

    QTest::mouseClick(tabs.at(2), Qt::LeftButton);
    ASSERT_EQ(selected.count(), 1);
    // Taking the entry out leaves the spy empty, so the count of 2 further down covers just the
    // two clicks on tab 1.
    EXPECT_EQ(selected.takeFirst().at(0).toInt(), 2);
    EXPECT_EQ(s.checked(), (QList<bool>{false, false, true}));
    EXPECT_TRUE(s.highlightReaches(tabs.at(2)));

    QTest::mouseClick(tabs.at(1), Qt::LeftButton);
    EXPECT_EQ(s.checked(), (QList<bool>{false, true, false}));
    EXPECT_TRUE(s.highlightReaches(tabs.at(1)));

    // The checked tab again: reported again, the highlight stays.
    QTest::mouseClick(tabs.at(1), Qt::LeftButton);
    EXPECT_TRUE(s.highlightReaches(tabs.at(1)));
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 1);
    EXPECT_EQ(selected.at(1).at(0).toInt(), 1);
    EXPECT_EQ(s.checked(), (QList<bool>{false, true, false}));
}

TEST(VTabWidget, OnlyTheUsersClicksReportATab)
{
    Strip s;
    QSignalSpy selected(&s.strip, &CVTabWidget::SignalSelectChanged);
    s.strip.AddTab(QStringLiteral("Fourth"));
    s.strip.SelectTab(1);
    EXPECT_EQ(s.checked(), (QList<bool>{false, false, false, false}));
    s.tabs().at(3)->setChecked(true);
    s.tabs().at(0)->setChecked(true);
    EXPECT_EQ(s.checked(), (QList<bool>{true, false, false, false})) << "the tabs stay exclusive";
    QTest::qWait(50);
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(s.highlight()->geometry(), QRect(16, 16, 156, 30));
}

TEST(VTabWidget, ResizingKeepsTheHighlightOnTheCheckedTab)
{
    Strip s;
    const QList<QAbstractButton *> tabs = s.tabs();
    QTest::mouseClick(tabs.at(2), Qt::LeftButton);
    // Resized in the middle of the slide: the highlight jumps to the tab's new place.
    s.strip.setFixedSize(300, 416);
    QCoreApplication::processEvents();
    // 300 less the margins of 16 on both sides; the highlight keeps its 156.
    EXPECT_EQ(tabs.at(2)->width(), 268);
    EXPECT_EQ(s.highlight()->geometry(), QRect(tabs.at(2)->pos(), QSize(156, 30)));
    // Outlasts the 300 ms slide, so an animation still running would have pulled the label
    // elsewhere by now.
    QTest::qWait(400);
    EXPECT_EQ(s.highlight()->geometry(), QRect(tabs.at(2)->pos(), QSize(156, 30)));
}
