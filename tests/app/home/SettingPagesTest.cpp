/*
 * Drives the pages of the settings dialog on their own, without a store or the dialog around them.
 * A typical test loads a page with SetOption, operates widgets found by object name or label, and
 * compares what GetOption hands back. On the Blank PDF page GetOption does more than read: it also
 * keeps the state of the proportion lock for pages created later in the process. Tests that read
 * out a locked page therefore finish with ForgetLock, or the tests after them would start locked.
 */
#include "CPdfView.h"
#include "BlankOption.h"
#include "DisplayOption.h"
#include "GeneralOption.h"
#include "MenuOption.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSize>
#include <QTest>
#include <QWheelEvent>

namespace {

using Map = QMap<QString, QVariant>;

// Turns the mouse wheel one step over a widget.
void TurnWheel(QWidget *widget)
{
    const QPointF centre(widget->rect().center());
    const QPointF global(widget->mapToGlobal(centre.toPoint()));
    // An angle of -120 is one notch of a common mouse wheel, turned downwards; an ordinary combo
    // box answers it by moving to its next item. sendEvent delivers at once, so the caller can
    // check the result on the next line.
    QWheelEvent wheel(centre, global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// The check boxes share one object name, so tests tell them apart by their place in this list.
// Adding or moving a box on a page shifts those indexes.
QList<QCheckBox *> Boxes(const QWidget &page)
{
    return page.findChildren<QCheckBox *>(QStringLiteral("chk_box"));
}

// Returns the states as one list, so a failed comparison prints all of them together.
QList<bool> Checked(const QList<QCheckBox *> &boxes)
{
    QList<bool> out;
    for (const QCheckBox *box : boxes)
        out << box->isChecked();
    return out;
}

// The text must match exactly, and the first match wins. A miss is recorded as a non-fatal failure
// and the test runs on with a null pointer.
QAbstractButton *ByText(const QWidget &page, const QString &text)
{
    for (QAbstractButton *button : page.findChildren<QAbstractButton *>())
        if (button->text() == text)
            return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// The Blank PDF page's controls, found by what the skins select on.
struct Blank
{
    Blank()
    {
        // The four edits share one object name and are assigned by order: name, page count, width,
        // height. value() gives null for a missing one instead of asserting, and the size is
        // checked with EXPECT because the fatal macros cannot be used in a constructor.
        const QList<QLineEdit *> edits = page.findChildren<QLineEdit *>(QStringLiteral("line_edit"));
        EXPECT_EQ(edits.size(), 4);
        name = edits.value(0);
        pages = edits.value(1);
        width = edits.value(2);
        height = edits.value(3);
        paper = page.findChild<QComboBox *>(QStringLiteral("combo_box"));
        keep = page.findChild<QPushButton *>(QStringLiteral("button_keep"));
        fixed = qobject_cast<QRadioButton *>(ByText(page, QStringLiteral("Fixed Size")));
        custom = qobject_cast<QRadioButton *>(ByText(page, QStringLiteral("Custom")));
    }

    // Puts text into an edit as typing does, through its validator.
    static void Type(QLineEdit *edit, const QString &text)
    {
        // Clearing is done with keys as well, and the new text then arrives one character at a
        // time. A refused character is dropped while the rest still goes in, which setText would
        // not show, as it ignores the validator.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // The page owns the widgets below, so the pointers are good for as long as this object lives.
    BlankOption page;
    QLineEdit *name, *pages, *width, *height;
    QComboBox *paper;
    QPushButton *keep;
    QRadioButton *fixed, *custom;
};

Map Custom(const QVariant &size, const QVariant &count = 5)
{
    // A fixed size of -1 selects custom mode, so the size passed in counts. An invalid QVariant
    // for the size or count stands for a value the store does not have.
    return {{"File_Name", "Draft"}, {"Page_Count", count}, {"Page_Fixed_Size", -1}, {"Page_Custom_Size", size},
            {"Page_Orientation", 0}};
}

// Leaves the lock of later pages off, as a new process has it.
void ForgetLock()
{
    Blank b;
    b.keep->setChecked(false);
    // Unchecking the button changes this page alone; reading the options out is what stores the
    // lock state for the next page.
    b.page.GetOption();
}

} // namespace

TEST(GeneralPage, SwitchesRoundTripAndMissingKeysReadAsOff)
{
    GeneralOption page;
    const QList<QCheckBox *> boxes = Boxes(page);
    ASSERT_EQ(boxes.size(), 6);
    EXPECT_EQ(boxes.at(0)->text(), "Set TavrinPDF as default PDF reader");
    EXPECT_TRUE(boxes.at(2)->isHidden()) << "Quit_Close is never shown";
    EXPECT_TRUE(boxes.at(5)->text().startsWith("Send usage data")) << boxes.at(5)->text().toStdString();

    // A bool, the text "true" and the number 1 all have to count as on, while Return_Home and
    // Convert_Open are left out and read as off. GetOption then returns plain bools for all six
    // keys. Quit_Close keeps its value although its box is hidden.
    page.SetOption({{"Default_Viewer", true}, {"Quit_Close", "true"}, {"Restore_View", 1}, {"Usage_Data", true}});
    EXPECT_EQ(Checked(boxes), (QList<bool>{true, false, true, true, false, true}));
    const Map expected{{"Default_Viewer", true}, {"Return_Home", false}, {"Quit_Close", true},
                       {"Restore_View", true}, {"Convert_Open", false}, {"Usage_Data", true}};
    EXPECT_EQ(page.GetOption(), expected);
    boxes.at(5)->click();
    EXPECT_EQ(page.GetOption().value("Usage_Data"), QVariant(false));

    // An empty map clears the boxes set above; keys that are missing do not leave the earlier
    // state standing.
    page.SetOption({});
    EXPECT_EQ(Checked(boxes), (QList<bool>{false, false, false, false, false, false}));
}

TEST(GeneralPage, LanguagesInKeyOrderWithTheCurrentOneChosen)
{
    struct Case
    {
        QString current;
        Map languages;
        QStringList texts;
        QString chosen;
    };
    // The key is the text shown and the value is the identifier that is passed in and returned:
    // "German" selects the item reading "Deutsch". The map sorts by key, so the order written here
    // does not matter.
    const Map three{{"English", "English"}, {"Deutsch", "German"}, {"Zulu", "Zulu"}};
    const Case cases[] = {
        {"German", three, {"Deutsch", "English", "Zulu"}, "German"},
        {"Zulu", three, {"Deutsch", "English", "Zulu"}, "Zulu"},
        // No match: the first in key order stays current.
        {"French", three, {"Deutsch", "English", "Zulu"}, "German"},
        {"", three, {"Deutsch", "English", "Zulu"}, "German"},
        // Ordered by UTF-16 code units: capitals first.
        {"b", {{"b", "b"}, {"B", "B"}, {"a", "a"}}, {"B", "a", "b"}, "b"},
        {"English", {}, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current.toStdString());
        GeneralOption page;
        Map languages = c.languages;
        page.SetLanguageMap(c.current, languages);
        auto *box = page.findChild<QComboBox *>(QStringLiteral("combo_box"));
        ASSERT_NE(box, nullptr);
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        EXPECT_EQ(texts, c.texts);
        // The last case leaves the box empty, and the chosen identifier is then an empty string.
        EXPECT_EQ(page.GetSelectLangauge(), c.chosen);
    }
}

TEST(GeneralPage, TheWheelNeverChangesTheLanguage)
{
    GeneralOption page;
    Map languages{{"Deutsch", "German"}, {"English", "English"}};
    page.SetLanguageMap("English", languages);
    auto *box = page.findChild<QComboBox *>(QStringLiteral("combo_box"));
    page.show();
    TurnWheel(box);
    TurnWheel(box);
    EXPECT_EQ(page.GetSelectLangauge(), "English");
}

TEST(GeneralPage, AppearanceIdentifiersMatchExactly)
{
    struct Case
    {
        QString handed;
        int checked; // button number, -1 for none
        QString chosen;
    };
    // An appearance that matches no button is answered back unchanged until the user picks one.
    const Case cases[] = {{"Auto", 0, "Auto"},   {"Light", 1, "Light"}, {"Dark", 2, "Dark"},
                          {"light", -1, "light"}, {"", -1, ""},          {"Dark ", -1, "Dark "}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.handed.toStdString());
        GeneralOption page;
        // Starts from a checked button, so the cases without a match also prove that the old
        // choice is cleared: after "light" no button may be checked, Dark included.
        page.SetSkinMap(QStringLiteral("Dark"));
        page.SetSkinMap(c.handed);
        const QList<QPushButton *> buttons = page.findChildren<QPushButton *>(QStringLiteral("button_option"));
        ASSERT_EQ(buttons.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(buttons.at(i)->isChecked(), i == c.checked) << i;
        EXPECT_EQ(page.GetSelectSkin(), c.chosen);

        // A real click must work from every starting state: with no button checked, with another
        // one checked, and with Light already checked, where it must not switch Light off.
        QTest::mouseClick(buttons.at(1), Qt::LeftButton);
        EXPECT_EQ(page.GetSelectSkin(), "Light");
        EXPECT_FALSE(buttons.at(2)->isChecked());
    }
}

TEST(DisplayPage, TheFirstMatchingItemIsShownAndItsValueStored)
{
    struct Case
    {
        const char *name;
        Map stored;
        QStringList shown;
        Map applied;
    };
    // Two items carry the value 100, "Actual Size" and "100%", and the first of them is shown. A
    // stored value without an item is replaced when the page is read out: 90 shows "Actual Size"
    // and comes back as 100.
    const Case cases[] = {
        {"actual size wins over 100%", {{"Page_View", 100.0f}, {"Page_Layout", 2}, {"Page_Cursor", 1}},
         {"Actual Size", "Two Page View", "Hand"}, {{"Page_View", 100.0f}, {"Page_Layout", 2}, {"Page_Cursor", 1}}},
        {"defaults", {{"Page_View", -2.0f}, {"Page_Layout", 1}, {"Page_Cursor", 0}},
         {"Fit Width", "Single Page Scrolling", "Select"},
         {{"Page_View", -2.0f}, {"Page_Layout", 1}, {"Page_Cursor", 0}}},
        {"other number types and text", {{"Page_View", 150.0}, {"Page_Layout", "3"}, {"Page_Cursor", QString("1")}},
         {"150%", "Two Page Scrolling", "Hand"}, {{"Page_View", 150.0f}, {"Page_Layout", 3}, {"Page_Cursor", 1}}},
        {"no item matches", {{"Page_View", 90}, {"Page_Layout", 7}, {"Page_Cursor", "Hand"}},
         {"Actual Size", "Single Page View", "Select"},
         {{"Page_View", 100.0f}, {"Page_Layout", 0}, {"Page_Cursor", 0}}},
        {"missing keys", {}, {"Actual Size", "Single Page View", "Select"},
         {{"Page_View", 100.0f}, {"Page_Layout", 0}, {"Page_Cursor", 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DisplayOption page;
        page.SetOption(c.stored);
        const QList<QComboBox *> boxes = page.findChildren<QComboBox *>(QStringLiteral("combo_box"));
        ASSERT_EQ(boxes.size(), 3);
        EXPECT_EQ((QStringList{boxes[0]->currentText(), boxes[1]->currentText(), boxes[2]->currentText()}), c.shown);
        const Map applied = page.GetOption();
        EXPECT_EQ(applied, c.applied);
        // Comparing maps can treat 150.0 as a double and as a float as equal, so the types are
        // checked separately. The store keeps the zoom as a float.
        EXPECT_EQ(applied.value("Page_View").userType(), int(QMetaType::Float));
        EXPECT_EQ(applied.value("Page_Layout").userType(), int(QMetaType::Int));
    }
}

TEST(DisplayPage, ZoomItemsAndTheHundredPercentRoundTrip)
{
    DisplayOption page;
    QComboBox *view = page.findChildren<QComboBox *>(QStringLiteral("combo_box")).value(0);
    // Only zooms the document view shows as asked: it clamps to its own range.
    ASSERT_EQ(view->count(), 13);
    EXPECT_EQ(view->itemText(4), "400%");
    EXPECT_EQ(view->itemText(12), "10%");
    // The percentage items run from index 4 to 12. The earlier ones are left out because they
    // include modes such as Fit Width, whose value is no zoom factor.
    for (int i = 4; i < view->count(); ++i) {
        const double zoom = view->itemData(i).toDouble();
        EXPECT_GE(zoom, CPdfView::kMinZoom) << view->itemText(i).toStdString();
        EXPECT_LE(zoom, CPdfView::kMaxZoom) << view->itemText(i).toStdString();
        CPdfView pdfView;
        pdfView.SetZoom(zoom);
        // The view clamps what it is given, so getting the same number back proves that the item
        // lies within its range.
        EXPECT_DOUBLE_EQ(pdfView.ZoomPercent(), zoom) << view->itemText(i).toStdString();
    }
    view->setCurrentIndex(view->findText("100%"));
    const Map stored = page.GetOption();
    EXPECT_FLOAT_EQ(stored.value("Page_View").toFloat(), 100.0f);

    // A second page stands for the dialog being opened again. The stored 100 no longer tells which
    // of the two items was picked, so the choice of "100%" returns as "Actual Size".
    DisplayOption next;
    next.SetOption(stored);
    EXPECT_EQ(next.findChild<QComboBox *>(QStringLiteral("combo_box"))->currentText(), "Actual Size");
}

TEST(DisplayPage, TheWheelChangesNoBox)
{
    DisplayOption page;
    page.SetOption({{"Page_View", -2.0f}, {"Page_Layout", 1}, {"Page_Cursor", 0}});
    page.show();
    for (QComboBox *box : page.findChildren<QComboBox *>(QStringLiteral("combo_box")))
        TurnWheel(box);
    // All three values are compared after a turn over every box, so a step in any of them shows.
    EXPECT_EQ(page.GetOption(), (Map{{"Page_View", -2.0f}, {"Page_Layout", 1}, {"Page_Cursor", 0}}));
}

// Whatever the edits hold, the page hands the store a count of 1 to 100 and sides of 1 to
// 5080; a custom size it cannot use becomes A4.
TEST(BlankPage, AppliedValuesStayInTheEditsRanges)
{
    struct Case
    {
        const char *name;
        Map stored;
        int count;
        QSize size;
    };
    // Count and size are repaired differently. A count is moved to the nearest limit, 500 to 100
    // and -3 to 1, but one bad side discards both: 210 x 5081 becomes 210 x 297, not 210 x 5080.
    const Case cases[] = {
        {"plain", Custom(QSize(100, 50)), 5, QSize(100, 50)},
        {"edges", Custom(QSize(1, 5080), 100), 100, QSize(1, 5080)},
        {"no count", Custom(QSize(100, 50), QVariant()), 1, QSize(100, 50)},
        {"count 0", Custom(QSize(100, 50), 0), 1, QSize(100, 50)},
        {"count above", Custom(QSize(100, 50), 500), 100, QSize(100, 50)},
        {"count below", Custom(QSize(100, 50), -3), 1, QSize(100, 50)},
        {"no size", Custom(QVariant()), 5, QSize(210, 297)},
        {"side 0", Custom(QSize(0, 297)), 5, QSize(210, 297)},
        {"side above", Custom(QSize(210, 5081)), 5, QSize(210, 297)},
        {"huge", Custom(QSize(2000000000, 3)), 5, QSize(210, 297)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Blank b;
        b.page.SetOption(c.stored);
        const Map applied = b.page.GetOption();
        EXPECT_EQ(applied.value("Page_Count"), QVariant(c.count));
        // Replacing the size with A4 does not switch the page to fixed mode; it stays custom with
        // the measurements of A4.
        EXPECT_EQ(applied.value("Page_Fixed_Size"), QVariant(-1));
        EXPECT_EQ(applied.value("Page_Custom_Size"), QVariant(c.size));
    }

    // Emptied edits, as Apply finds them when the focus never left them.
    Blank b;
    b.page.SetOption(Custom(QSize(100, 50)));
    // clear() goes past the validator, which is how an edit can be empty when the page is read.
    // The count then becomes 1, and the empty height takes the good width of 100 down with it.
    b.pages->clear();
    b.height->clear();
    const Map applied = b.page.GetOption();
    EXPECT_EQ(applied.value("Page_Count"), QVariant(1));
    EXPECT_EQ(applied.value("Page_Custom_Size"), QVariant(QSize(210, 297)));
}

TEST(BlankPage, FileNamesAreTrimmedCleanedAndNeverEmpty)
{
    struct Case
    {
        QString stored;
        QString applied;
    };
    // Forbidden characters are removed, not replaced. "../../.config/x" loses its three slashes
    // and keeps five dots, giving ".....configx". The test for emptiness has to come after the
    // cleaning, since "/" has nothing left and becomes "Untitled". Names are cut to 200
    // characters.
    const Case cases[] = {
        {"Report", "Report"},        {"  Monthly report  ", "Monthly report"},
        {"", "Untitled"},            {"   ", "Untitled"},
        {"../../.config/x", ".....configx"}, {"a\\b:c*d?e\"f<g>h|i", "abcdefghi"},
        {"/", "Untitled"},           {QString(300, QLatin1Char('n')), QString(200, QLatin1Char('n'))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        Blank b;
        b.page.SetOption({{"File_Name", c.stored}, {"Page_Fixed_Size", 4}});
        EXPECT_EQ(b.page.GetOption().value("File_Name").toString(), c.applied);
    }

    // Typed: the forbidden characters never reach the edit.
    Blank b;
    Blank::Type(b.name, QStringLiteral("a/b:c?d"));
    EXPECT_EQ(b.name->text(), "abcd");
}

TEST(BlankPage, TypedCountsAndSidesKeepToTheirRanges)
{
    struct Case
    {
        QString typed;
        QString pages;
        QString side;
    };
    // Typing stops at the last digit that keeps the number in range. For "5081" the page count
    // takes 5 and 0, then refuses 8 (508) and 1 (501), leaving 50; the side accepts 508 and
    // refuses the final 1 because 5081 is above 5080. A leading 0 is refused in both.
    const Case cases[] = {{"0", "", ""}, {"101", "10", "101"}, {"5081", "50", "508"},
                          {"x7", "7", "7"}, {"42", "42", "42"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Blank b;
        b.page.SetOption(Custom(QSize(100, 50)));
        Blank::Type(b.pages, c.typed);
        Blank::Type(b.width, c.typed);
        EXPECT_EQ(b.pages->text(), c.pages);
        EXPECT_EQ(b.width->text(), c.side);
    }
}

TEST(BlankPage, LoadingChoosesFixedOrCustomMode)
{
    struct Case
    {
        const char *name;
        QVariant fixed;
        QVariant custom;
        bool fixedMode;
        QString paper;
        QString width, height;
    };
    // Papers are numbered 0 to 20, and a number outside that selects custom mode with the paper
    // box left on A4. In fixed mode the stored custom size is not loaded: the edits show 210 and
    // 297 although 100 x 50 was given. In custom mode a missing size shows as -1, the sides of an
    // invalid QSize.
    const Case cases[] = {
        {"fixed A5", 5, QSize(100, 50), true, "A5 (148 x 210 mm)", "210", "297"},
        {"missing reads as A0", QVariant(), QSize(100, 50), true, "A0 (841 x 1189 mm)", "210", "297"},
        {"last paper", 20, QVariant(), true, "JIS B5 (182 x 257 mm)", "210", "297"},
        {"-1 is custom", -1, QSize(100, 50), false, "A4 (210 x 297 mm)", "100", "50"},
        {"21 is custom", 21, QSize(300, 400), false, "A4 (210 x 297 mm)", "300", "400"},
        {"custom without size", -1, QVariant(), false, "A4 (210 x 297 mm)", "-1", "-1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Blank b;
        b.page.SetOption({{"Page_Fixed_Size", c.fixed}, {"Page_Custom_Size", c.custom}});
        EXPECT_EQ(b.fixed->isChecked(), c.fixedMode);
        EXPECT_EQ(b.custom->isChecked(), !c.fixedMode);
        EXPECT_EQ(b.paper->currentText(), c.paper);
        EXPECT_EQ(b.paper->isEnabled(), c.fixedMode);
        for (QWidget *w : {static_cast<QWidget *>(b.width), static_cast<QWidget *>(b.height),
                           static_cast<QWidget *>(b.keep)})
            EXPECT_EQ(w->isEnabled(), !c.fixedMode);
        EXPECT_EQ(b.width->text(), c.width);
        EXPECT_EQ(b.height->text(), c.height);
        const Map applied = b.page.GetOption();
        // Fixed mode leaves the custom size out of the result altogether, so whoever stores the
        // map must not expect the key. In custom mode the fixed size is returned as -1, even when
        // 21 was loaded.
        EXPECT_EQ(applied.contains("Page_Custom_Size"), !c.fixedMode);
        EXPECT_EQ(applied.value("Page_Fixed_Size").toInt(), c.fixedMode ? c.fixed.toInt() : -1);
    }
}

TEST(BlankPage, SwitchingModeKeepsTheChoicesAndOnlyChangesWhatIsEnabled)
{
    Blank b;
    b.page.SetOption({{"Page_Fixed_Size", 7}});
    QTest::mouseClick(b.custom, Qt::LeftButton);
    EXPECT_FALSE(b.paper->isEnabled());
    EXPECT_TRUE(b.width->isEnabled());
    EXPECT_EQ(b.paper->currentIndex(), 7);
    // No custom size was loaded, so the edits still hold their starting values, the sides of A4.
    EXPECT_EQ(b.page.GetOption().value("Page_Custom_Size"), QVariant(QSize(210, 297)));
    QTest::mouseClick(b.fixed, Qt::LeftButton);
    EXPECT_TRUE(b.paper->isEnabled());
    EXPECT_FALSE(b.height->isEnabled());
    // The paper box was merely disabled during custom mode, so paper 7 is still chosen on the way
    // back.
    EXPECT_EQ(b.page.GetOption().value("Page_Fixed_Size"), QVariant(7));

    b.page.show();
    TurnWheel(b.paper);
    EXPECT_EQ(b.paper->currentIndex(), 7) << "the wheel changes no paper size";
}

TEST(BlankPage, TheLockKeepsTheProportions)
{
    struct Case
    {
        QSize loaded;
        bool widthTyped;
        QString typed;
        QString other;
    };
    // The other side is the typed one times the ratio of the loaded size, cut to a whole number: 1
    // x 210 / 297 is 0.7 and shows as 0, and 5080 x 5080 gives 25806400. The lock may thus show
    // numbers that typing could not enter. In the last case 5 x 2000000000 exceeds an int and
    // stops at 2147483647.
    const Case cases[] = {
        {QSize(210, 297), true, "100", "141"}, // 141.43 cut towards zero
        {QSize(210, 297), false, "1", "0"},
        {QSize(100, 200), true, "5000", "10000"},
        {QSize(1, 5080), true, "5080", "25806400"},
        // A stored size no edit would take: the result is held to what a number can show.
        {QSize(2000000000, 1), false, "5", "2147483647"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Blank b;
        b.page.SetOption(Custom(c.loaded));
        // The tool tip names what a click would do. This first text also proves that the page
        // starts unlocked, which relies on the ForgetLock call that ends the previous round.
        EXPECT_EQ(b.keep->toolTip(), "Lock aspect ratio");
        QTest::mouseClick(b.keep, Qt::LeftButton);
        EXPECT_EQ(b.keep->toolTip(), "Unlock aspect ration");
        QLineEdit *typed = c.widthTyped ? b.width : b.height;
        QLineEdit *other = c.widthTyped ? b.height : b.width;
        Blank::Type(typed, c.typed);
        EXPECT_EQ(typed->text(), c.typed);
        EXPECT_EQ(other->text(), c.other);
        // A side the lock pushed out of range is not handed on.
        const QSize applied = b.page.GetOption().value("Page_Custom_Size").toSize();
        // Loading 210 x 297 and typing a height of 1 leaves a width of 0; loading 100 x 200 and
        // typing a width of 5000 leaves a height of 10000. Both are unusable, so 210 x 297 is
        // handed on instead.
        EXPECT_GE(applied.width(), 1);
        EXPECT_LE(applied.height(), 5080);
        // GetOption above has stored the lock, and without this the next round would begin locked
        // and its click would unlock.
        ForgetLock();
    }

    // Unlocked, the sides are independent.
    Blank b;
    b.page.SetOption(Custom(QSize(100, 50)));
    Blank::Type(b.width, QStringLiteral("300"));
    EXPECT_EQ(b.height->text(), "50");
}

TEST(BlankPage, AnAppliedLockOutlivesThePageACancelledOneDoesNot)
{
    {
        Blank b;
        b.page.SetOption(Custom(QSize(100, 50)));
        EXPECT_FALSE(b.keep->isChecked());
        b.keep->click();
        // Never read out: as when the dialog was cancelled.
    }
    {
        Blank b;
        b.page.SetOption(Custom(QSize(100, 50)));
        // The click on the previous page was never read out, so it must leave no trace here.
        EXPECT_FALSE(b.keep->isChecked());
        b.keep->click();
        // The returned map is not needed; the call is made because reading the page out keeps the
        // lock.
        b.page.GetOption();
    }
    {
        Blank b;
        // The lock shows before any options are loaded, so it does not come from the option map.
        EXPECT_TRUE(b.keep->isChecked());
        EXPECT_EQ(b.keep->toolTip(), "Unlock aspect ration");
        // Loading shows the stored sides whatever the lock, and takes the ratio from them.
        b.page.SetOption(Custom(QSize(100, 50)));
        EXPECT_EQ(b.width->text(), "100");
        EXPECT_EQ(b.height->text(), "50");
        // The ratio is that of 100 x 50, so a width of 40 gives a height of 20. A ratio left from
        // the page's starting size of 210 x 297 would give 56.
        Blank::Type(b.width, QStringLiteral("40"));
        EXPECT_EQ(b.height->text(), "20");
    }
    // The kept lock would otherwise reach the tests that run later in this process.
    ForgetLock();
    Blank b;
    EXPECT_FALSE(b.keep->isChecked());
}

TEST(BlankPage, OrientationIsZeroOrOne)
{
    // Any number other than 0 counts as 1, negative ones included, and a missing value counts as
    // 0.
    for (const auto &c : {std::make_pair(QVariant(), 0), std::make_pair(QVariant(0), 0), std::make_pair(QVariant(1), 1),
                          std::make_pair(QVariant(2), 1), std::make_pair(QVariant(-1), 1)}) {
        Blank b;
        b.page.SetOption({{"Page_Orientation", c.first}});
        EXPECT_EQ(b.page.GetOption().value("Page_Orientation"), QVariant(c.second)) << c.first.toString().toStdString();
    }
    Blank b;
    // Landscape is clicked first so that Portrait has something to undo; the two must exclude each
    // other.
    QTest::mouseClick(ByText(b.page, "Landscape"), Qt::LeftButton);
    QTest::mouseClick(ByText(b.page, "Portrait"), Qt::LeftButton);
    EXPECT_EQ(b.page.GetOption().value("Page_Orientation"), QVariant(0));
    EXPECT_FALSE(ByText(b.page, "Landscape")->isChecked());
}

TEST(QuickAccessPage, StoredEntriesRoundTrip)
{
    MenuOption page;
    const QList<QCheckBox *> boxes = Boxes(page);
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes.at(0)->text(), "Add \"Edit with TavrinPDF\" to context menu");
    EXPECT_EQ(boxes.at(1)->text(), "Add \"TavrinPDF Converter\" to context menu");
    // These are the numbers the store's GetMenuOption returns. The page takes any non-zero number
    // as on and answers with bools, so the numbers themselves do not come back.
    page.SetOption({{"EditPdf", 1}, {"PdfConverter", 2}, {"Convert2Pdf", 4}});
    EXPECT_EQ(page.GetOption(), (Map{{"EditPdf", true}, {"PdfConverter", true}, {"Convert2Pdf", true}}));
    // The boxes are all on at this point, so the two missing keys must actively switch theirs off.
    page.SetOption({{"EditPdf", 0}});
    EXPECT_EQ(page.GetOption(), (Map{{"EditPdf", false}, {"PdfConverter", false}, {"Convert2Pdf", false}}));
}
