/*
 * Exercises the popup list of open tabs at three levels: its model alone, the popup widget with
 * its view and delegate, and the popup opened from the count button of a real tab bar. The popup
 * tests fill a widget with numbered labels, open it, send mouse events to the view's viewport and
 * read the outcome from signal spies. Some requests travel through the event queue, so results are
 * checked after settle() has run it. A row number in the list is also the index of the tab it
 * stands for, and that is what the signals carry.
 */
#include "CTabBar.h"
#include "CTabListDelegate.h"
#include "CTabListModel.h"
#include "CTabListView.h"
#include "CTabListWidget.h"
#include "TRApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Reads the rows in order through LabelRole, so one comparison covers count, order and text
// together.
QStringList labels(const CTabListModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.data(model.index(row, 0), CTabListModel::LabelRole).toString();
    return out;
}

// Labels count from 0, so a label tells which row it was added at: a count of 3 gives doc0.pdf,
// doc1.pdf and doc2.pdf.
void fill(CTabListWidget &list, int count)
{
    for (int i = 0; i < count; ++i)
        list.AddTabItem(QStringLiteral("doc%1.pdf").arg(i));
}

// The list as the tab bar opens it, with `current` as the selected tab.
void open(CTabListWidget &list, int current)
{
    // The row is selected before show(), so the list is already on the right tab when it appears.
    list.SelectTabItem(current);
    list.move(100, 100);
    list.show();
    // A fatal assertion needs a function returning void and leaves only this helper; the calling
    // test carries on after a failure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
}

// visualRect() answers in viewport coordinates and moves with scrolling, so the point belongs to
// view->viewport() and must be taken once the list is open.
QPoint rowCentre(CTabListView *view, int row)
{
    return view->visualRect(view->model()->index(row, 0)).center();
}

// Takes the rectangle from the delegate itself, so these tests follow any change to the button's
// size or place.
QPoint buttonCentre(CTabListView *view, int row)
{
    return CTabListDelegate::ButtonRect(view->visualRect(view->model()->index(row, 0))).center();
}

// Delivered at once: QTest moves the real pointer, which arrives some time later.
void moveTo(QWidget *widget, const QPoint &pos)
{
    // No button is held, so the widget sees a hover and not a drag.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

void settle()
{
    // Handling one event may post another; the second pass gives such follow-up work its turn.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

TEST(TabListModel, EditsKeepTheLabelsInBarOrder)
{
    CTabListModel model;
    for (const char *name : {"a", "b", "c", "d", "e"})
        model.AddTabItem(QString::fromLatin1(name));
    // The second argument is the row the item has afterwards: b leaves row 1 and ends at row 3,
    // behind c and d. Qt's own moveRows() would name the row to insert before, which is 4 for this
    // move.
    model.MoveTabItem(1, 3);
    EXPECT_EQ(labels(model), QStringList({"a", "c", "d", "b", "e"}));
    model.MoveTabItem(3, 0);
    EXPECT_EQ(labels(model), QStringList({"b", "a", "c", "d", "e"}));
    // A target past the end is cut to the last row, so 99 acts as 4 here and b becomes the last
    // item.
    model.MoveTabItem(0, 99);
    EXPECT_EQ(labels(model), QStringList({"a", "c", "d", "e", "b"}));
    // Row 2 of a, c, d, e, b is d, which takes the new name. Deleting row 0 then drops a and
    // shifts the rest up by one.
    model.UpdateTabItem(2, QStringLiteral("renamed"));
    model.DeleteTabItem(0);
    EXPECT_EQ(labels(model), QStringList({"c", "renamed", "e", "b"}));

    // Only the label role carries data, so the base painting draws no text.
    const QModelIndex first = model.index(0, 0);
    EXPECT_FALSE(model.data(first, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.setData(first, QStringLiteral("x"), Qt::DisplayRole));
}

TEST(TabListModel, RowsOutsideTheListAreRefused)
{
    CTabListModel model;
    for (const char *name : {"a", "b", "c"})
        model.AddTabItem(QString::fromLatin1(name));
    // Used as a parent below. The list is flat, so anything asked for beneath a row has to be
    // refused.
    const QModelIndex valid = model.index(0, 0);
    struct Case
    {
        const char *what;
        bool result;
    };
    // The calls run while this array is being filled, one after another on the same model. With
    // three rows, position 4 is the first one past the end for an insertion, and removing two rows
    // from row 2 would reach 2 + 2 = 4, beyond the count of 3.
    const Case cases[] = {
        {"insert at -1", model.insertRows(-1, 1)},
        {"insert past the end", model.insertRows(4, 1)},
        {"insert none", model.insertRows(0, 0)},
        {"insert under a row", model.insertRows(0, 1, valid)},
        {"remove at -1", model.removeRows(-1, 1)},
        {"remove at the end", model.removeRows(3, 1)},
        {"remove past the end", model.removeRows(2, 2)},
        {"remove none", model.removeRows(0, 0)},
        {"move past the end", model.moveRows(QModelIndex(), 2, 2, QModelIndex(), 0)},
        {"move from -1", model.moveRows(QModelIndex(), -1, 1, QModelIndex(), 0)},
        {"move to -1", model.moveRows(QModelIndex(), 0, 1, QModelIndex(), -1)},
        {"move none", model.moveRows(QModelIndex(), 0, 0, QModelIndex(), 1)},
        {"move across parents", model.moveRows(QModelIndex(), 0, 1, valid, 0)},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(c.result) << c.what;
    // The outcome of these calls shows only in the labels: they must still be a, b, c, which also
    // proves that none of the refused calls above changed anything.
    model.DeleteTabItem(3);
    model.DeleteTabItem(-1);
    model.UpdateTabItem(3, QStringLiteral("x"));
    EXPECT_EQ(labels(model), QStringList({"a", "b", "c"}));
    // There is one column and the rows end at 2, so column 1 and row 3 have no index.
    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_FALSE(model.index(3, 0).isValid());
    // A row must report no children, or a view could take the list for a tree.
    EXPECT_EQ(model.rowCount(valid), 0);
}

TEST(TabListModel, AnIndexKeptAcrossARemovalNamesNoItem)
{
    CTabListModel model;
    model.AddTabItem(QStringLiteral("a"));
    model.AddTabItem(QStringLiteral("b"));
    // A plain QModelIndex is not adjusted by the model, unlike a persistent one: it still says row
    // 1 after the removal leaves only row 0.
    const QModelIndex last = model.index(1, 0);
    model.DeleteTabItem(1);
    // The lookup gives null for such an index, and reading or writing through it is refused, so a
    // stale index does no harm.
    EXPECT_EQ(model.itemFromIndex(last), nullptr);
    EXPECT_FALSE(model.data(last, CTabListModel::LabelRole).isValid());
    EXPECT_FALSE(model.setData(last, QStringLiteral("x"), CTabListModel::LabelRole));
}

TEST(TabList, ShowsUpToEightRowsAndScrollsTheRest)
{
    // The heights grow by 32 a row over a fixed 10: one row gives 32 + 10 = 42 and eight give 256
    // + 10 = 266. Twenty rows stay at the height of eight.
    const struct
    {
        int tabs;
        int height;
    } cases[] = {{1, 42}, {8, 266}, {20, 266}};
    for (const auto &c : cases) {
        CTabListWidget list;
        fill(list, c.tabs);
        open(list, 0);
        EXPECT_EQ(list.listView()->height(), c.height) << c.tabs << " tabs";
        EXPECT_EQ(list.height(), c.height) << c.tabs << " tabs";
        // A scroll bar has a range only when something is hidden, so its maximum is above 0 just
        // for the case with more than eight tabs.
        EXPECT_EQ(list.listView()->verticalScrollBar()->maximum() > 0, c.tabs > 8) << c.tabs << " tabs";
    }
}

TEST(TabList, OpeningHighlightsTheCurrentTabWithoutReportingAChoice)
{
    CTabListWidget list;
    fill(list, 20);
    QSignalSpy chosen(&list, &CTabListWidget::SignalCurrentChanged);
    // Row 14 lies below the first eight rows, 0 to 7, so it can be in sight only if opening
    // scrolls to it.
    open(list, 14);
    settle();
    CTabListView *view = list.listView();
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), 14);
    // The rectangle of a row scrolled out of sight falls outside the viewport, so this checks the
    // scrolling and not only the selection.
    EXPECT_TRUE(view->viewport()->rect().contains(rowCentre(view, 14)));
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_TRUE(list.isVisible());
}

TEST(TabList, ClickingARowChoosesItsTabAlsoWhenItIsTheViewsCurrentRow)
{
    CTabListWidget list;
    fill(list, 5);
    QSignalSpy chosen(&list, &CTabListWidget::SignalCurrentChanged);
    QSignalSpy closing(&list, &CTabListWidget::SignalCloseCurrent);
    open(list, 0);
    CTabListView *view = list.listView();

    // The centre of a row lies off its close button, so this counts as a choice of the tab.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, 3));
    settle();
    ASSERT_EQ(chosen.count(), 1);
    // takeFirst() also removes the record, so the spy counts from 0 again for the second click.
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 3);

    // The bar hid the list and the user selected tab 0 in the bar; the list opens
    // again and row 3 is still the view's current row.
    list.hide();
    open(list, 0);
    // The view's current row does not change with this click, so a list that reported only changes
    // of the current row would stay silent.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, 3));
    settle();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 3);
    EXPECT_EQ(closing.count(), 0);
}

TEST(TabList, PressingACloseButtonAsksToCloseThatTabOnly)
{
    CTabListWidget list;
    fill(list, 5);
    QSignalSpy chosen(&list, &CTabListWidget::SignalCurrentChanged);
    QSignalSpy closing(&list, &CTabListWidget::SignalCloseCurrent);
    open(list, 1);
    CTabListView *view = list.listView();
    // No row is added or removed in this test, so the plain index stays usable for the comparison
    // at the end.
    const QModelIndex before = view->currentIndex();

    // The pointer goes over the button before the press, as it would with a real mouse, so the
    // delegate has seen the hover first.
    moveTo(view->viewport(), buttonCentre(view, 2));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, buttonCentre(view, 2));
    // The request travels queued: nothing before the press has been handled.
    EXPECT_EQ(closing.count(), 0);
    settle();
    // The press alone makes the request; the button does not wait for the release.
    ASSERT_EQ(closing.count(), 1);
    EXPECT_EQ(closing.first().at(0).toInt(), 2);
    // The release ends on the same row, yet it must count neither as a choice of tab 2 nor as a
    // second request to close it.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, buttonCentre(view, 2));
    settle();
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(view->currentIndex(), before);
    EXPECT_EQ(closing.count(), 1);
}

TEST(TabList, TheCloseButtonFollowsThePointer)
{
    CTabListWidget list;
    fill(list, 3);
    open(list, 0);
    CTabListView *view = list.listView();
    auto *delegate = qobject_cast<CTabListDelegate *>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);

    moveTo(view->viewport(), buttonCentre(view, 1));
    settle();
    EXPECT_EQ(delegate->buttonState(), int(QStyle::State_MouseOver));
    EXPECT_EQ(delegate->buttonRow(), 1);
    // This point is 30 pixels left of the centre, still in row 1 but off the button. Leaving the
    // button is enough to reset its state; the pointer need not leave the row.
    moveTo(view->viewport(), rowCentre(view, 1) - QPoint(30, 0));
    settle();
    EXPECT_EQ(delegate->buttonState(), int(QStyle::State_Enabled));
}

TEST(TabList, TabEditsThatMoveTheCurrentRowReportNoChoice)
{
    CTabListWidget list;
    fill(list, 6);
    QSignalSpy chosen(&list, &CTabListWidget::SignalCurrentChanged);
    open(list, 0);
    CTabListView *view = list.listView();
    // Makes row 3 the view's current row, so that deleting it below forces the view to move on to
    // another one.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, 3));
    settle();
    ASSERT_EQ(chosen.count(), 1);
    chosen.clear();

    // Closing, moving or adding other tabs in the bar must not select a tab through
    // the list's moving current row.
    list.DeleteTabItem(3);
    list.MoveTabItem(2, 0);
    list.AddTabItem(QStringLiteral("new.pdf"));
    list.DeleteTabItem(0);
    settle();
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(labels(*view->listModel()),
              QStringList({"doc0.pdf", "doc1.pdf", "doc4.pdf", "doc5.pdf", "new.pdf"}));
}

TEST(TabList, ClosingThePopupOnlyHidesIt)
{
    CTabListWidget list;
    fill(list, 2);
    open(list, 0);
    // close() returns false because the close is not accepted, yet the popup is hidden. The same
    // object and its rows can be opened again.
    EXPECT_FALSE(list.close());
    EXPECT_FALSE(list.isVisible());
    open(list, 1);
    EXPECT_TRUE(list.isVisible());
}

TEST(TabList, TheSkinGivesColoursAndGlyphs)
{
    CTabListWidget list;
    fill(list, 3);
    // No check looks at this row; it is there for the saved picture, where a label too long for
    // the list can be seen.
    list.AddTabItem(QStringLiteral("a rather long name of a document that does not fit the list.pdf"));
    open(list, 1);
    CTabListView *view = list.listView();
    // The expected colours follow the skin in use, so the test holds under the dark skin and under
    // the other.
    const bool dark = TRApplication::CurrentSkinFolder() == QLatin1String("dark");
    EXPECT_EQ(view->textColor(), dark ? QColor(255, 255, 255, 245) : QColor("#1A1B1F"));
    EXPECT_EQ(view->hoverColor(), dark ? QColor(255, 255, 255, 25) : QColor(0, 0, 0, 15));
    EXPECT_EQ(view->pressedColor(), dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 25));
    // A pixmap is null when its path cannot be loaded, so this proves that each path leads to a
    // readable image.
    for (const QString &path : {view->closeNormalIcon(), view->closeHoverIcon(), view->checkedIcon()})
        EXPECT_FALSE(QPixmap(path).isNull()) << path.toStdString();

    // The selected row carries the checked glyph; the others show nothing there.
    const QImage shot = view->viewport()->grab().toImage();
    // save() does not create folders, hence mkpath(). TAVRIN_TEST_OUTPUT has to be a string
    // literal, because the next line joins the file name to it at compile time.
    QDir().mkpath(QStringLiteral(TAVRIN_TEST_OUTPUT));
    list.grab().save(QStringLiteral(TAVRIN_TEST_OUTPUT "/tab_list.png"));
    // Counts the pixels in the 16 by 16 glyph square of a row that differ from the row's
    // background, so 0 means that nothing is drawn there.
    const auto glyphInk = [&](int row) {
        const QRect r = view->visualRect(view->model()->index(row, 0));
        const QRect glyph(r.left() + 8, r.top() + 6, 16, 16);
        // The image is in device pixels and the rectangles are in logical ones, hence the factor:
        // at a ratio of 2, x = 8 becomes 16. The background sample lies 4 device pixels to the
        // left of the glyph.
        const QColor back = shot.pixelColor(glyph.topLeft() * shot.devicePixelRatio() - QPoint(4, 0));
        int ink = 0;
        // QRect::bottom() and right() are the last row and column inside the rectangle, so the
        // loops include them.
        for (int y = glyph.top(); y <= glyph.bottom(); ++y)
            for (int x = glyph.left(); x <= glyph.right(); ++x)
                ink += shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio()) != back;
        return ink;
    };
    EXPECT_GT(glyphInk(1), 10);
    EXPECT_EQ(glyphInk(0), 0);
    EXPECT_EQ(glyphInk(2), 0);
}

TEST(TabList, PropertiesWithoutADelegateAreNeutral)
{
    CTabListView view;
    // Without a delegate there is nowhere to keep the values: the setters must do nothing, and the
    // getters answer with an invalid colour and an empty path.
    view.setItemDelegate(nullptr);
    view.setTextColor(Qt::red);
    view.setCheckedIcon(QStringLiteral(":/nothing.png"));
    EXPECT_FALSE(view.textColor().isValid());
    EXPECT_TRUE(view.checkedIcon().isEmpty());
}

// The list as the window uses it: opened from the count button of a tab bar.
TEST(TabList, ChoosingAndClosingRowsActOnTheBarsTabs)
{
    QWidget window;
    window.setGeometry(100, 100, 1000, 200);
    auto *bar = new CTabBar(&window);
    bar->setGeometry(0, 0, 900, 40);
    auto *button = new QPushButton(QStringLiteral("3"), &window);
    button->setObjectName(QStringLiteral("tab_num"));
    button->setGeometry(920, 8, 40, 24);
    QObject::connect(button, &QPushButton::clicked, bar, &CTabBar::SlotClickedNum);
    // Declared after the window, so the pages are destroyed before it. A widget leaves its parent
    // when destroyed, so the window does not delete them again.
    QWidget pages[3];
    for (QWidget &page : pages)
        bar->AddTab(QStringLiteral("t"), false, &page, true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The popup is a child of the bar and is already there before the button is first clicked.
    auto *list = bar->findChild<CTabListWidget *>();
    ASSERT_NE(list, nullptr);
    CTabListView *view = list->listView();
    QSignalSpy closeTab(bar, &CTabBar::SignalCloseTab);

    bar->SetCurrentIndex(0);
    button->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    // Row 2 stands for tab 2, so the bar must switch to it and the popup must hide.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, 2));
    settle();
    EXPECT_EQ(bar->currentIndex(), 2);
    EXPECT_FALSE(list->isVisible());

    // Back on tab 0 through the bar; row 2 is still the view's current row.
    bar->SetCurrentIndex(0);
    button->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, 2));
    settle();
    EXPECT_EQ(bar->currentIndex(), 2);
    EXPECT_FALSE(list->isVisible());

    // The bar is on tab 2 now and the close button of row 1 is pressed: the request names tab 1,
    // the popup hides and the current tab stays the same.
    button->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    moveTo(view->viewport(), buttonCentre(view, 1));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, buttonCentre(view, 1));
    settle();
    ASSERT_EQ(closeTab.count(), 1);
    EXPECT_EQ(closeTab.at(0).at(0).toInt(), 1);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(bar->currentIndex(), 2);
}
