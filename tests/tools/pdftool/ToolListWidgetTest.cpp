// The reorderable, sortable file list and its drop marker.
#include "ToolListDropStyle.h"
#include "ToolListItem.h"
#include "ToolListWidget.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <QCommonStyle>
#include <QDateTime>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QStyleOption>
#include <QTest>

#include <memory>

namespace {

// Opens the drop handler to the test.
class List : public ToolListWidget
{
public:
    using ToolListWidget::dropEvent;
};

// Reads the texts from top to bottom, so comparing the result checks the order as well as the
// content.
QStringList Texts(const QListWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

// Passing the list to the constructor appends the item and gives the list ownership of it, so no
// addItem or delete follows. The 40 pixel height leaves each half of a row well clear of the 2
// pixel offsets used by Upper and Lower.
void Fill(QListWidget &list, const QStringList &texts)
{
    for (const QString &t : texts) {
        auto *item = new ToolListItem(&list);
        item->setText(t);
        item->setSizeHint(QSize(100, 40));
    }
}

class ToolListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_list.resize(300, 400);
        Fill(m_list, {"a", "b", "c"});
        m_list.show();
        // The row rectangles are used as drop positions, so the window has to be laid out and on
        // screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_list));
    }
    QRect Rect(int row) { return m_list.visualRect(m_list.model()->index(row, 0)); }
    QPoint Upper(int row) { return QPoint(10, Rect(row).top() + 2); }
    QPoint Lower(int row) { return QPoint(10, Rect(row).bottom() - 2); }

    // The derived type is used so that a test can call dropEvent directly, without a real drag.
    List m_list;
};

} // namespace

// The upper half of row r gives r-1 and the lower half gives r, so two neighbouring halves name
// the same gap. -1 stands for the place before the first row and is also the answer of an empty
// list.
TEST_F(ToolListTest, DropRowIsTheRowAfterWhichTheDropGoes)
{
    const struct
    {
        const char *name;
        QPoint pos;
        int row;
    } cases[] = {
        {"upper half of the first row", Upper(0), -1},
        {"lower half of the first row", Lower(0), 0},
        {"upper half of the second row", Upper(1), 0},
        {"lower half of the last row", Lower(2), 2},
        {"below the last row", QPoint(10, Rect(2).bottom() + 30), 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m_list.getDropRow(c.pos), c.row) << c.name;
    ToolListWidget empty;
    EXPECT_EQ(empty.getDropRow(QPoint(5, 5)), -1);
}

TEST_F(ToolListTest, DropWhereTheRowAlreadyIsIsIgnored)
{
    // A drop from outside a real drag is not a move: the copy the base list inserts shows
    // which drops reached it.
    m_list.setDragDropMode(QAbstractItemView::DragDrop);
    // Row 1 is the one being dragged. Lower(1) and Upper(2) both give drop row 1, the current row,
    // and are refused; Lower(0) gives drop row 0 and goes through.
    m_list.setCurrentRow(1);
    const struct
    {
        const char *name;
        QPoint pos;
        bool passed;
    } cases[] = {
        {"lower half of its own row", Lower(1), false},
        {"upper half of the row below", Upper(2), false},
        {"lower half of the first row", Lower(0), true},
    };
    // The case that passes has to come last, because it adds a fourth row and would upset the
    // counts and positions of the others.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The caller owns what mimeData returns, and the event only points to it, so the data is
        // declared first and outlives the event.
        std::unique_ptr<QMimeData> mime(m_list.model()->mimeData({m_list.model()->index(1, 0)}));
        QDropEvent drop(c.pos, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        // Accepted beforehand, so a false afterwards can only come from the handler.
        drop.setAccepted(true);
        m_list.dropEvent(&drop);
        EXPECT_EQ(drop.isAccepted(), c.passed);
        EXPECT_EQ(m_list.count(), c.passed ? 4 : 3);
    }
    // The copy of "b" lands beside the original, between "a" and "c".
    EXPECT_EQ(Texts(m_list), QStringList({"a", "b", "b", "c"}));
}

TEST_F(ToolListTest, MovesUpAndDownStopAtTheEnds)
{
    m_list.moveItemUp(m_list.item(0));
    m_list.moveItemDown(m_list.item(2));
    // A null item is ignored, just like a move past either end.
    m_list.moveItemUp(nullptr);
    m_list.moveItemDown(nullptr);
    EXPECT_EQ(Texts(m_list), QStringList({"a", "b", "c"}));
    m_list.moveItemUp(m_list.item(2));
    EXPECT_EQ(Texts(m_list), QStringList({"a", "c", "b"}));
    // Works on the order left by the move before: "a" is now the first of a, c, b and changes
    // places with "c".
    m_list.moveItemDown(m_list.item(0));
    EXPECT_EQ(Texts(m_list), QStringList({"c", "a", "b"}));

    // The only row is first and last at once, so neither move may touch it.
    ToolListWidget one;
    Fill(one, {"x"});
    one.moveItemUp(one.item(0));
    one.moveItemDown(one.item(0));
    EXPECT_EQ(Texts(one), QStringList({"x"}));
}

TEST(ToolListSort, RowsCompareByTheListsKey)
{
    // A fixed moment keeps the date cases independent of the clock.
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1700000000);
    const struct
    {
        ToolListWidget::SortType type;
        // The texts only identify the rows and the keys decide the order. In the size cases 3 GiB
        // is 3221225472, which does not fit a signed 32-bit integer; cut down to one it would turn
        // negative and sort before 100 MiB.
        QVariant first;  // the text "first"
        QVariant second; // the text "second"
        Qt::SortOrder order;
        QStringList sorted;
    } cases[] = {
        {ToolListWidget::kType_Size, qint64(3) << 30, qint64(100) << 20, Qt::AscendingOrder, {"second", "first"}},
        {ToolListWidget::kType_Size, qint64(3) << 30, qint64(100) << 20, Qt::DescendingOrder, {"first", "second"}},
        // Case matters: a capital comes first.
        {ToolListWidget::kType_Name, QStringLiteral("a.pdf"), QStringLiteral("B.pdf"), Qt::AscendingOrder,
         {"second", "first"}},
        {ToolListWidget::kType_Default, t0.addSecs(5), t0, Qt::AscendingOrder, {"second", "first"}},
        {ToolListWidget::kType_Modify, t0, t0.addDays(1), Qt::AscendingOrder, {"first", "second"}},
    };
    for (const auto &c : cases) {
        ToolListWidget list;
        list.setSortingEnabled(true);
        Fill(list, {"first", "second"});
        // Found by text: with sorting on, rows move as their data is set.
        QListWidgetItem *first = list.findItems(QStringLiteral("first"), Qt::MatchExactly).value(0);
        QListWidgetItem *second = list.findItems(QStringLiteral("second"), Qt::MatchExactly).value(0);
        ASSERT_TRUE(first && second);
        // Each sort type has its own data role, counted up from Qt::UserRole, so the key must be
        // stored under the role of the type being sorted.
        const int role = Qt::UserRole + int(c.type);
        first->setData(role, c.first);
        second->setData(role, c.second);
        // The items read the type from their list when they are compared, so it has to be set
        // before sortItems runs.
        list.sortType = c.type;
        list.sortOrder = c.order;
        list.sortItems(list.sortOrder);
        EXPECT_EQ(Texts(list), c.sorted) << c.type << " " << c.order;
    }
}

TEST(ToolListSort, EqualKeysAndOtherListsFallBack)
{
    ToolListWidget list;
    list.sortType = ToolListWidget::kType_Size;
    auto *a = new ToolListItem(&list);
    auto *b = new ToolListItem(&list);
    a->setData(Qt::UserRole + 3, qint64(7));
    b->setData(Qt::UserRole + 3, qint64(7));
    // Neither may be less than the other: a sort needs equal items to compare false both ways. The
    // texts are equal too, both being empty.
    EXPECT_FALSE(*a < *b);
    EXPECT_FALSE(*b < *a);

    // Beside a plain list's item it compares texts.
    QListWidget plain;
    // This item belongs to no list, so there is no sort type to go by.
    ToolListItem x(nullptr);
    x.setText(QStringLiteral("b"));
    auto *y = new QListWidgetItem(QStringLiteral("c"), &plain);
    // The numbers contradict the texts on purpose: 100 is not less than 1, but "b" is less than
    // "c", so the comparison is true only if the texts decide.
    y->setData(Qt::UserRole + 3, qint64(1));
    x.setData(Qt::UserRole + 3, qint64(100));
    EXPECT_TRUE(x < *y);
}

namespace {

// Notes what the drop style leaves to its base.
class RecordingStyle : public QCommonStyle
{
public:
    // Paints nothing, so any pixel that changes was drawn by the style under test.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *, QPainter *, const QWidget *) const override
    {
        elements.push_back(element);
    }
    // Mutable because drawPrimitive is const in QStyle and still has to add to the record.
    mutable std::vector<PrimitiveElement> elements;
};

} // namespace

TEST(ToolListDropStyle, DrawsTheMarkerAndLeavesTheRestToItsBase)
{
    auto *base = new RecordingStyle;
    ToolListDropStyle style(base);
    const QColor grey(QStringLiteral("#999999"));
    QImage image(60, 40, QImage::Format_ARGB32);
    QStyleOption option;

    {
        SCOPED_TRACE("between rows: one line at the top");
        image.fill(Qt::white);
        QPainter p(&image);
        // A height of 0 marks a gap between rows. The line covers x 0 to 49 at y 10 and is one
        // pixel thick, so y 11 stays white.
        option.rect = QRect(0, 10, 50, 0);
        style.drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &p);
        // The painter has to let go of the image before its pixels are read.
        p.end();
        EXPECT_EQ(image.pixelColor(0, 10), grey);
        EXPECT_EQ(image.pixelColor(49, 10), grey);
        EXPECT_EQ(image.pixelColor(25, 11), QColor(Qt::white));
    }
    {
        SCOPED_TRACE("on a row: a frame from x 1 to one left of the right edge");
        image.fill(Qt::white);
        QPainter p(&image);
        // This rectangle covers x 0 to 49 and y 5 to 24. The frame's sides stand at x 1 and 48,
        // leaving the outermost columns white, and the middle is not filled.
        option.rect = QRect(0, 5, 50, 20);
        style.drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &p);
        p.end();
        EXPECT_EQ(image.pixelColor(1, 5), grey);
        EXPECT_EQ(image.pixelColor(48, 24), grey);
        EXPECT_EQ(image.pixelColor(1, 15), grey);
        EXPECT_EQ(image.pixelColor(48, 15), grey);
        EXPECT_EQ(image.pixelColor(0, 15), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(49, 15), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(25, 15), QColor(Qt::white));
    }
    // Both markers were drawn without the base being asked.
    EXPECT_TRUE(base->elements.empty());
    QPainter p(&image);
    // A null rectangle also has a height of 0, yet it must go to the base instead of being drawn
    // as a line. Other elements, such as the focus frame, are passed on as well, in the order of
    // the calls.
    option.rect = QRect();
    style.drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &p);
    style.drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p);
    EXPECT_EQ(base->elements, std::vector<QStyle::PrimitiveElement>(
                                  {QStyle::PE_IndicatorItemViewItemDrop, QStyle::PE_FrameFocusRect}));
}
