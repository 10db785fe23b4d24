/*
 * Tests a list model that mirrors a recent-files store, and the proxy that sorts its rows. For the
 * model, a fixture writes documents and a list, lets a private store read them and attaches a
 * fresh model; changes made on one side are then checked on the other. Rows fill in lazily:
 * reading a row's data loads it, and a reported change makes it stale until the next read, so the
 * order of reads matters within a test. Most ordering tests use a plain standard item model with
 * the same map role, which lets them choose the sort keys freely.
 */
#include "CFileListItem.h"
#include "CFileListModel.h"
#include "RecentListTestSupport.h"
#include "RencentSortFilterProxyModel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <memory>

using hometest::RecentEntry;

namespace {

class RecentListModelTest : public ::testing::Test
{
protected:
    // Each test gets its own store in a temporary folder, so no entries pass from one test to
    // another or into the process's own store.
    void SetUp() override
    {
        ASSERT_TRUE(m_storeDir.isValid());
        m_store = std::make_unique<CRecentManager>(m_storeDir.path() + QStringLiteral("/recent"));
    }

    // The store reads the list before the model is attached, so the first rows come from the setup
    // and not from reports of added entries.
    void Load(const QVector<RecentEntry> &entries)
    {
        m_fixture.Load(entries, m_store.get());
        m_model = std::make_unique<CFileListModel>();
        m_model->SetupRecentManager(m_store.get());
    }

    // Not a neutral look: asking for DataRole loads the row, which changes what later checks of
    // current see.
    QString PathAt(int row) const
    {
        return m_model->index(row).data(CFileListModel::DataRole).toMap().value(QStringLiteral("path")).toString();
    }

    // Members are destroyed in reverse order: the model goes first, then the store it was given,
    // then the folders.
    QTemporaryDir m_storeDir;
    hometest::RecentFixture m_fixture;
    std::unique_ptr<CRecentManager> m_store;
    std::unique_ptr<CFileListModel> m_model;
};

TEST_F(RecentListModelTest, RowsMirrorTheStoreAndLoadOnlyWhenAskedFor)
{
    Load({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
    ASSERT_EQ(m_model->rowCount(), 5);
    // itemFromIndex() hands out the item without loading it, so the loop can show that all five
    // rows are still empty.
    for (int row = 0; row < 5; ++row) {
        const CFileListItem *item = m_model->itemFromIndex(m_model->index(row));
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->current);
        EXPECT_TRUE(item->userData.isEmpty());
    }
    EXPECT_EQ(m_model->index(2).data(Qt::ToolTipRole).toString(), QStringLiteral("c")) << "name without suffix";
    EXPECT_TRUE(m_model->itemFromIndex(m_model->index(2))->current);
    EXPECT_FALSE(m_model->itemFromIndex(m_model->index(3))->current);
    EXPECT_FALSE(m_model->index(0).data(Qt::DisplayRole).isValid());
    EXPECT_FALSE(m_model->index(5).isValid());
    EXPECT_FALSE(m_model->index(0, 1).isValid());
    // A row has no children, as Qt expects of a flat list model.
    EXPECT_EQ(m_model->rowCount(m_model->index(0)), 0);
}

TEST_F(RecentListModelTest, FollowsTheStoresReports)
{
    Load({{"a"}, {"b"}});
    QSignalSpy count(m_model.get(), &CFileListModel::SignalItemCountChanged);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    // Loads row 1, without which the later check that it is no longer current would prove nothing.
    // The changed spy is already listening, so its count of 1 also shows that loading reports no
    // change.
    EXPECT_EQ(PathAt(1), m_fixture.Doc("b"));

    // Opened again: a change in place, not a new row.
    m_store->AddRecentItem(m_fixture.Doc("b"), {});
    EXPECT_EQ(m_model->rowCount(), 2);
    EXPECT_EQ(count.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(m_model->itemFromIndex(m_model->index(1))->current) << "reloaded when next shown";

    hometest::WriteAll(m_fixture.Doc("c"), "x");
    m_store->AddRecentItem(m_fixture.Doc("c"), {});
    EXPECT_EQ(m_model->rowCount(), 3);
    EXPECT_EQ(count.count(), 1);
    EXPECT_EQ(PathAt(0), m_fixture.Doc("c"));
    EXPECT_EQ(PathAt(2), m_fixture.Doc("b")) << "rows already loaded keep their own data";

    m_model->SlotItemDeleted(7, QString());
    m_model->SlotItemDeleted(-1, QString());
    EXPECT_EQ(m_model->rowCount(), 3);
    EXPECT_EQ(count.count(), 1) << "a report outside the rows changes nothing";

    // Opening b again left it in its place, so the store holds c, a, b. Index 1 is a, and b moves
    // up from row 2 to row 1.
    m_store->RemoveRecentItem(1);
    EXPECT_EQ(m_model->rowCount(), 2);
    EXPECT_EQ(count.count(), 2);
    EXPECT_EQ(PathAt(1), m_fixture.Doc("b"));

    // Two rows go at once but the count is reported once, from 2 to 3.
    m_model->RemoveAllItem();
    EXPECT_EQ(m_model->rowCount(), 0);
    EXPECT_EQ(m_store->GetRecentCount(), 0);
    EXPECT_EQ(count.count(), 3);
}

TEST_F(RecentListModelTest, UserActionsGoToTheStore)
{
    // b starts out pinned, so the same call made on both rows pins a and unpins b: it toggles.
    Load({{"a"}, {"b", true, 50, 10}});
    m_model->PinFileItem(m_model->index(0));
    m_model->PinFileItem(m_model->index(1));
    EXPECT_TRUE(m_store->GetRecentInfoByIndex(0).value(QStringLiteral("pin")).toBool());
    EXPECT_FALSE(m_store->GetRecentInfoByIndex(1).value(QStringLiteral("pin")).toBool());
    EXPECT_TRUE(m_model->index(0).data(CFileListModel::DataRole).toMap().value(QStringLiteral("pin")).toBool());

    const QString renamed = m_fixture.Doc("a2");
    m_model->RenameFileItem(m_model->index(0), renamed);
    EXPECT_EQ(PathAt(0), renamed);

    // setData changes only the model's copy (of a loaded row).
    ASSERT_EQ(m_model->index(1).data(Qt::ToolTipRole).toString(), QStringLiteral("b"));
    EXPECT_TRUE(m_model->setData(m_model->index(1), QStringLiteral("shown"), CFileListModel::NameRole));
    EXPECT_EQ(m_model->index(1).data(Qt::ToolTipRole).toString(), QStringLiteral("shown"));
    EXPECT_EQ(m_store->GetRecentInfoByIndex(1).value(QStringLiteral("fileName")).toString(), QStringLiteral("b"));
    EXPECT_FALSE(m_model->setData(m_model->index(1), 1, Qt::DisplayRole));
    EXPECT_FALSE(m_model->setData(QModelIndex(), 1, CFileListModel::PinRole));

    // Operations on another model's index do nothing.
    QStandardItemModel other(2, 1);
    m_model->RemoveFileItem(other.index(0, 0));
    EXPECT_EQ(m_store->GetRecentCount(), 2);
}

TEST_F(RecentListModelTest, PathsMatchBySameFile)
{
    Load({{"a"}, {"b"}, {"gone", false, 0, 0, false, true}});
    // A spelling with a detour names the same file; the row has never been shown.
    const QString detour = QFileInfo(m_fixture.Doc("b")).absolutePath() + QStringLiteral("/../") +
                           QFileInfo(QFileInfo(m_fixture.Doc("b")).absolutePath()).fileName() + QStringLiteral("/b.pdf");
    EXPECT_EQ(m_model->indexFromKey(detour).row(), 1);
    // The key equals the stored path letter for letter and still finds nothing, because no file
    // exists there.
    EXPECT_FALSE(m_model->indexFromKey(m_fixture.Doc("gone")).isValid()) << "a missing file matches nothing";
    EXPECT_FALSE(m_model->indexFromKey(QString()).isValid());

    // The argument is an upper limit: 2 gives the first two paths, 10 the three there are. The
    // missing file is listed although it cannot be looked up.
    EXPECT_EQ(hometest::Names(m_model->GetFileList(2)), QStringList({"a", "b"}));
    EXPECT_EQ(m_model->GetFileList(10).size(), 3);

    m_model->RemoveFileItem(detour);
    EXPECT_EQ(m_store->GetRecentCount(), 2);
    EXPECT_EQ(hometest::Names(m_model->GetFileList(5)), QStringList({"a", "gone"}));
    m_model->RemoveFileItem(m_fixture.Doc("gone"));
    EXPECT_EQ(m_store->GetRecentCount(), 2);
}

// Display order under the descending sort.
struct OrderKey
{
    const char *name;
    bool pin;
    int pinTime;
    int openTime;
};

// Builds the source rows in the order given and reads the names back through the proxy.
// QSortFilterProxyModel sorts stably, also in descending order, so entries with equal keys keep
// the order they had in keys.
QStringList SortedNames(const QVector<OrderKey> &keys)
{
    QStandardItemModel source;
    for (const OrderKey &key : keys) {
        auto *item = new QStandardItem;
        item->setData(QVariantMap{{"fileName", key.name},
                                  {"pin", key.pin},
                                  {"pinTime", key.pinTime},
                                  {"openTime", key.openTime}},
                      CFileListModel::DataRole);
        source.appendRow(item);
    }
    RencentSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.sort(0, Qt::DescendingOrder);
    QStringList names;
    for (int row = 0; row < proxy.rowCount(); ++row)
        names << proxy.index(row, 0).data(CFileListModel::DataRole).toMap().value("fileName").toString();
    return names;
}

TEST(RecentOrderTest, PinnedFirstThenPinTimeThenOpenTime)
{
    // Two cases in numbers: u1 carries pin time 999 but is not pinned, so open time decides and u2
    // leads with 2 against 1. Among pinned entries, p1 with pin time 1 leads one with pin time 0,
    // although that one was opened at 900 and p1 at 1.
    const struct
    {
        const char *what;
        QVector<OrderKey> keys;
        QStringList expected;
    } cases[] = {
        {"a pinned entry opened long ago leads", {{"new", false, 0, 900}, {"old", true, 5, 1}}, {"old", "new"}},
        {"most recently pinned first", {{"p100", true, 100, 50}, {"p200", true, 200, 10}}, {"p200", "p100"}},
        {"a pin time ranks above none", {{"none", true, 0, 900}, {"p1", true, 1, 1}}, {"p1", "none"}},
        {"unpinned by open time, unpin time ignored", {{"u1", false, 999, 1}, {"u2", false, 0, 2}}, {"u2", "u1"}},
        {"pinned without pin times by open time", {{"a", true, 0, 1}, {"b", true, 0, 3}}, {"b", "a"}},
        {"equal keys keep the store order", {{"first", false, 0, 7}, {"second", false, 0, 7}}, {"first", "second"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SortedNames(c.keys), c.expected) << c.what;
}

TEST(RecentOrderTest, IsAStrictWeakOrdering)
{
    // Every mix of pin, pin time and open time, pinned entries with and without pin times among them.
    QStandardItemModel source;
    // These values can expose a circular order. If pinned entries were compared by open time
    // whenever one pin time is 0, then, written as (pin time, open time), (200, 1) would rank
    // below (0, 5), that below (100, 10), and that again below (200, 1).
    const int pins[] = {0, 1};
    const int pinTimes[] = {0, 100, 200};
    const int openTimes[] = {1, 5, 10};
    for (int pin : pins)
        for (int pinTime : pinTimes)
            for (int openTime : openTimes) {
                auto *item = new QStandardItem;
                item->setData(QVariantMap{{"pin", pin == 1}, {"pinTime", pinTime}, {"openTime", openTime}},
                              CFileListModel::DataRole);
                source.appendRow(item);
            }
    RencentSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    // 2 x 3 x 3 combinations make 18 rows, so the innermost loop tries up to 18 x 18 x 18 = 5832
    // triples.
    const int n = source.rowCount();
    // lessThan() takes indexes of the source model. It is asked directly, since one sorted result
    // could look right while some pairs break the rules.
    auto less = [&](int a, int b) { return proxy.lessThan(source.index(a, 0), source.index(b, 0)); };
    auto equivalent = [&](int a, int b) { return !less(a, b) && !less(b, a); };
    for (int a = 0; a < n; ++a) {
        ASSERT_FALSE(less(a, a));
        for (int b = 0; b < n; ++b) {
            ASSERT_FALSE(less(a, b) && less(b, a)) << a << " " << b;
            for (int c = 0; c < n; ++c) {
                if (less(a, b) && less(b, c)) {
                    ASSERT_TRUE(less(a, c)) << a << " " << b << " " << c;
                }
                // Ties must carry over too, or a sort may return any order. Unpinned rows provide
                // them: with open time 5, pin times 0, 100 and 200 should all tie, as pin time
                // does not count there.
                if (equivalent(a, b) && equivalent(b, c)) {
                    ASSERT_TRUE(equivalent(a, c)) << a << " " << b << " " << c;
                }
            }
        }
    }
}

TEST_F(RecentListModelTest, TheStoresOwnMapsSortPinnedFirst)
{
    // The store hands "pin" and "pinTime" on as it holds them; the order must read them.
    Load({{"recent", false, 0, 900}, {"pinned", true, 30, 5}, {"older", false, 0, 100}});
    // The source rows are recent, pinned, older, so the expected order is rows 1, 0, 2: the pin
    // outweighs an open time of only 5, and the other two follow with 900 before 100.
    RencentSortFilterProxyModel proxy;
    proxy.setSourceModel(m_model.get());
    proxy.sort(0, Qt::DescendingOrder);
    QStringList names;
    for (int row = 0; row < proxy.rowCount(); ++row)
        names << proxy.index(row, 0).data(Qt::ToolTipRole).toString();
    EXPECT_EQ(names, QStringList({"pinned", "recent", "older"}));
}

} // namespace
