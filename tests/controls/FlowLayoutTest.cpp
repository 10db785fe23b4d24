/*
 * Checks a layout that places items left to right and starts a new row when the next one does not
 * fit. Fixed-size tiles make every expected rectangle plain arithmetic, and setGeometry is called
 * directly so that no window has to be shown. The later tests cover out-of-range item access,
 * spacing taken from the style, and who deletes items and widgets.
 */
#include "TestSupport.h"

#include "FlowLayout.h"

#include <gtest/gtest.h>

#include <QSpacerItem>

namespace {

// A fixed size makes the hint and the minimum equal, so the layout has no freedom in sizing the
// tile. The parent owns it.
QWidget *tile(QWidget *parent, int w, int h = 20)
{
    auto *widget = new QWidget(parent);
    widget->setFixedSize(w, h);
    return widget;
}

// Counts its own destruction in a variable of the test, which must outlive the item.
class CountedItem : public QSpacerItem
{
public:
    CountedItem(int *deletions)
        : QSpacerItem(10, 10)
        , m_deletions(deletions)
    {
    }
    ~CountedItem() override { ++*m_deletions; }

private:
    int *m_deletions;
};

} // namespace

TEST(FlowLayoutTest, WrapsWhenTheNextItemWouldCrossTheRightEdge)
{
    QWidget host;
    auto *layout = new FlowLayout(&host, 0, 0, 0);
    QWidget *a = tile(&host, 50);
    QWidget *b = tile(&host, 50);
    QWidget *c = tile(&host, 50);
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(c);

    // Usable width 150 puts the right edge at x 149: the third item (100..149 + 1) wraps.
    EXPECT_EQ(layout->heightForWidth(150), 40);
    // With width 151 the right edge is x 150; the third tile ends at 100 + 50 = 150, which no
    // longer crosses it.
    EXPECT_EQ(layout->heightForWidth(151), 20);
    EXPECT_TRUE(layout->hasHeightForWidth());
    EXPECT_EQ(layout->expandingDirections(), Qt::Horizontal);

    layout->setGeometry(QRect(0, 0, 150, 100));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 50, 20));
    EXPECT_EQ(b->geometry(), QRect(50, 0, 50, 20));
    EXPECT_EQ(c->geometry(), QRect(0, 20, 50, 20));
    layout->setGeometry(QRect(0, 0, 151, 100));
    EXPECT_EQ(c->geometry(), QRect(100, 0, 50, 20));
}

TEST(FlowLayoutTest, MarginsSpacingAndOverwideItems)
{
    QWidget host;
    auto *layout = new FlowLayout(&host, 5, 4, 7);
    QWidget *wide = tile(&host, 300, 30);
    QWidget *next = tile(&host, 40, 10);
    QWidget *third = tile(&host, 40, 15);
    layout->addWidget(wide);
    layout->addWidget(next);
    layout->addWidget(third);
    EXPECT_EQ(layout->horizontalSpacing(), 4);
    EXPECT_EQ(layout->verticalSpacing(), 7);

    // The origin (10, 20) plus the margin of 5 puts the first item at (15, 25).
    layout->setGeometry(QRect(10, 20, 200, 300));
    // The first item of a row is never wrapped, however wide it is.
    EXPECT_EQ(wide->geometry(), QRect(15, 25, 300, 30));
    EXPECT_EQ(next->geometry(), QRect(15, 25 + 30 + 7, 40, 10));
    EXPECT_EQ(third->geometry(), QRect(15 + 40 + 4, 62, 40, 15));
    // The second row counts with its tallest item, 15, not with the 10 of the item that opens it.
    EXPECT_EQ(layout->heightForWidth(200), 5 + 30 + 7 + 15 + 5);

    // The minimum comes from the largest single item plus both margins, not from the sum of the
    // row.
    EXPECT_EQ(layout->minimumSize(), QSize(300 + 10, 30 + 10));
    EXPECT_EQ(layout->sizeHint(), layout->minimumSize());
}

TEST(FlowLayoutTest, EmptyLayoutAndItemAccess)
{
    FlowLayout layout(5, 0, 0);
    // A default QSize is -1 by -1; adding both margins of 5 gives 9.
    EXPECT_EQ(layout.minimumSize(), QSize(9, 9));
    EXPECT_EQ(layout.heightForWidth(100), 10);
    EXPECT_EQ(layout.count(), 0);
    EXPECT_EQ(layout.itemAt(-1), nullptr);
    EXPECT_EQ(layout.itemAt(0), nullptr);
    EXPECT_EQ(layout.takeAt(0), nullptr);

    auto *spacer = new QSpacerItem(10, 10);
    layout.addItem(spacer);
    EXPECT_EQ(layout.count(), 1);
    EXPECT_EQ(layout.itemAt(0), spacer);
    EXPECT_EQ(layout.takeAt(layout.count()), nullptr);
    EXPECT_EQ(layout.takeAt(-1), nullptr);
    EXPECT_EQ(layout.count(), 1);
    // Taking an item hands ownership back to the caller, hence the delete at the end. The failed
    // calls before it left the count unchanged.
    EXPECT_EQ(layout.takeAt(0), spacer);
    EXPECT_EQ(layout.count(), 0);
    delete spacer;
}

TEST(FlowLayoutTest, StyleSpacingWhenNegativeAndItemsDeletedWithLayout)
{
    // A layout without a parent has no style to ask, so the negative value comes back unchanged.
    FlowLayout loose(0, -1, -1);
    EXPECT_EQ(loose.horizontalSpacing(), -1);
    EXPECT_EQ(loose.verticalSpacing(), -1);

    QWidget host;
    auto *layout = new FlowLayout(&host, 0, -1, -1);
    EXPECT_EQ(layout->horizontalSpacing(),
              host.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &host));

    int deletions = 0;
    auto *owned = new FlowLayout(0, 0, 0);
    owned->addItem(new CountedItem(&deletions));
    owned->addItem(new CountedItem(&deletions));
    QWidget *kept = tile(&host, 10);
    // The layout has no parent widget, so adding the tile does not reparent it. Deleting the
    // layout destroys its items but not the widgets they refer to.
    owned->addWidget(kept);
    delete owned;
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(kept->parentWidget(), &host) << "widgets outlive the layout";
}
