/*
 * Covers the menu style, the frameless menu and the item delegate that draws separators. The style
 * tests centre on ownership: a proxy style normally takes over the style it is given, which would
 * destroy one that the application or a menu still uses. They therefore build and destroy the
 * proxy and then check that the original style still works. The delegate tests go from recognising
 * a separator row to its size and finally to its pixels.
 */
#include "TestSupport.h"

#include "CMenuStyle.h"
#include "CStyleMenu.h"
#include "CStyledItemDelegate.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyleFactory>

TEST(CMenuStyleTest, SmallIconsAreSixteenPixels)
{
    // This style belongs to nobody else, so the proxy may adopt it and use it directly; the test
    // must not delete it.
    QStyle *base = QStyleFactory::create("Fusion");
    const int baseFrame = base->pixelMetric(QStyle::PM_DefaultFrameWidth);
    CMenuStyle style(base);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_SmallIconSize), 16);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_DefaultFrameWidth), baseFrame);
    EXPECT_EQ(style.baseStyle(), base);
}

TEST(CMenuStyleTest, SharedApplicationStyleIsNotTakenOver)
{
    QStyle *appStyle = QApplication::style();
    QObject *owner = appStyle->parent();
    {
        // The inner scope destroys the proxy before the checks below, which would expose a shared
        // style deleted along with it.
        CMenuStyle style(appStyle);
        EXPECT_EQ(style.pixelMetric(QStyle::PM_SmallIconSize), 16);
        EXPECT_NE(style.baseStyle(), appStyle);
        EXPECT_EQ(appStyle->parent(), owner);
    }
    // The application style survived and still answers for itself.
    EXPECT_EQ(QApplication::style(), appStyle);
    // A proxy style redirects its base's proxy() to itself. Left that way, the application style
    // would point at a destroyed object and drawing the button would crash.
    EXPECT_EQ(appStyle->proxy(), appStyle);
    QPushButton button("ok");
    button.grab();
}

TEST(CMenuStyleTest, StyleSheetStylesStayWithTheirOwners)
{
    // A menu with a style sheet of its own draws through a style-sheet style that
    // only the menu holds: the proxy must leave it alone.
    QMenu own;
    own.addAction("Open");
    own.setStyleSheet("QMenu { background: #102030; }");
    QStyle *ownSheetStyle = own.style();
    // The class is private to Qt, so it can only be recognised by name.
    ASSERT_TRUE(ownSheetStyle->inherits("QStyleSheetStyle"));
    {
        CMenuStyle style(ownSheetStyle);
        EXPECT_NE(style.baseStyle(), ownSheetStyle);
        EXPECT_FALSE(style.baseStyle()->inherits("QStyleSheetStyle"));
        // The object name identifies the kind of style, so the substitute must be a separate
        // instance of the same kind as the application's.
        EXPECT_EQ(style.baseStyle()->objectName(), QApplication::style()->objectName());
        EXPECT_EQ(ownSheetStyle->parent(), nullptr);
    }
    EXPECT_EQ(own.style(), ownSheetStyle);
    // The sampled background shows that the menu still draws through its own sheet after the proxy
    // is gone.
    EXPECT_EQ(testsupport::renderedColor(&own, QPoint(2, 2)), QColor("#102030"));

    // Under an application style sheet the menus are built on the application's
    // own style beneath the sheet, not on a default one.
    QApplication::setStyle(QStyleFactory::create("Windows"));
    // The sheet is set after the style, so the application style becomes a style-sheet wrapper
    // with the Windows style beneath it.
    qApp->setStyleSheet("QMenu { color: #ff0000; }");
    QStyle *appStyle = QApplication::style();
    ASSERT_TRUE(appStyle->inherits("QStyleSheetStyle"));
    {
        QMenu menu;
        menu.addAction("Save");
        auto *style = new CMenuStyle(menu.style());
        // QWidget::setStyle does not take ownership, so the menu is made the parent and the style
        // is deleted with it.
        style->setParent(&menu);
        ASSERT_NE(style->baseStyle(), nullptr);
        EXPECT_EQ(style->baseStyle()->objectName(), "windows");
        EXPECT_NE(style->baseStyle()->parent(), appStyle);
        menu.setStyle(style);
        EXPECT_EQ(menu.style()->pixelMetric(QStyle::PM_SmallIconSize), 16);
        menu.grab();
    }
    EXPECT_EQ(QApplication::style(), appStyle);
    // The application is shared by the tests in the process, so the sheet is removed and Fusion
    // installed before leaving.
    qApp->setStyleSheet(QString());
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QPushButton button("ok");
    button.grab();
}

TEST(CStyleMenuTest, FramelessTranslucentMenu)
{
    CStyleMenu menu;
    EXPECT_TRUE(menu.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(menu.windowFlags() & Qt::NoDropShadowWindowHint);
    EXPECT_EQ(menu.windowType(), Qt::Popup);
    EXPECT_TRUE(menu.testAttribute(Qt::WA_TranslucentBackground));
}

TEST(CStyledItemDelegateTest, SeparatorRowsAreExactMatchesOnly)
{
    QStandardItemModel model;
    // Only the first text counts; different case, surrounding spaces or an empty text make an
    // ordinary row.
    const char *descriptions[] = {"separator", "Separator", " separator", "separator ", ""};
    for (const char *text : descriptions) {
        auto *item = new QStandardItem("row");
        item->setData(QString::fromLatin1(text), Qt::AccessibleDescriptionRole);
        model.appendRow(item);
    }
    CStyledItemDelegate delegate;
    EXPECT_TRUE(delegate.isSeparator(model.index(0, 0)));
    for (int row = 1; row < model.rowCount(); ++row)
        EXPECT_FALSE(delegate.isSeparator(model.index(row, 0))) << row;
    // An invalid index has no data and must simply count as no separator.
    EXPECT_FALSE(delegate.isSeparator(QModelIndex()));

    QStyleOptionViewItem option;
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)), QSize(1, 1));
    EXPECT_NE(delegate.sizeHint(option, model.index(1, 0)), QSize(1, 1));
}

TEST(CStyledItemDelegateTest, ComboSeparatorIsOnePixelLineAcrossTheViewport)
{
    QComboBox combo;
    combo.addItem("First");
    // The combo box marks this row through its accessible description, the same role the delegate
    // reads.
    combo.insertSeparator(1);
    combo.addItem("Second");
    auto *delegate = new CStyledItemDelegate(&combo);
    const QModelIndex separator = combo.model()->index(1, 0);
    ASSERT_TRUE(delegate->isSeparator(separator));

    QListView view;
    view.setModel(combo.model());
    // The view does not own the delegate; the combo does, and it outlives the view because it was
    // declared first.
    view.setItemDelegate(delegate);
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.visualRect(separator).height(), 1);
    const int viewportWidth = view.viewport()->width();

    // Twenty extra columns make it possible to see whether the line runs past the viewport.
    QImage image(viewportWidth + 20, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.rect = QRect(0, 5, 50, 9); // narrower than the viewport
    delegate->paint(&painter, option, separator);
    painter.end();

    // The rectangle spans rows 5 to 13, so the middle is 5 + 9 / 2 = 9 in integer division.
    const int y = 5 + (13 - 5 + 1) / 2;
    const QColor line("#464857");
    EXPECT_EQ(image.pixelColor(0, y), line);
    // The option rectangle is only 50 wide, so a coloured pixel here shows that the width is taken
    // from the viewport.
    EXPECT_EQ(image.pixelColor(viewportWidth - 1, y), line);
    EXPECT_EQ(image.pixelColor(viewportWidth + 5, y), QColor(Qt::white));
    // The rows just above and below stay white, which proves the line is one pixel thick.
    EXPECT_EQ(image.pixelColor(10, y - 1), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(10, y + 1), QColor(Qt::white));
}
