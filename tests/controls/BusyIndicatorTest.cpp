/*
 * Checks the controls that show work in progress: a painted spinner, a label that plays numbered
 * picture files, a loading overlay and a button with a busy state. The overlay and the button each
 * hold one of the animated labels, so the label's own cases come before theirs. Two small
 * subclasses open up protected members and the inner timer, which lets most cases read intervals
 * or call the tick by hand instead of waiting for real time. Where the timer itself is the
 * subject, the test runs the event loop until a condition holds.
 */
#include "TestSupport.h"

#include "CGifButton.h"
#include "CGifLabel.h"
#include "LoadBox.h"
#include "WaitingSpinnerWidget.h"

#include <gtest/gtest.h>

#include <QGraphicsColorizeEffect>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

using testsupport::waitFor;

namespace {

// Re-exports protected members through using declarations, so the tests reach the counter and the
// colour arithmetic without a change to the widget.
class Spinner : public WaitingSpinnerWidget
{
public:
    using WaitingSpinnerWidget::WaitingSpinnerWidget;
    using WaitingSpinnerWidget::currentCounter;
    using WaitingSpinnerWidget::currentLineColor;
    using WaitingSpinnerWidget::lineCountDistanceFromPrimary;
    // Finds the timer as a child object, so it depends on the spinner being the timer's parent.
    QTimer *timer() const { return findChild<QTimer *>(); }
};

// Makes the tick slot callable, so a test can step through the frames one at a time.
class Frames : public CGifLabel
{
public:
    using CGifLabel::CGifLabel;
    using CGifLabel::slotTimeOut;
};

// The exact style sheet the label sets for a frame. Comparing whole strings also proves that a
// frame replaces the previous sheet instead of adding to it.
QString frameSheet(const QString &file)
{
    return QStringLiteral("QLabel{border-image:url(%1);}").arg(file);
}

} // namespace

TEST(WaitingSpinnerTest, DefaultsSizeAndTick)
{
    QWidget parent;
    Spinner spinner(&parent, true, true);
    // The side is twice the inner radius plus the line length: (10 + 10) * 2 = 40.
    EXPECT_EQ(spinner.size(), QSize(40, 40));
    // One tick moves the spinner on by one line, so the interval is 1000 / (lines * revolutions
    // per second): 1000 / (20 * 1.5708) = 31.8, cut to 31.
    EXPECT_EQ(spinner.timer()->interval(), 31);
    EXPECT_TRUE(spinner.isHidden());
    EXPECT_FALSE(spinner.isSpinning());
    EXPECT_EQ(spinner.color(), QColor(Qt::black));
    EXPECT_DOUBLE_EQ(spinner.roundness(), 100.0);
    EXPECT_DOUBLE_EQ(spinner.minimumTrailOpacity(), 3.141592653589793);
    EXPECT_DOUBLE_EQ(spinner.trailFadePercentage(), 80.0);
    EXPECT_DOUBLE_EQ(spinner.revolutionsPersSecond(), 1.5707963267948966);
    EXPECT_EQ(spinner.numberOfLines(), 20);
    EXPECT_EQ(spinner.lineLength(), 10);
    EXPECT_EQ(spinner.lineWidth(), 2);
    EXPECT_EQ(spinner.innerRadius(), 10);

    // Roundness is clamped to 0..100 on both sides: 150 is stored as 100 and -5 as 0.
    spinner.setRoundness(150);
    EXPECT_DOUBLE_EQ(spinner.roundness(), 100.0);
    spinner.setRoundness(-5);
    EXPECT_DOUBLE_EQ(spinner.roundness(), 0.0);

    // Line width has no part in the size, so the widget stays at 40. Radius 20 and length 5 then
    // give (20 + 5) * 2 = 50.
    spinner.setLineWidth(9);
    EXPECT_EQ(spinner.size(), QSize(40, 40));
    spinner.setInnerRadius(20);
    spinner.setLineLength(5);
    EXPECT_EQ(spinner.size(), QSize(50, 50));
}

TEST(WaitingSpinnerTest, TrailFadesOverSixteenLines)
{
    const QColor black(Qt::black);
    int opaque = 0;
    int fading = 0;
    int faint = 0;
    double previous = 2.0;
    for (int line = 0; line < 20; ++line) {
        const int distance = Spinner::lineCountDistanceFromPrimary(line, 0, 20);
        const QColor c = Spinner::currentLineColor(distance, 20, 80.0, 3.141592653589793, black);
        if (distance == 0) {
            ++opaque;
            EXPECT_DOUBLE_EQ(c.alphaF(), 1.0);
        } else if (distance <= 16) {
            ++fading;
        } else {
            ++faint;
            // The minimum opacity is a percentage: 3.14159 means an alpha of about 0.0314.
            // Distances 17, 18 and 19 lie past the fading part and sit at that floor.
            EXPECT_NEAR(c.alphaF(), 0.0314159, 0.002);
        }
    }
    EXPECT_EQ(opaque, 1);
    EXPECT_EQ(fading, 16);
    EXPECT_EQ(faint, 3);
    // Inside the trail each line must be strictly fainter than the one before it and still not
    // fall below the floor. The starting value 2.0 is above any alpha, so the first comparison
    // passes.
    for (int distance = 1; distance <= 16; ++distance) {
        const double alpha = Spinner::currentLineColor(distance, 20, 80.0, 3.14159, black).alphaF();
        EXPECT_LT(alpha, previous);
        EXPECT_GT(alpha, 0.0314);
        previous = alpha;
    }

    // A trail percentage outside 0..100 fades like its bound: never wider than the ring.
    const double huge = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();
    // Each odd percentage is paired with the bound it must behave like. The infinities and the
    // huge values would overflow if they were turned into a line count before clamping, and NaN
    // fails every ordinary comparison, so it is expected to act like 0.
    const struct {
        double percentage;
        double like;
    } wild[] = {{250.0, 100.0}, {huge, 100.0}, {inf, 100.0}, {-5.0, 0.0}, {-huge, 0.0}, {-inf, 0.0},
                {std::numeric_limits<double>::quiet_NaN(), 0.0}};
    for (const auto &c : wild) {
        for (int distance = 1; distance < 20; ++distance) {
            EXPECT_DOUBLE_EQ(Spinner::currentLineColor(distance, 20, c.percentage, 3.14159, black).alphaF(),
                             Spinner::currentLineColor(distance, 20, c.like, 3.14159, black).alphaF())
                << c.percentage << " at " << distance;
        }
    }
    // At 100 percent even the farthest line, 19 of 20, is still above the floor. At 0 percent the
    // nearest line is already on it.
    EXPECT_GT(Spinner::currentLineColor(19, 20, huge, 3.14159, black).alphaF(), 0.0315);
    EXPECT_NEAR(Spinner::currentLineColor(1, 20, 0.0, 3.14159, black).alphaF(), 0.0314159, 0.002);
    // No lines to fade over: the trail is at its minimum, whatever the count says.
    EXPECT_NEAR(Spinner::currentLineColor(3, std::numeric_limits<int>::min(), 100.0, 3.14159, black).alphaF(),
                0.0314159, 0.002);

    // The distance is primary minus line, wrapped by the line count when negative: 3 - 5 = -2
    // becomes 18, while 5 - 3 = 2 stays as it is.
    EXPECT_EQ(Spinner::lineCountDistanceFromPrimary(5, 3, 20), 18);
    EXPECT_EQ(Spinner::lineCountDistanceFromPrimary(3, 5, 20), 2);
}

TEST(WaitingSpinnerTest, StartCentresAndDisablesTheParent)
{
    QWidget parent;
    parent.resize(300, 200);
    parent.show();
    Spinner spinner(&parent, true, true);
    spinner.start();
    EXPECT_TRUE(spinner.isSpinning());
    EXPECT_FALSE(spinner.isHidden());
    EXPECT_FALSE(parent.isEnabled());
    // Half the parent less half the spinner's 40 pixels on each axis, which gives (130, 80).
    EXPECT_EQ(spinner.pos(), QPoint(150 - 20, 100 - 20));
    EXPECT_TRUE(spinner.timer()->isActive());
    // The counter has to be past 0 here, or the reset checked below would prove nothing.
    ASSERT_TRUE(waitFor([&] { return spinner.currentCounter() > 2; }, 30000));

    // Fewer lines restart from line 0 with a new tick.
    spinner.setNumberOfLines(10);
    EXPECT_EQ(spinner.currentCounter(), 0);
    // Half as many lines double the tick: 1000 / (10 * 1.5708) = 63.7, cut to 63.
    EXPECT_EQ(spinner.timer()->interval(), 63);
    // Paints once with the reduced line count, so the drawing code runs with the new count as
    // well.
    spinner.grab();

    spinner.stop();
    EXPECT_FALSE(spinner.isSpinning());
    EXPECT_TRUE(spinner.isHidden());
    EXPECT_TRUE(parent.isEnabled());
    EXPECT_FALSE(spinner.timer()->isActive());
}

TEST(WaitingSpinnerTest, WithoutParentOrFlagsNothingMoves)
{
    // Both flags are on but there is no parent to centre on or disable, so start and stop have to
    // cope with a null parent and leave the position alone.
    Spinner alone(nullptr, true, true);
    alone.move(5, 7);
    alone.start();
    EXPECT_EQ(alone.pos(), QPoint(5, 7));
    alone.stop();

    QWidget parent;
    parent.resize(300, 200);
    // The opposite case: a parent exists but both flags are off, so neither the position nor the
    // parent's enabled state may change.
    Spinner free(&parent, false, false);
    free.move(1, 2);
    free.start();
    EXPECT_EQ(free.pos(), QPoint(1, 2));
    EXPECT_TRUE(parent.isEnabled());
    free.stop();

    // The constructor that takes a modality makes a frameless, translucent window of its own.
    Spinner window(Qt::ApplicationModal, nullptr, false, false);
    EXPECT_TRUE(window.isWindow());
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
}

TEST(WaitingSpinnerTest, ZeroLinesOrSpeedDoNotBreakTheTimer)
{
    Spinner spinner(nullptr, false, false);
    spinner.setNumberOfLines(0);
    // Zero lines would mean a division by zero in the interval. The result has to be a very long
    // interval, because a zero interval would fire on every pass of the event loop.
    EXPECT_GT(spinner.timer()->interval(), 1000000);
    // Restores a valid line count first, so the next check sees the effect of zero speed alone.
    spinner.setNumberOfLines(20);
    spinner.setRevolutionsPerSecond(0);
    EXPECT_GT(spinner.timer()->interval(), 1000000);
    spinner.setRevolutionsPerSecond(1.0);
    EXPECT_EQ(spinner.timer()->interval(), 50);
}

TEST(CGifLabelTest, FramesRunFromOneToStepAndWrap)
{
    Frames label;
    label.SetGif(":/common/gif/green/", 12);
    label.start();
    auto *timer = label.findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    // Twelve frames of 84 ms make one round last about a second (1008 ms).
    EXPECT_EQ(timer->interval(), 84);
    EXPECT_TRUE(label.styleSheet().isEmpty()) << "the first frame comes with the first tick";
    ASSERT_TRUE(waitFor([&] { return !label.styleSheet().isEmpty(); }, 30000));
    EXPECT_EQ(label.styleSheet(), frameSheet(":/common/gif/green/loading_01.png"));

    label.stop();
    label.start(); // restarts at frame 1
    // The timer is running too, but no event loop turns inside this loop, so each frame comes from
    // the direct call alone.
    for (int frame = 1; frame <= 12; ++frame) {
        label.slotTimeOut();
        EXPECT_EQ(label.styleSheet(), frameSheet(QString(":/common/gif/green/loading_%1.png")
                                                     .arg(frame, 2, 10, QLatin1Char('0'))));
    }
    // The thirteenth tick goes back to frame 1, as frames are numbered from 1 and there is no
    // loading_00.
    label.slotTimeOut();
    EXPECT_EQ(label.styleSheet(), frameSheet(":/common/gif/green/loading_01.png"));
    label.stop();
    EXPECT_FALSE(timer->isActive());
}

TEST(CGifLabelTest, FolderFromPropertyOrNone)
{
    Frames label;
    // With no folder set, the file name is used bare, without a leading slash.
    label.slotTimeOut();
    EXPECT_EQ(label.styleSheet(), frameSheet("loading_01.png"));

    Frames styled;
    styled.setStyleSheet("CGifLabel { qproperty-gifPath: \":/white/\"; qproperty-gifStep: 2; }");
    // Style sheet properties are applied when a widget is polished, which normally happens on
    // show. This label is not shown, so the test forces it before starting.
    styled.ensurePolished();
    styled.start();
    styled.slotTimeOut();
    styled.slotTimeOut();
    EXPECT_TRUE(styled.styleSheet().contains(":/white/loading_02.png"));
    styled.slotTimeOut();
    EXPECT_TRUE(styled.styleSheet().contains(":/white/loading_01.png"));
    // A folder set by SetGif wins over the property.
    styled.SetGif(":/green/", 12);
    // SetGif changes the folder and the frame count but not the position: frame 1 was the last one
    // shown, so the next is 2.
    styled.slotTimeOut();
    EXPECT_TRUE(styled.styleSheet().contains(":/green/loading_02.png"));
}

TEST(LoadBoxTest, MaskNameSafetyTimerAndParentSize)
{
    QWidget parent;
    parent.resize(400, 300);
    // Owned by the parent widget, which deletes it at the end of the test.
    auto *box = new LoadBox(&parent);
    auto *gif = box->findChild<CGifLabel *>();
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->size(), QSize(32, 32));

    box->resize(50, 50);
    box->AdjustParentSize();
    EXPECT_EQ(box->size(), QSize(50, 50)) << "a hidden box keeps its size";

    box->StartLoad(false);
    EXPECT_TRUE(box->objectName().isEmpty());
    EXPECT_TRUE(gif->isRunning());
    box->StartLoad(true);
    EXPECT_EQ(box->objectName(), "mask_margin");
    // The name is set once a mask is asked for and is not cleared by a later start without one.
    box->StartLoad(false);
    EXPECT_EQ(box->objectName(), "mask_margin");

    QTimer *safety = nullptr;
    // The animated label inside the box has a timer of its own. Looking at direct children leaves
    // it out and finds the box's timer.
    for (QTimer *timer : box->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
        safety = timer;
    ASSERT_NE(safety, nullptr);
    EXPECT_TRUE(safety->isSingleShot());
    // Three minutes in milliseconds.
    EXPECT_EQ(safety->interval(), 180000);

    parent.show();
    box->AdjustParentSize();
    EXPECT_EQ(box->size(), QSize(400, 300));

    // When the safety timer fires the box hides and stops.
    safety->start(5);
    ASSERT_TRUE(waitFor([&] { return box->isHidden(); }, 30000));
    EXPECT_FALSE(gif->isRunning());

    box->StartLoad(false);
    // StopLoad has to end both the animation and the safety timer. A timer left running could
    // later hide a box that had been started again.
    box->StopLoad();
    EXPECT_FALSE(gif->isRunning());
    EXPECT_FALSE(safety->isActive());
}

TEST(CGifButtonTest, BusyStateMovesTheTextBesideTheAnimation)
{
    CGifButton button;
    auto *text = button.findChild<QLabel *>("label_text");
    auto *gif = button.findChild<CGifLabel *>();
    ASSERT_TRUE(text && gif);
    EXPECT_TRUE(text->isHidden());
    EXPECT_TRUE(gif->isHidden());
    EXPECT_EQ(gif->size(), QSize(16, 16));
    auto *colorize = qobject_cast<QGraphicsColorizeEffect *>(gif->graphicsEffect());
    ASSERT_NE(colorize, nullptr);
    EXPECT_EQ(colorize->color(), QColor(Qt::white));

    button.setProperty("gifPath", ":/common/gif/white/");
    button.setProperty("gifStep", 3);
    button.SetButtonText("Convert");
    EXPECT_EQ(button.text(), "Convert");
    button.StartAnimation();
    // The caption moves from the button to the inner label, so it isn't drawn twice while the
    // animation runs.
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(text->text(), "Convert");
    EXPECT_FALSE(text->isHidden());
    EXPECT_FALSE(gif->isHidden());
    EXPECT_TRUE(gif->isRunning());
    // Always twelve frames, whatever gifStep holds.
    EXPECT_EQ(gif->property("gifStep").toInt(), 12);

    // The caption, the enabled state and the hidden children are all back as soon as the call
    // returns, with no delayed restore to wait for.
    button.StopAnimation();
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.text(), "Convert");
    EXPECT_TRUE(text->isHidden());
    EXPECT_TRUE(gif->isHidden());
    EXPECT_FALSE(gif->isRunning());
}
