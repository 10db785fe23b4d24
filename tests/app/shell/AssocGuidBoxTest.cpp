/*
 * Builds the guide box and two preference pages and compares their words, visibility and size. Two
 * of the tests run under a scoped test product whose title holds "%2", angle brackets and an
 * ampersand, so text that is filled in twice or taken for markup would come out changed. The
 * product has to be in place before a widget is made, because the expected words are in the widget
 * straight after construction. Texts gathers labels that share an object name, and OneText swaps a
 * single source text.
 */
#include "AssocGuidBox.h"
#include "GeneralOption.h"
#include "MenuOption.h"
#include "TestProduct.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

namespace {

QStringList Texts(const QWidget &box, const char *name)
{
    QStringList out;
    for (const QLabel *label : box.findChildren<QLabel *>(QString::fromLatin1(name)))
        out << label->text();
    return out;
}

// Translates one source text of the context "QObject".
class OneText : public QTranslator
{
public:
    // Keeps the bare pointer, so the source text has to outlive the translator; a literal does.
    OneText(const char *source, QString translation) : m_source(source), m_translation(std::move(translation)) {}
    // A QTranslator with nothing loaded reports itself empty, and Qt then announces no language
    // change on installing it.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string tells Qt that this translator has no entry, and without another translator
        // the source text is used.
        return qstrcmp(context, "QObject") == 0 && qstrcmp(source, m_source) == 0 ? m_translation : QString();
    }

private:
    const char *m_source;
    QString m_translation;
};

} // namespace

// Filled-in words are never read as markers or as markup.
TEST(AssocGuidBox, TitlesAndWordsAreShownAsTheyAre)
{
    const apptest::ScopedTestProduct product;
    ASSERT_EQ(TRApplication::GetAppValue("Title"), apptest::ScopedTestProduct::Title());
    OneText translation("Set as Default", QStringLiteral("Set %2 as Default"));
    // In force just while the box is built, so the translated words below show that the
    // constructor fetches them.
    QCoreApplication::installTranslator(&translation);
    AssocGuidBox box;
    QCoreApplication::removeTranslator(&translation);

    auto *heading = box.findChild<QLabel *>(QStringLiteral("label_title"));
    ASSERT_NE(heading, nullptr);
    // If the title were put in by one arg() call and another followed, the "%2" inside it would be
    // replaced. The heading is plain text and shows the title raw, while the steps carry bold tags
    // and so need its angle brackets and ampersand escaped.
    EXPECT_EQ(heading->text(), "Two Steps to Set Pel%2lam <Q&A> as the Default PDF Viewer");
    EXPECT_EQ(heading->textFormat(), Qt::PlainText);
    EXPECT_EQ(Texts(box, "label_normal"),
              (QStringList{"Step 1", "Step 2",
                           "Click <b>Set %2 as Default</b> below, then click <b>Change</b> in the pop-up.",
                           "Select <b>Pel%2lam &lt;Q&amp;A&gt;</b> from the list, then click <b>OK</b> to apply "
                           "changes."}));
    EXPECT_EQ(box.findChild<QPushButton *>(QStringLiteral("button_ok"))->text(), "Set %2 as Default");
    EXPECT_EQ(addBoldFlag(QStringLiteral("%1")), "<b>%1</b>");
}

TEST(AssocGuidBox, TheButtonStartsNothingAndTheSizeIsFixed)
{
    AssocGuidBox box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    auto *ok = box.findChild<QPushButton *>(QStringLiteral("button_ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(box.focusWidget(), ok);
    EXPECT_EQ(box.titleBar()->width(), 600);
    EXPECT_EQ(box.width(), 602);
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    const QSize size = box.size();
    box.resize(size + QSize(100, 100));
    QCoreApplication::processEvents();
    EXPECT_EQ(box.size(), size);

    QTest::mouseClick(ok, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(box.isVisible());
    // 0 is also the result of a rejected dialog, so the visibility check above is what shows that
    // the click closed nothing.
    EXPECT_EQ(box.result(), 0);

    const QString dir = QStringLiteral(TAVRIN_TEST_OUTPUT);
    QDir().mkpath(dir);
    EXPECT_TRUE(box.grab().save(dir + QStringLiteral("/assoc_guide.png")));
}

// In the Pellam product the General page offers neither the default reader nor a language,
// and every text names the product as it is.
TEST(PellamProduct, PreferencesHideTheDefaultReaderAndTheLanguage)
{
    const apptest::ScopedTestProduct product;
    GeneralOption general;
    // isVisible is false for every widget in a window not yet shown, so without this the hidden
    // ones could not be told from the rest.
    general.show();
    const QList<QCheckBox *> boxes = general.findChildren<QCheckBox *>(QStringLiteral("chk_box"));
    ASSERT_EQ(boxes.size(), 6);
    EXPECT_EQ(boxes.at(0)->text(), "Set Pel%2lam <Q&A> as default PDF reader");
    EXPECT_FALSE(boxes.at(0)->isVisible());
    EXPECT_TRUE(boxes.at(1)->isVisible());
    EXPECT_FALSE(general.findChild<QWidget *>(QStringLiteral("combo_box"))->isVisible());
    EXPECT_FALSE(Texts(general, "panel_title").isEmpty());
    for (const QLabel *title : general.findChildren<QLabel *>(QStringLiteral("panel_title")))
        EXPECT_EQ(title->isVisible(), title->text() != "Language") << title->text().toStdString();

    // The hidden language box still carries the choice back.
    QMap<QString, QVariant> languages{{"Deutsch", "German"}, {"English", "English"}};
    general.SetLanguageMap("English", languages);
    EXPECT_EQ(general.GetSelectLangauge(), "English");

    MenuOption menu;
    QStringList texts;
    for (const QCheckBox *box : menu.findChildren<QCheckBox *>())
        texts << box->text();
    EXPECT_EQ(texts, (QStringList{"Add \"Edit with Pel%2lam <Q&A>\" to context menu",
                                  "Add \"Pel%2lam <Q&A> Converter\" to context menu",
                                  "Add \"Convert to PDF\" to context menu"}));
}
