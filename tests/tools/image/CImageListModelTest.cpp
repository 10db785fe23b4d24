// The image list model: roles, lazy thumbnails, moves, sorts and the per-run bookkeeping.
#include "CImageListModel.h"

#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>

using namespace tooltest;

namespace {

// Small PNG files are written to a temporary folder, added to a model as rows, and the model is
// then driven through its public calls and the item-model interface. Results are read back through
// the roles, mostly as the list of file names in row order, and signal spies check that changes
// are announced, and that calls without effect are silent where that is promised. Reading a role
// has a side effect: it loads that row's thumbnail. A test about lazy loading must therefore look
// at the item itself before it asks for data. Models are local to each test and the folder
// outlives them.
class ImageModelTest : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // An existing file of that name is overwritten, which the thumbnail test uses to change an
    // image behind the model's back.
    QString Png(const QString &name, QSize size = QSize(4, 4))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(Path(name), "PNG"));
        return Path(name);
    }
    // A model of the named images, added in order.
    void Fill(CImageListModel &model, const QStringList &names)
    {
        for (const QString &name : names)
            model.AddImageItem(Png(name));
    }
    // Goes through data(), so calling this also triggers the lazy thumbnail loading of the rows it
    // reads.
    static QStringList Names(const CImageListModel &model)
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.index(row, 0).data(CImageListModel::FileNameRole).toString();
        return names;
    }

    QTemporaryDir m_dir;
};

// The target is a row plus a side, and taking the item out shifts the rows behind it. Moving down
// ends at to - 1 for before and at to for after; moving up ends at to for before and at to + 1 for
// after. So 2 before 3 and 2 after 1 both end at row 2 and count as no move.
TEST_F(ImageModelTest, MovesEndAtTheRowTheyName)
{
    const struct
    {
        int from, to;
        bool before;
        QStringList order; // empty: nothing moves and nothing is emitted
        // The row the moved item ends at, which the selection signal must name so that the view
        // can follow it.
        int selected;
    } cases[] = {
        {2, 3, true, {}, -1},
        {2, 1, false, {}, -1},
        {2, 2, true, {}, -1},
        {2, 3, false, {"0.png", "1.png", "3.png", "2.png", "4.png"}, 3},
        {2, 0, true, {"2.png", "0.png", "1.png", "3.png", "4.png"}, 0},
        {0, 4, false, {"1.png", "2.png", "3.png", "4.png", "0.png"}, 4},
        {4, 1, true, {"0.png", "4.png", "1.png", "2.png", "3.png"}, 1},
        {5, 1, true, {}, -1},
        {1, -1, true, {}, -1},
    };
    for (const auto &c : cases) {
        // A fresh model for each case, so every move starts from the same order and the expected
        // lists can be read on their own.
        CImageListModel model;
        Fill(model, {"0.png", "1.png", "2.png", "3.png", "4.png"});
        const QStringList before = Names(model);
        // The spies are created after filling, so they see only what the move itself emits.
        QSignalSpy select(&model, &CImageListModel::SignalSelectItem);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.MoveImageItem(c.from, c.to, c.before);
        const QString what = QStringLiteral("%1,%2,%3").arg(c.from).arg(c.to).arg(c.before);
        if (c.order.isEmpty()) {
            EXPECT_EQ(Names(model), before) << what.toStdString();
            EXPECT_EQ(select.count(), 0) << what.toStdString();
            // An unchanged order alone would not show this: taking a row out and putting it back
            // gives the same names but disturbs views and selections.
            EXPECT_EQ(removed.count(), 0) << what.toStdString();
        } else {
            EXPECT_EQ(Names(model), c.order) << what.toStdString();
            // Exactly one selection request per move; fatal, because the next line reads it.
            ASSERT_EQ(select.count(), 1) << what.toStdString();
            EXPECT_EQ(select.at(0).at(0).toModelIndex().row(), c.selected) << what.toStdString();
        }
    }
}

// The last argument is the row where the item ends up, unlike Qt's usual convention of the row to
// insert before. Moving the first of three rows to the end is therefore 2 here, not 3.
TEST_F(ImageModelTest, MoveRowsTakesTheFinalRowAndRefusesWhatLiesOutside)
{
    CImageListModel model;
    Fill(model, {"a.png", "b.png", "c.png"});
    EXPECT_FALSE(model.moveRows(QModelIndex(), 1, 1, QModelIndex(), 1));
    EXPECT_TRUE(model.moveRows(QModelIndex(), 0, 1, QModelIndex(), 2));
    EXPECT_EQ(Names(model), (QStringList{"b.png", "c.png", "a.png"}));
    EXPECT_TRUE(model.moveRows(QModelIndex(), 2, 1, QModelIndex(), 0));
    EXPECT_EQ(Names(model), (QStringList{"a.png", "b.png", "c.png"}));
    // Each tuple is source row, count and final row in a list of three. They cover a target past
    // the end, a source past the end, a block that runs over the end, a negative source, and two
    // rows starting at 2, where the second would need row 3. None may change the order.
    for (auto args : {std::make_tuple(0, 1, 3), std::make_tuple(3, 1, 0), std::make_tuple(1, 3, 0),
                      std::make_tuple(-1, 1, 0), std::make_tuple(0, 2, 2)})
        EXPECT_FALSE(model.moveRows(QModelIndex(), std::get<0>(args), std::get<1>(args), QModelIndex(),
                                    std::get<2>(args)));
    EXPECT_EQ(Names(model), (QStringList{"a.png", "b.png", "c.png"}));

    // Up and down stop at the ends.
    model.MoveItemUp(model.index(0, 0));
    model.MoveItemDown(model.index(2, 0));
    EXPECT_EQ(Names(model), (QStringList{"a.png", "b.png", "c.png"}));
    // Down from row 0 gives b, a, c; up from row 2 then lifts c over a, giving b, c, a.
    model.MoveItemDown(model.index(0, 0));
    model.MoveItemUp(model.index(2, 0));
    EXPECT_EQ(Names(model), (QStringList{"b.png", "c.png", "a.png"}));
}

TEST_F(ImageModelTest, SortsByEachKeyAndOrder)
{
    CImageListModel model;
    Fill(model, {"img2.png", "a.png", "img10.png", "B.png"});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.SortImageItemsByName(Qt::AscendingOrder);
    // Plain character order: capitals come before small letters, so B precedes a, and img10
    // precedes img2 because 1 is less than 2. Numbers inside names are not compared as numbers.
    EXPECT_EQ(Names(model), (QStringList{"B.png", "a.png", "img10.png", "img2.png"}));
    // A sort is announced as one change covering rows 0 to 3, not as one signal per row.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 3);
    model.SortImageItemsByName(Qt::DescendingOrder);
    EXPECT_EQ(Names(model), (QStringList{"img2.png", "img10.png", "a.png", "B.png"}));
    // Added within one clock tick, they still come back in the order of adding.
    model.SortImageItemsByDefault(Qt::AscendingOrder);
    EXPECT_EQ(Names(model), (QStringList{"img2.png", "a.png", "img10.png", "B.png"}));
    model.SortImageItemsByDefault(Qt::DescendingOrder);
    EXPECT_EQ(Names(model), (QStringList{"B.png", "img10.png", "a.png", "img2.png"}));

    // Sizes and modification times come from the files.
    CImageListModel sized;
    // Only the lengths matter here. They are added as 300, 10, 100, so neither the order of adding
    // nor the alphabet would give the expected result by chance.
    sized.AddImageItem(MakeFile(Path("big.png"), 300));
    sized.AddImageItem(MakeFile(Path("small.png"), 10));
    sized.AddImageItem(MakeFile(Path("mid.png"), 100));
    sized.SortImageItemsBySize(Qt::AscendingOrder);
    EXPECT_EQ(Names(sized), (QStringList{"small.png", "mid.png", "big.png"}));
    sized.SortImageItemsBySize(Qt::DescendingOrder);
    EXPECT_EQ(Names(sized), (QStringList{"big.png", "mid.png", "small.png"}));
    // The times are set explicitly, since files written in quick succession could share a
    // timestamp. Small is 30 seconds old and big 10, so ascending means oldest first.
    const QDateTime now = QDateTime::currentDateTime();
    for (auto [name, age] : {std::make_pair("big.png", 10), std::make_pair("small.png", 30), std::make_pair("mid.png", 20)}) {
        QFile f(Path(QLatin1String(name)));
        // Qt can set a file's time only while the file is open.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(now.addSecs(-age), QFileDevice::FileModificationTime));
    }
    // The model is filled after the times are set, so the test holds whether they are read when
    // adding or when sorting.
    CImageListModel dated;
    for (const char *name : {"big.png", "small.png", "mid.png"})
        dated.AddImageItem(Path(QLatin1String(name)));
    dated.SortImageItemsByModify(Qt::AscendingOrder);
    EXPECT_EQ(Names(dated), (QStringList{"small.png", "mid.png", "big.png"}));

    // One item: nothing to report.
    CImageListModel one;
    Fill(one, {"x.png"});
    QSignalSpy oneChanged(&one, &QAbstractItemModel::dataChanged);
    one.SortImageItemsByName(Qt::AscendingOrder);
    EXPECT_EQ(oneChanged.count(), 0);
}

TEST_F(ImageModelTest, RolesFollowTheState)
{
    CImageListModel model;
    Fill(model, {"photo.png"});
    // This index is kept for the whole test. That works because no row is inserted, removed or
    // moved in this model.
    const QModelIndex index = model.index(0, 0);
    EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), QStringLiteral("photo.png"));
    EXPECT_EQ(index.data(CImageListModel::FilePathRole).toString(), Path("photo.png"));
    EXPECT_FALSE(index.data(Qt::DisplayRole).isValid());
    // File name and tool tip are derived values: setData refuses them and reports so with false.
    EXPECT_FALSE(model.setData(index, QStringLiteral("x"), CImageListModel::FileNameRole));
    EXPECT_FALSE(model.setData(index, QStringLiteral("x"), Qt::ToolTipRole));

    // A relative output path is stored absolute; an empty one changes nothing.
    const QString oldCurrent = QDir::currentPath();
    // The working directory is switched only around the call. Reading the role after it is
    // restored shows that the path was made absolute when stored, not when read.
    QDir::setCurrent(m_dir.path());
    EXPECT_TRUE(model.setData(index, QStringLiteral("out/photo.pdf"), CImageListModel::OutputPathRole));
    QDir::setCurrent(oldCurrent);
    EXPECT_EQ(index.data(CImageListModel::OutputPathRole).toString(), Path("out/photo.pdf"));
    // Accepted but without effect: the return value is true while the earlier output path stays,
    // so true does not mean that something changed.
    EXPECT_TRUE(model.setData(index, QString(), CImageListModel::OutputPathRole));
    EXPECT_EQ(index.data(CImageListModel::OutputNameRole).toString(), QStringLiteral("photo.pdf"));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(index, ImageCompleted, CImageListModel::StateRole));
    EXPECT_EQ(changed.count(), 1);
    // The tool tip names the file the tile stands for: the output once completed, the input in the
    // failed state.
    EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), QStringLiteral("photo.pdf"));
    model.setData(index, ImageFailed, CImageListModel::StateRole);
    EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), QStringLiteral("photo.png"));

    // Reset: ready again, the output path kept.
    model.ResetAllItem();
    EXPECT_EQ(index.data(CImageListModel::StateRole).toInt(), int(ImageReady));
    EXPECT_EQ(index.data(CImageListModel::OutputPathRole).toString(), Path("out/photo.pdf"));
    CImageListModel empty;
    QSignalSpy emptyChanged(&empty, &QAbstractItemModel::dataChanged);
    empty.ResetAllItem();
    // With no rows there is no valid range to announce, so nothing may be emitted.
    EXPECT_EQ(emptyChanged.count(), 0);

    // Outside the list: neutral.
    EXPECT_FALSE(model.index(1, 0).isValid());
    EXPECT_FALSE(model.index(0, 1).isValid());
    // An invalid index must give an invalid value instead of reaching into the list.
    EXPECT_FALSE(model.data(model.index(1, 0), CImageListModel::FileNameRole).isValid());
    EXPECT_EQ(model.itemFromIndex(QModelIndex()), nullptr);
}

TEST_F(ImageModelTest, ThumbnailsLoadOnceAndUndecodableFilesStayBlank)
{
    CImageListModel model;
    model.AddImageItem(Png("ok.png", QSize(30, 20)));
    // The length is passed because the bytes contain zeros, at which a plain string constructor
    // would stop. The data ends inside the first chunk, so it looks like a PNG but cannot be
    // decoded.
    WriteAll(Path("broken.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    model.AddImageItem(Path("broken.png"));
    WriteAll(Path("photo.heic"), QByteArray(64, 'h'));
    model.AddImageItem(Path("photo.heic"));

    // Asking for the item directly does not go through data(), so it shows the loaded flag without
    // setting it.
    CImageListItem *ok = model.itemFromIndex(model.index(0, 0));
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->thumbnailLoaded);
    // Any role loads it, the display role too.
    EXPECT_FALSE(model.index(0, 0).data(Qt::DisplayRole).isValid());
    EXPECT_TRUE(ok->thumbnailLoaded);
    EXPECT_EQ(ok->thumbnail.value<QImage>().size(), QSize(30, 20));
    // Loaded once: a later change of the file does not show.
    Png("ok.png", QSize(5, 5));
    EXPECT_EQ(model.index(0, 0).data(CImageListModel::ThumbnailRole).value<QImage>().size(), QSize(30, 20));
    // Loading is per row: reading row 0 must not have touched its neighbour.
    EXPECT_FALSE(model.itemFromIndex(model.index(1, 0))->thumbnailLoaded);

    for (int row : {1, 2}) {
        EXPECT_TRUE(model.index(row, 0).data(CImageListModel::ThumbnailRole).value<QImage>().isNull()) << row;
        // A failed decode also counts as loaded, so a broken file is not tried again on each
        // repaint; the row keeps its name and just has a null image.
        EXPECT_TRUE(model.itemFromIndex(model.index(row, 0))->thumbnailLoaded) << row;
        EXPECT_FALSE(model.index(row, 0).data(CImageListModel::FileNameRole).toString().isEmpty()) << row;
    }
}

TEST_F(ImageModelTest, AddingRemovingAndTheSameFile)
{
    CImageListModel model;
    QSignalSpy count(&model, &CImageListModel::SignalItemCountChanged);
    const QString png = Png("a.png");
    model.AddImageItem(png);
    EXPECT_EQ(count.count(), 1);
    EXPECT_TRUE(model.IsImageItemExist(png));
    // Existence is decided by the file behind the path, so a symbolic link to a listed image
    // counts as present. Looking up an item by path compares more strictly, and the link finds
    // nothing.
    ASSERT_TRUE(QFile::link(png, Path("link.png")));
    EXPECT_TRUE(model.IsImageItemExist(Path("link.png")));
    EXPECT_FALSE(model.IsImageItemExist(Path("missing.png")));
    EXPECT_EQ(model.itemFromPath(png), model.itemFromIndex(model.index(0, 0)));
    EXPECT_EQ(model.itemFromPath(Path("link.png")), nullptr);

    // A missing file still makes a blank row: callers check first.
    model.AddImageItem(Path("missing.png"));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(model.index(1, 0).data(CImageListModel::FilePathRole).toString().isEmpty());
    EXPECT_EQ(count.count(), 2);

    model.RemoveImageItem(QModelIndex());
    EXPECT_EQ(model.rowCount(), 2);
    // The signal also comes when nothing was removed, so a receiver must read the row count and
    // not count signals.
    EXPECT_EQ(count.count(), 3);
    model.RemoveImageItem(model.index(1, 0));
    EXPECT_EQ(model.rowCount(), 1);
    // Two rows are asked for where only one is left; the whole call is refused instead of removing
    // what there is.
    EXPECT_FALSE(model.removeRows(0, 2));
    model.RemoveAllItem();
    EXPECT_EQ(model.rowCount(), 0);
    model.RemoveAllItem();
    EXPECT_EQ(count.count(), 6);
}

// The file concerned is the row's output, never its source image. No state is set here, so the
// deletion does not depend on the tile being marked as failed: callers have to choose the right
// moment.
TEST_F(ImageModelTest, DeleteErrorFileRemovesOnlyARegularFile)
{
    CImageListModel model;
    Fill(model, {"a.png", "b.png", "c.png"});
    const QString pdf = MakeFile(Path("out/a.pdf"));
    // A directory with a PDF's name must survive even though it is recorded as an output path.
    QDir().mkpath(Path("folder.pdf"));
    model.setData(model.index(0, 0), pdf, CImageListModel::OutputPathRole);
    model.setData(model.index(1, 0), Path("folder.pdf"), CImageListModel::OutputPathRole);
    // Row 2 has no output path at all and the call after the loop has no row; both must pass
    // without effect.
    for (int row : {0, 1, 2})
        model.DeleteErrorFile(model.index(row, 0));
    model.DeleteErrorFile(QModelIndex());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(QFileInfo(Path("folder.pdf")).isDir());
    EXPECT_TRUE(QFile::exists(Path("b.png")));
}

} // namespace
