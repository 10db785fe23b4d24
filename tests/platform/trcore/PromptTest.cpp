/*
 * Runs the modal prompts with preset answers and as real dialogs, and checks the number that exec
 * returns: 1, 2 or 3 for the left, middle or right button, 0 for Escape or a forced end. A preset
 * answer comes back without a dialog being shown. For a shown prompt the reaction is queued first
 * and then runs inside the event loop of exec. Preset answers and the ended state are static, so
 * they are put back before a test ends.
 */
#include "TrCoreTestSupport.h"

#include "TRApplication.h"
#include "TRCheckBox.h"
#include "TRMessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using trcoretest::ScopedEnv;

namespace {

// Presets the answer for the prompts run in its scope. The destructor goes back to -1, which means
// no preset, because a leftover answer would keep the prompts of later tests from being shown.
struct TestAnswer {
    explicit TestAnswer(int answer, bool checked = false)
    {
        TRPromptDialog::SetTestAnswer(answer);
        TRCheckBox::SetTestChecked(checked);
    }
    ~TestAnswer()
    {
        TRPromptDialog::SetTestAnswer(-1);
        TRCheckBox::SetTestChecked(false);
    }
};

// Runs action on the prompt that is shown next, from inside its event loop.
void onNextPrompt(std::function<void(TRPromptDialog *)> action)
{
    // Must be queued before exec, which blocks until the prompt is answered. The action is
    // captured by copy because the parameter is gone when the timer fires. A failed ASSERT in here
    // leaves only the lambda, not the test.
    QTimer::singleShot(0, qApp, [action] {
        auto *dialog = qobject_cast<TRPromptDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(dialog);
    });
}

// Built anew on each call, since the cache folder follows the environment variable that a test may
// change.
QString marksFile()
{
    return TRApplication::AppCacheDirPath() + QStringLiteral("/setting/marks.json");
}

} // namespace

TEST(PromptTest, StandardButtonsTakeFixedPositions)
{
    // The columns are left, middle and right. OK, Yes and Save go right, Cancel, Discard and No go
    // left, and Ignore takes the middle. Places without a button stay empty, and no buttons at all
    // gives a lone OK.
    const struct {
        int buttons;
        QStringList texts;
    } rows[] = {
        {QMessageBox::Ok, {"", "", "OK"}},
        {QMessageBox::Yes | QMessageBox::Cancel, {"Cancel", "", "Yes"}},
        {QMessageBox::Save | QMessageBox::Discard | QMessageBox::Ignore, {"Discard", "Ignore", "Save"}},
        {QMessageBox::No, {"No", "", ""}},
        {0, {"", "", "OK"}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(TRMessageBox::StandardButtonTexts(row.buttons), row.texts) << row.buttons;
}

TEST(PromptTest, TestAnswersReturnWithoutShowing)
{
    {
        TestAnswer answer(3);
        EXPECT_EQ(TRMessageBox::information(true, nullptr, nullptr, QString(), QStringLiteral("Clear all?"),
                                            QString(), QMessageBox::Yes | QMessageBox::Cancel, 332),
                  3);
        // The texts are recorded even though nothing was shown: title, heading, text, then the
        // three buttons from left to right.
        EXPECT_EQ(TRPromptDialog::LastPromptTexts(),
                  (QStringList{"", "Clear all?", "", "Cancel", "", "Yes"}));
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<TRPromptDialog *>(w), nullptr);
    }
    {
        TestAnswer answer(1);
        EXPECT_EQ(TRMessageBox::information(true, nullptr, nullptr, QString(), QStringLiteral("h"), QStringLiteral("t"),
                                            QStringLiteral("Cancel and Close"), QString(),
                                            QStringLiteral("Continue Download")),
                  1);
        TRMessageBox box(true, nullptr, QString(), QStringLiteral("q"), QString(), QStringLiteral("Cancel"), QString(),
                         QStringLiteral("Clear"));
        EXPECT_EQ(box.exec(), 1);
    }
    {
        TestAnswer answer(2, true);
        TRCheckBox box(true, nullptr, QString(), QStringLiteral("Close all?"), QStringLiteral("Always"),
                       QStringLiteral("Current"), QStringLiteral("All"));
        // The preset check mark takes effect only through exec, as a click of the user would: the
        // box is still unchecked before it.
        EXPECT_FALSE(box.IsChecked());
        EXPECT_EQ(box.exec(), 2);
        EXPECT_TRUE(box.IsChecked());
    }
}

TEST(PromptTest, ButtonsAndEscapeAnswerWhenShown)
{
    // The empty middle text means no middle button, yet the right one still answers 3, not 2. The
    // same box is run three times, so an earlier answer must not carry over into the next run.
    TRMessageBox box(true, nullptr, QStringLiteral("Title"), QStringLiteral("Heading"), QStringLiteral("Text"),
                     QStringLiteral("One"), QString(), QStringLiteral("Three"));
    EXPECT_EQ(box.findChildren<QPushButton *>(QStringLiteral("button_cancel")).size(), 1);
    onNextPrompt([](TRPromptDialog *d) { d->findChild<QPushButton *>(QStringLiteral("button_ok"))->click(); });
    EXPECT_EQ(box.exec(), 3);
    onNextPrompt([](TRPromptDialog *d) { d->findChild<QPushButton *>(QStringLiteral("button_cancel"))->click(); });
    EXPECT_EQ(box.exec(), 1);
    // Escape gives 0 and not the 1 of the left button, so a caller can tell a dismissal from a
    // choice.
    onNextPrompt([](TRPromptDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(box.exec(), 0);

    // The static form deletes its box and takes the mask off the window.
    QWidget window;
    window.resize(400, 300);
    window.show();
    onNextPrompt([&window](TRPromptDialog *d) {
        // The mask can be seen only while the prompt is up, so this is checked from inside its
        // event loop. The same search after the call must find nothing.
        EXPECT_NE(window.findChild<QWidget *>(QStringLiteral("label_mask_no")), nullptr);
        d->findChild<QPushButton *>(QStringLiteral("button_ok"))->click();
    });
    EXPECT_EQ(TRMessageBox::information(true, &window, &window, QString(), QStringLiteral("Failed to Open"),
                                        QStringLiteral("gone"), QMessageBox::Ok, 332),
              3);
    EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("label_mask_no")), nullptr);
    EXPECT_EQ(window.findChildren<TRMessageBox *>().size(), 0);

    TRCheckBox check(true, &window, QString(), QStringLiteral("q"), QStringLiteral("c"), QStringLiteral("Later"),
                     QStringLiteral("Yes"));
    // The check mark is kept whichever button closes the box, here the left one.
    onNextPrompt([](TRPromptDialog *d) {
        d->findChild<QCheckBox *>(QStringLiteral("chk_box"))->setChecked(true);
        d->findChild<QPushButton *>(QStringLiteral("button_cancel"))->click();
    });
    EXPECT_EQ(check.exec(), 1);
    EXPECT_TRUE(check.IsChecked());
}

TEST(PromptTest, MarksPersistInTheCacheFolder)
{
    const QString key = QStringLiteral("close_all");
    EXPECT_FALSE(TRCheckBox::IsMarked(key));
    ASSERT_TRUE(TRCheckBox::SetMarked(key, true));
    // A second mark shows that a write keeps the entries already in the file.
    ASSERT_TRUE(TRCheckBox::SetMarked(QStringLiteral("new_batch"), true));
    EXPECT_TRUE(TRCheckBox::IsMarked(key));

    // What a later run reads: the file alone.
    QFile file(marksFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    EXPECT_TRUE(stored.value(key).toBool());
    EXPECT_TRUE(stored.value(QStringLiteral("new_batch")).toBool());

    {
        // Another user's cache knows nothing of these marks.
        ScopedEnv env("TAVRIN_CACHE_DIR", (trcoretest::SandboxPath() + QStringLiteral("/other")).toLocal8Bit());
        // The lookup depends on the cache folder at the time of the call. Marks held in memory
        // regardless of the folder would wrongly show up here.
        EXPECT_FALSE(TRCheckBox::IsMarked(key));
    }
    EXPECT_TRUE(TRCheckBox::IsMarked(key));
    ASSERT_TRUE(TRCheckBox::SetMarked(key, false));
    EXPECT_FALSE(TRCheckBox::IsMarked(key));
    EXPECT_TRUE(TRCheckBox::IsMarked(QStringLiteral("new_batch")));
    // An empty key is refused, and the result says so.
    EXPECT_FALSE(TRCheckBox::SetMarked(QString(), true));

    // A damaged file reads as no marks and is replaced whole on the next write;
    // no temporary file is left beside it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Cut off in the middle of a value, so the JSON parser rejects the whole text and not even the
    // first key can be read.
    file.write("{\"new_batch\": tru");
    file.close();
    EXPECT_FALSE(TRCheckBox::IsMarked(QStringLiteral("new_batch")));
    ASSERT_TRUE(TRCheckBox::SetMarked(QStringLiteral("pdf_Launcher"), true));
    EXPECT_TRUE(TRCheckBox::IsMarked(QStringLiteral("pdf_Launcher")));
    // The trailing wildcard would also match a temporary file named after marks.json with
    // something added.
    EXPECT_EQ(QDir(QFileInfo(marksFile()).absolutePath()).entryList({"marks.json*"}, QDir::Files),
              QStringList{"marks.json"});
}

// A quit that nobody answers: the prompts up, nested in each other and of any kind, are all
// dismissed from inside the innermost loop, and later ones answer 0 without being shown.
TEST(PromptTest, EndAllPromptsDismissesNestedPromptsAndLaterOnes)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    TRCheckBox outer(true, &window, QString(), QStringLiteral("q"), QStringLiteral("c"), QStringLiteral("Later"),
                     QStringLiteral("Yes"));
    outer.SetMaskedWindow(&window);
    int inner = -1;
    QMenu *menu = nullptr;
    // Each level starts the next from its own event loop: the outer prompt opens a plain dialog,
    // that one a menu, and the end request arrives with all three open. The timers are needed
    // because exec does not return until its dialog closes.
    onNextPrompt([&](TRPromptDialog *) {
        QDialog plain(&window);
        QTimer::singleShot(0, &window, [&] {
            menu = new QMenu(&window);
            menu->addAction(QStringLiteral("entry"));
            // Unlike exec, popup returns at once, so the timer for the end request can be queued
            // while the menu stays open.
            menu->popup(QPoint(10, 10));
            QTimer::singleShot(0, &window, [] { TRPromptDialog::EndAllPrompts(); });
        });
        inner = plain.exec();
    });
    // A prompt that ends up shown is answered by this, so that the test ends.
    bool shown = false;
    // Repeats every two seconds, so several stuck dialogs would be closed one after the other,
    // innermost first. The code 7 matches no expected answer, and shown records that the watchdog
    // had to step in.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&shown] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->done(7);
        }
    });
    watchdog.start(2000);

    EXPECT_EQ(outer.exec(), 0);
    // Starting inner at -1 tells a dismissed dialog, which gives 0, from one that never ran.
    EXPECT_EQ(inner, QDialog::Rejected);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(outer.isVisible());
    EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("label_mask_no")), nullptr);
    EXPECT_TRUE(TRPromptDialog::PromptsEnded());

    // The ended state stays on after the open prompts are gone. It covers a new box as well as a
    // second run of the old one.
    EXPECT_EQ(TRMessageBox::information(true, &window, &window, QString(), QStringLiteral("later"), QString()), 0);
    EXPECT_EQ(outer.exec(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(shown);
    // Without this, prompts in later tests would answer 0 unseen.
    TRPromptDialog::ResumePrompts();
    EXPECT_FALSE(TRPromptDialog::PromptsEnded());
}
