/*
 * Shows real widgets under the light and dark skins and reads colours back from grabbed pictures.
 * The page view is compared with exact colours at two points, while the file dialog's header is
 * judged by its own pixels: the commonest colour is the fill, and the lightness farthest from it
 * stands for the text. A scope object sets the skin before each widget is built and restores the
 * former one afterwards.
 */
#include "CPdfView.h"
#include "TRApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QHash>
#include <QImage>
#include <QTest>

namespace {

class SkinScope
{
public:
    explicit SkinScope(const QString &skin) : m_before(TRApplication::CurrentSkin())
    {
        TRApplication::SetCurrentSkin(skin);
    }
    ~SkinScope() { TRApplication::SetCurrentSkin(m_before); }

private:
    QString m_before;
};

int Lightness(QRgb pixel)
{
    return QColor(pixel).lightness();
}

} // namespace

TEST(SkinLook, PageSurroundFollowsTheSkin)
{
    const struct
    {
        const char *skin;
        QColor surround;
    } cases[] = {{"Light", QColor("#E8E9EB")}, {"Dark", QColor("#16171B")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.skin);
        const SkinScope scope(QString::fromLatin1(c.skin));
        CPdfView view;
        view.resize(400, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Only the viewport is grabbed, so a frame or scroll bar cannot be hit by the sample
        // points.
        const QImage shot = view.viewport()->grab().toImage();
        EXPECT_EQ(shot.pixelColor(5, 5), c.surround);
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 5), c.surround);
    }
}

// The widget-based file dialog's column headers: a fill of the skin and a text that
// stands out from it.
TEST(SkinLook, FileDialogHeadersAreReadableInBothSkins)
{
    for (const char *skin : {"Light", "Dark"}) {
        SCOPED_TRACE(skin);
        const SkinScope scope(QString::fromLatin1(skin));
        QFileDialog dialog(nullptr, QStringLiteral("Open"), QDir::homePath());
        // A native dialog would have no Qt header for findChildren() to reach.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Detail is the view mode that has column headers.
        dialog.setViewMode(QFileDialog::Detail);
        dialog.resize(800, 500);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QHeaderView *header = nullptr;
        for (QHeaderView *candidate : dialog.findChildren<QHeaderView *>())
            if (candidate->isVisible() && candidate->orientation() == Qt::Horizontal)
                header = candidate;
        ASSERT_NE(header, nullptr);
        const QImage shot = header->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString dir = QStringLiteral(TAVRIN_TEST_OUTPUT) + QStringLiteral("/prompts");
        QDir().mkpath(dir);
        EXPECT_TRUE(dialog.grab().save(dir + QStringLiteral("/file-dialog-%1.png").arg(QString::fromLatin1(skin).toLower())));
        QHash<QRgb, int> counts;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                ++counts[shot.pixel(x, y)];
        // Pixels of an RGB32 image carry alpha 255, so key 0 is not in the table, counts as 0 and
        // loses to the first entry.
        QRgb fill = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(fill))
                fill = it.key();
        const bool dark = QByteArray(skin) == "Dark";
        EXPECT_EQ(Lightness(fill) < 128, dark) << QColor(fill).name().toStdString();
        int contrast = 0;
        // With a fill of lightness 240, text of 30 gives 210; antialiased shades in between cannot
        // lower the maximum.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            contrast = std::max(contrast, std::abs(Lightness(it.key()) - Lightness(fill)));
        EXPECT_GE(contrast, 120) << "header text against " << QColor(fill).name().toStdString();
    }
}
