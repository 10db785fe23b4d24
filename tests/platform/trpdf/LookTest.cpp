// What the document tab shows: its find bar's glyphs, a live language switch, and pictures
// opened as documents keeping their pixels.
#include "TrpdfTestSupport.h"

#include <CFindBar.h>
#include <CViewToolBar.h>
#include <MainBox.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Push buttons as a skin gives them: wide padding and a minimum width.
constexpr char kSkinLikeSheet[] = "QPushButton { padding: 4px 16px; min-width: 64px; }";

} // namespace

TEST(LookTest, FindBarButtonsShowTheirWholeGlyph)
{
    // The style sheet belongs to the whole application, so the old one is kept to be put back for
    // the tests that follow.
    const QString saved = qApp->styleSheet();
    qApp->setStyleSheet(QLatin1String(kSkinLikeSheet));
    CFindBar bar;
    bar.resize(600, 32);
    bar.Open();
    for (const char *name : {"button_find_previous", "button_find_next", "button_find_close"}) {
        SCOPED_TRACE(name);
        auto *button = bar.findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        QStyleOptionButton option;
        // initFrom copies the widget's rectangle, font metrics and state but no label, so the text
        // is set by hand.
        option.initFrom(button);
        option.text = button->text();
        // The style takes the padding off the button's width: with the skin's 16px on each side, a
        // 28px button would have 28 - 32 = -4px left, less than its glyph needs.
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        EXPECT_GE(contents.width(), button->fontMetrics().horizontalAdvance(button->text())) << contents.width();
        // The skin's minimum width does not apply; the box stays about 28 x 24.
        EXPECT_LE(button->width(), 32);
        EXPECT_GE(button->width(), 28);
        EXPECT_LE(button->height(), 28);
    }
    qApp->setStyleSheet(saved);
}

TEST(LookTest, LanguageSwitchRetranslatesOpenWidgets)
{
    QTranslator german;
    // Loading only reads the catalogue; lookups use it once it is installed, so the widgets below
    // are still built with the source texts.
    ASSERT_TRUE(german.load(QStringLiteral(":/res/conf/common/qm/main/German.qm")));
    CFindBar bar;
    CViewToolBar tools;
    auto *edit = bar.findChild<QLineEdit *>();
    auto *matchCase = bar.findChild<QCheckBox *>();
    auto *fitPage = tools.findChild<QPushButton *>(QStringLiteral("button_fit_page"));
    ASSERT_TRUE(edit && matchCase && fitPage);
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Find in document"));

    // Installing posts a language change to the top-level widgets, and it reaches them only when
    // the events are processed.
    QApplication::installTranslator(&german);
    QApplication::processEvents();
    // Without a German entry both sides would be the English text and still match, so the next
    // check asks for a real change.
    EXPECT_EQ(edit->placeholderText(), QCoreApplication::translate("CFindBar", "Find in document"));
    EXPECT_NE(edit->placeholderText(), QStringLiteral("Find in document"));
    EXPECT_NE(matchCase->text(), QStringLiteral("Match case"));
    EXPECT_EQ(fitPage->toolTip(), QCoreApplication::translate("CViewToolBar", "Fit Page"));
    EXPECT_NE(fitPage->toolTip(), QStringLiteral("Fit Page"));

    QApplication::removeTranslator(&german);
    QApplication::processEvents();
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Find in document"));
    EXPECT_EQ(fitPage->toolTip(), QStringLiteral("Fit Page"));
}

TEST(LookTest, PictureDocumentsKeepPngPixelsLossless)
{
    QTemporaryDir dir;
    // Many colours and sharp edges: what a JPEG would change.
    QImage image(64, 48, QImage::Format_RGB32);
    // The masks make the channels wrap: in row 0, red goes from 222 at x = 6 to 3 at x = 7 (259 &
    // 255).
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x ^ y) * 29) & 255));
    const QString png = dir.filePath(QStringLiteral("shot.png"));
    ASSERT_TRUE(image.save(png));
    // Declared before the box, so that the box is destroyed first, while its parent still exists.
    QWidget window;
    int status = -1;
    const QVariantMap options{{"imgPath", png}, {"pageCount", 1}, {"tempPath", dir.filePath(QStringLiteral("shot.pdf"))}};
    std::unique_ptr<MainBox> box(MainBox::CreateBlankPdfBox(&window, options, status));
    ASSERT_NE(box, nullptr);
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), dir.filePath(QStringLiteral("shot.pdf"))});
    // This is also false when the program cannot be started.
    ASSERT_TRUE(list.waitForFinished(30000));
    const QString rows = QString::fromUtf8(list.readAllStandardOutput());
    // An empty listing passes too; the extraction below proves that there is a picture.
    EXPECT_FALSE(rows.contains(QLatin1String(" jpeg "))) << rows.toStdString();
    QProcess extract;
    extract.start(QStringLiteral("pdfimages"),
                  {QStringLiteral("-png"), dir.filePath(QStringLiteral("shot.pdf")), dir.filePath(QStringLiteral("x"))});
    ASSERT_TRUE(extract.waitForFinished(30000));
    // pdfimages numbers its output from 000. A file that fails to load gives a null image of size
    // 0 x 0, which the size check stops.
    const QImage back(dir.filePath(QStringLiteral("x-000.png")));
    ASSERT_EQ(back.size(), image.size());
    // QImage equality also compares formats, and a PNG may load in another one than RGB32.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image);
}
