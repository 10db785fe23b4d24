/*
 * Builds the program's prompts with sample texts and checks how they look: one test reads the
 * alpha of each panel pixel by pixel in the light and dark skins, the other compares the texts of
 * whole widget trees with fixed German and English lists. Widgets come from factories, so the skin
 * or language is switched first and the widget is built under it. The scope classes put the shared
 * application setting back when a test ends, also when a fatal assertion leaves it early. Pictures
 * go to an output folder for viewing by eye.
 */
#include "AssocGuidBox.h"
#include "CRenameBox.h"
#include "CSavePromptBox.h"
#include "MainBox.h"
#include "PswBox.h"
#include "TRApplication.h"
#include "TRCheckBox.h"
#include "TRMessageBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using MakeBox = std::function<std::unique_ptr<QWidget>()>;

struct BoxCase
{
    const char *name;
    MakeBox make;
};

// Every prompt the program shows, as it builds them.
std::vector<BoxCase> Prompts()
{
    // Each entry holds only a lambda; no widget exists until make() runs, and each call gives a
    // fresh box that the caller owns.
    return {
        {"save", [] { return std::make_unique<CSavePromptBox>(QStringLiteral("Quarterly report.pdf")); }},
        {"password", [] { return std::make_unique<PswBox>(); }},
        {"rename", [] { return std::make_unique<CRenameBox>(); }},
        {"close-tabs",
         [] {
             return std::make_unique<TRCheckBox>(true, nullptr, QString(),
                                                 "Do you want to close all tabs or the current tab?",
                                                 "Always close all tabs", "Close Current Tab", "Close All Tabs");
         }},
        {"review",
         [] {
             return std::make_unique<TRMessageBox>(true, nullptr, QString(), "Do you enjoy TavrinPDF?",
                                                   "Tell us what you think, it helps us make it better.", "Later",
                                                   QString(), "Give Feedback");
         }},
        {"about",
         [] {
             return std::make_unique<TRMessageBox>(true, nullptr, "TavrinPDF", "TavrinPDF", "Version 1.0.0", "OK",
                                                   QString(), QString());
         }},
        {"failure",
         [] {
             return std::make_unique<TRMessageBox>(true, nullptr, QString(), "Failed to Open",
                                                   "The file might have been moved, damaged, or deleted.", "OK",
                                                   QString(), QString());
         }},
        {"default-viewer",
         [] {
             return std::make_unique<TRCheckBox>(true, nullptr, QString(),
                                                 "Do you want to set TavrinPDF as your default PDF viewer?",
                                                 "Don't show again", "Later", "Yes");
         }},
        {"default-viewer-guide", [] { return std::make_unique<AssocGuidBox>(); }},
    };
}

// The panel a prompt draws its texts on: the content of a framed prompt, else the box.
QWidget *Panel(QWidget *box)
{
    // Only direct children are searched, so a widget of that name nested deeper is not taken for
    // the panel.
    if (auto *content = box->findChild<QWidget *>(QStringLiteral("widget_content"), Qt::FindDirectChildrenOnly))
        return content;
    return box;
}

// The old skin is read in the initialiser list, before the body changes it, and set again by the
// destructor. Declare the scope before the widgets that need the skin.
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

class LanguageScope
{
public:
    explicit LanguageScope(const QString &language) : m_before(TRApplication::CurrentLanguage())
    {
        // The result is kept for ok(), since a constructor cannot return it; the destructor
        // restores the old language whether or not the switch worked.
        m_ok = TRApplication::SetCurrentLanguage(language);
    }
    ~LanguageScope() { TRApplication::SetCurrentLanguage(m_before); }
    bool ok() const { return m_ok; }

private:
    QString m_before;
    bool m_ok = false;
};

QString outputDir()
{
    const QString dir = QStringLiteral(TAVRIN_TEST_OUTPUT) + QStringLiteral("/prompts");
    // mkpath() also succeeds when the folder exists. Its result is not read, so a folder that
    // cannot be made shows up when a picture fails to save.
    QDir().mkpath(dir);
    return dir;
}

// Every text a widget tree shows: labels, buttons, tool tips, placeholders, list items.
QStringList ShownTexts(const QWidget *root)
{
    QStringList texts;
    // findChildren() leaves out the widget it is called on, so the root is put in first.
    QList<const QWidget *> widgets{root};
    for (const QWidget *child : root->findChildren<QWidget *>())
        widgets << child;
    // Visibility is not asked about: texts of hidden widgets count as shown too.
    for (const QWidget *w : widgets) {
        if (!w->toolTip().isEmpty())
            texts << w->toolTip();
        if (auto *label = qobject_cast<const QLabel *>(w))
            texts << label->text();
        else if (auto *button = qobject_cast<const QAbstractButton *>(w))
            texts << button->text();
        else if (auto *edit = qobject_cast<const QLineEdit *>(w))
            texts << edit->placeholderText();
        else if (auto *combo = qobject_cast<const QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
    }
    // A null QString compares equal to an empty one, so this drops both kinds.
    texts.removeAll(QString());
    return texts;
}

} // namespace

// Without a compositor a see-through pixel of a translucent box shows whatever lies
// below it (black): every prompt's panel must be painted fully opaque.
TEST(PromptLook, EveryPromptPanelIsOpaqueInBothSkins)
{
    for (const char *skin : {"Light", "Dark"}) {
        const SkinScope scope(QString::fromLatin1(skin));
        for (const BoxCase &c : Prompts()) {
            SCOPED_TRACE(std::string(skin) + " " + c.name);
            std::unique_ptr<QWidget> box = c.make();
            box->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
            QTest::qWait(20);
            const QImage shot = box->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            // The panel without its rounded corners and border.
            QWidget *panel = Panel(box.get());
            // mapTo() gives (0, 0) when the box is its own panel. A 400 x 200 panel at (10, 10) is
            // read from (22, 22) over 376 x 176 pixels; a side of 24 or less leaves an invalid
            // rectangle and stops the test.
            const QRect inner = QRect(panel->mapTo(box.get(), QPoint(0, 0)), panel->size()).adjusted(12, 12, -12, -12);
            ASSERT_TRUE(inner.isValid());
            int minAlpha = 255;
            int seeThrough = 0;
            for (int y = inner.top(); y <= inner.bottom(); ++y)
                for (int x = inner.left(); x <= inner.right(); ++x) {
                    const int alpha = qAlpha(shot.pixel(x, y));
                    minAlpha = std::min(minAlpha, alpha);
                    // The comparison adds 1 for a see-through pixel and 0 otherwise; the scan runs
                    // on after the first hit so that the message can tell how large the hole is.
                    seeThrough += alpha < 255;
                }
            EXPECT_EQ(minAlpha, 255) << seeThrough << " see-through pixels of " << inner.width() * inner.height();

            // What the tester saw: the box over a black screen.
            QImage onBlack(shot.size(), QImage::Format_RGB32);
            onBlack.fill(Qt::black);
            // The temporary painter is destroyed at the end of the statement, so painting has
            // ended before the image is saved.
            QPainter(&onBlack).drawImage(0, 0, shot);
            EXPECT_TRUE(onBlack.save(outputDir() + QStringLiteral("/%1-%2.png")
                                                       .arg(QString::fromLatin1(c.name),
                                                            QString::fromLatin1(skin).toLower())));
        }
    }
}

// The document tab's own widgets translate with their class's tr(): their German texts
// must be found under those classes.
TEST(PromptLook, DocumentTabTextsAreGermanUnderGerman)
{
    const LanguageScope german(QStringLiteral("German"));
    ASSERT_TRUE(german.ok());
    const struct
    {
        const char *name;
        MakeBox make;
        QStringList german;
        QStringList english;
    } cases[] = {
        {"tool bar",
         [] {
             // The tool bar as the document tab holds it, over a blank document.
             static QTemporaryDir dir;
             int status = -1;
             // The path lies in a static folder, which outlives this lambda and is removed at
             // program exit, so the box can go on using it after it is returned.
             const QVariantMap blank{{"pageSize", QSizeF(612, 792)},
                                     {"pageCount", 1},
                                     {"tempPath", dir.filePath("Untitled_1.pdf")}};
             // A null box or a missing tool bar becomes an empty pointer, which the caller's
             // assertion reports instead of crashing.
             std::unique_ptr<QWidget> box(MainBox::CreateBlankPdfBox(nullptr, blank, status));
             if (!box)
                 return std::unique_ptr<QWidget>();
             QWidget *bar = box->findChild<QWidget *>(QStringLiteral("view_tool_bar"));
             if (!bar)
                 return std::unique_ptr<QWidget>();
             // The whole box is returned, as the bar is its child and would be destroyed with it;
             // texts elsewhere in the box therefore count as well.
             return box;
         },
         {"Breite", "Seite", "Seitenbreite", "Ganze Seite", "Seitenhöhe", "Vorherige Seite", "Nächste Seite",
          "Vergrößern", "Verkleinern"},
         {"Width", "Page", "Fit Width", "Fit Page", "Fit Height", "Previous Page", "Next Page", "Zoom In",
          "Zoom Out"}},
        {"save", [] { return std::make_unique<CSavePromptBox>(QStringLiteral("Bericht.pdf")); },
         {"Speichern", "Nicht speichern", "Abbrechen", "Möchten Sie die Änderungen an „Bericht.pdf“ speichern?"},
         {"Save", "Don't Save", "Cancel"}},
        {"password", [] { return std::make_unique<PswBox>(); },
         {"Kennwort", "Kennwort eingeben", "Abbrechen", "OK"},
         {"Password", "Enter the password"}},
        {"rename", [] { return std::make_unique<CRenameBox>(); },
         {"Umbenennen", "Dateiname:", "Abbrechen"},
         {"Rename", "File name:"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> widget = c.make();
        ASSERT_TRUE(widget);
        const QStringList shown = ShownTexts(widget.get());
        for (const QString &text : c.german)
            EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " in " << shown.join(" | ").toStdString();
        // contains() compares whole strings: a leftover "Previous Page" does not count as "Page".
        for (const QString &text : c.english)
            EXPECT_FALSE(shown.contains(text)) << text.toStdString();
        // The test does not show the widget, so it sets a size here: a hint of 300 x 200 becomes
        // 420 x 200, and an invalid hint gives 420 x 120.
        widget->resize(widget->sizeHint().expandedTo(QSize(420, 120)));
        EXPECT_TRUE(widget->grab().save(outputDir() + QStringLiteral("/german-%1.png")
                                                          .arg(QString::fromLatin1(c.name).replace(' ', '-'))));
    }
}
