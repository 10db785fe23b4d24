/*
 * Checks the widget helper functions and the integer validator against exact results: geometry,
 * style strings, rendered colours, wrapped text and validation states. Most tests run a small
 * table of inputs and expected outputs through one function. The screen tests take their expected
 * values from Qt's own screen list, so they depend on the display the run has. The tests share no
 * state beyond the application, and their order does not matter.
 */
#include "TestSupport.h"

#include "CWidgetUtils.h"
#include "CustomIntValidator.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolTip>

using testsupport::renderedColor;

namespace {

// Records the hover-leave events it receives and the position carried by the last one. Events
// still go on to QWidget::event(), so the normal handling is unchanged.
class HoverProbe : public QWidget
{
public:
    using QWidget::QWidget;
    int hoverLeaves = 0;
    QPoint leavePos;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::HoverLeave) {
            ++hoverLeaves;
            leavePos = static_cast<QHoverEvent *>(event)->pos();
        }
        return QWidget::event(event);
    }
};

// Measures with the tool tip font, so the wrap limits in the tests follow the machine's font
// instead of fixed pixel numbers.
int tipWidth(const QString &text)
{
    return QFontMetrics(QToolTip::font()).horizontalAdvance(text);
}

} // namespace

TEST(CWidgetUtilsTest, LineLabelsHaveTheirFixedSizes)
{
    QWidget parent;
    struct Case {
        QLabel *label;
        QSize min;
        QSize max;
    };
    const int big = QWIDGETSIZE_MAX;
    // A zero length leaves that direction free, from 0 up to QWIDGETSIZE_MAX, while any other
    // value fixes both minimum and maximum. So (10, 0) gives a width of exactly 10 and an open
    // height, and a vertical line without a length is 1 wide and open in height.
    const Case cases[] = {
        {CWidgetUtils::CreateHLine(&parent), QSize(0, 1), QSize(big, 1)},
        {CWidgetUtils::CreateVLine(&parent), QSize(1, 0), QSize(1, big)},
        {CWidgetUtils::CreateVLine(&parent, 18), QSize(1, 18), QSize(1, 18)},
        {CWidgetUtils::CreateLine(&parent, 0, 0), QSize(0, 0), QSize(big, big)},
        {CWidgetUtils::CreateLine(&parent, 10, 0), QSize(10, 0), QSize(10, big)},
        {CWidgetUtils::CreateLine(&parent, 0, 3), QSize(0, 3), QSize(big, 3)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.label->objectName(), "label_line");
        EXPECT_EQ(c.label->parentWidget(), &parent);
        EXPECT_EQ(c.label->minimumSize(), c.min);
        EXPECT_EQ(c.label->maximumSize(), c.max);
    }
}

TEST(CWidgetUtilsTest, LabelStyleAndRefreshStyle)
{
    QLabel label;
    CWidgetUtils::UpdateLabelStyle(&label, "#swatch", "#ff0000");
    EXPECT_EQ(label.styleSheet(), "QLabel#swatch{border-radius: 2px;border: 1px solid #808080;background: #ff0000;}");
    CWidgetUtils::UpdateLabelStyle(&label, "", "rgb(1,2,3)");
    EXPECT_EQ(label.styleSheet(), "QLabel{border-radius: 2px;border: 1px solid #808080;background: rgb(1,2,3);}");

    CWidgetUtils::RefreshStyle(nullptr, "error", true);

    QLabel field;
    // The two rules select on a dynamic property. Qt does not re-evaluate such selectors when the
    // property alone changes, so the blue and then red pixel shows that RefreshStyle also had the
    // style applied again.
    field.setStyleSheet("QLabel[error=true]{background:#ff0000;} QLabel[error=false]{background:#0000ff;}");
    field.resize(20, 20);
    CWidgetUtils::RefreshStyle(&field, "error", false);
    EXPECT_EQ(renderedColor(&field, QPoint(10, 10)), QColor(0, 0, 255));
    CWidgetUtils::RefreshStyle(&field, "error", true);
    EXPECT_TRUE(field.property("error").toBool());
    EXPECT_EQ(renderedColor(&field, QPoint(10, 10)), QColor(255, 0, 0));
    EXPECT_TRUE(CWidgetUtils::RegisterShortcuts(1, 2, "x"));
}

TEST(CWidgetUtilsTest, ToolTipWrapBreaksAtSpacesAndInsideLongWords)
{
    EXPECT_EQ(CWidgetUtils::ToolTipWrap("", 100), "");
    EXPECT_EQ(CWidgetUtils::ToolTipWrap("short", 1000), "short");

    const QString a = "Alpha";
    const QString b = "Bravo";
    // A limit one pixel below the width of both words forces a break, and the newline takes the
    // place of the space.
    const int both = tipWidth(a + " " + b);
    const QString wrapped = CWidgetUtils::ToolTipWrap(a + " " + b, both - 1);
    EXPECT_EQ(wrapped, a + "\n" + b);

    // With no space to break at, the word has to be cut inside. Joining the lines must give back
    // all 40 letters, so a cut may neither drop nor add a character.
    const QString word(40, QLatin1Char('m'));
    const int width = tipWidth("mmmmmmmmm");
    const QString pieces = CWidgetUtils::ToolTipWrap(word, width);
    const QStringList lines = pieces.split('\n');
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines.join(QString()), word);
    for (const QString &line : lines)
        EXPECT_LE(tipWidth(line), width) << line.toStdString();
}

TEST(CWidgetUtilsTest, ScaledRectRoundsOriginAndCutsSize)
{
    struct Case {
        QRect in;
        double scale;
        QRect out;
    };
    // The origin is rounded with halves going away from zero, while the size is truncated. At 1.5,
    // x = -1 becomes -1.5 and then -2, whereas a width of 5 becomes 7.5 and then 7.
    const Case cases[] = {
        {QRect(1, 1, 3, 3), 1.5, QRect(2, 2, 4, 4)},
        {QRect(-1, -3, 5, 1), 1.5, QRect(-2, -5, 7, 1)},
        {QRect(10, 20, 30, 40), 1.0, QRect(10, 20, 30, 40)},
        {QRect(3, 5, 7, 9), 2.0, QRect(6, 10, 14, 18)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CWidgetUtils::ScaledRect(c.in, c.scale), c.out) << c.scale;
}

TEST(CWidgetUtilsTest, ScreensAndPointMappingOnOneScreen)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // The later expectations hold for a single screen, where the geometry of all screens equals
    // that of the first.
    ASSERT_EQ(screens.size(), 1);
    const QRect g = screens.first()->geometry();
    EXPECT_EQ(CWidgetUtils::GetScreenGeometry(0, false), g);
    EXPECT_EQ(CWidgetUtils::GetScreenGeometry(0, true), screens.first()->availableGeometry());
    EXPECT_EQ(CWidgetUtils::GetScreenGeometry(-1, false), QRect(0, 0, 0, 0));
    // An index equal to the count is the first one past the end.
    EXPECT_EQ(CWidgetUtils::GetScreenGeometry(screens.size(), true), QRect(0, 0, 0, 0));
    EXPECT_EQ(CWidgetUtils::GetAllScreenGeometry(false), g);
    EXPECT_DOUBLE_EQ(CWidgetUtils::GetDpiScale(), 1.0);

    const QPoint inside(100, 200);
    EXPECT_EQ(CWidgetUtils::MapToParent(inside), inside);
    bool found = false;
    EXPECT_EQ(CWidgetUtils::MapToGlobal(inside, found), inside);
    EXPECT_TRUE(found);
    const QPoint outside(g.right() + 50, 10);
    CWidgetUtils::MapToGlobal(outside, found);
    EXPECT_FALSE(found);
}

TEST(CWidgetUtilsTest, ScreenGrabsHaveScreenSize)
{
    EXPECT_TRUE(CWidgetUtils::GrabScreenPixMap(-1).isNull());
    EXPECT_TRUE(CWidgetUtils::GrabScreenPixMap(5).isNull());
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(CWidgetUtils::GrabScreenPixMap(0).size(), screen);
    EXPECT_EQ(CWidgetUtils::GrabAllScreenPixMap().size(), screen);
}

TEST(CWidgetUtilsTest, AnimateHoverEndsTheHoverState)
{
    HoverProbe widget;
    widget.setAttribute(Qt::WA_Hover);
    // Set by hand to stand for a pointer resting on the widget, so the test needs no real mouse.
    widget.setAttribute(Qt::WA_UnderMouse, true);
    CWidgetUtils::AnimateHover(&widget);
    EXPECT_FALSE(widget.testAttribute(Qt::WA_UnderMouse));
    EXPECT_EQ(widget.hoverLeaves, 1);
    EXPECT_EQ(widget.leavePos, QPoint(40, 40));
    CWidgetUtils::AnimateHover(nullptr);
}

TEST(CustomIntValidatorTest, RefusesOutOfRangeWhileTyping)
{
    CustomIntValidator validator(1, 100);
    struct Case {
        const char *input;
        QValidator::State state;
    };
    // Empty text stays Intermediate so that the box can be cleared while typing. A 0 below the
    // bottom of 1 is refused outright, where a plain QIntValidator would call it Intermediate.
    const Case cases[] = {
        {"", QValidator::Intermediate}, {"0", QValidator::Invalid},    {"101", QValidator::Invalid},
        {"abc", QValidator::Invalid},   {"5", QValidator::Acceptable}, {"100", QValidator::Acceptable},
        {"1", QValidator::Acceptable},  {"-3", QValidator::Invalid},
    };
    for (const Case &c : cases) {
        QString input = QString::fromLatin1(c.input);
        int pos = input.size();
        EXPECT_EQ(validator.validate(input, pos), c.state) << c.input;
    }
}

TEST(CustomIntValidatorTest, EmptyBoxBecomesBottomWhenEditingEnds)
{
    QLineEdit edit;
    auto *validator = new CustomIntValidator(1, 100, &edit);
    edit.setValidator(validator);
    edit.setText("");
    // Return on text that is not yet acceptable makes QLineEdit call the validator's fixup(),
    // which supplies the bottom value.
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), "1");

    // With the text selected, the key would turn "1" into "0". Without the selection the result
    // would be "10", which is in range and would be accepted.
    edit.selectAll();
    QTest::keyClicks(&edit, "0");
    EXPECT_EQ(edit.text(), "1") << "a keystroke that leaves the range is refused";

    // fixup() raises a value below the range to the bottom but leaves one above the top as it is.
    QString low = "0";
    validator->fixup(low);
    EXPECT_EQ(low, "1");
    QString high = "500";
    validator->fixup(high);
    EXPECT_EQ(high, "500");

    CustomIntValidator fromZero(0, 100);
    QString empty;
    fromZero.fixup(empty);
    EXPECT_EQ(empty, "");
}
