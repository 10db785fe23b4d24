/*
 * Exercises the text-entry and label controls through their public surface: each test builds a
 * control, reaches its inner buttons or timer by object name or type, drives it with clicks, keys,
 * resizes or paints, and compares text, geometry and signals. Expected widths are measured with
 * the control's own font, so the results do not depend on the fonts installed. Most controls are
 * never shown, which is why painting is forced with a grab and button state is read with isHidden.
 * Two helpers serve the elision and dots-animation tests.
 */
#include "TestSupport.h"

#include "CClearEdit.h"
#include "CEditWithButton.h"
#include "CElidedLabel.h"
#include "CLabel.h"
#include "CPathEdit.h"
#include "CStyleEdit.h"
#include "ElidedLabel.h"
#include "LineWrappedCheckBox.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using testsupport::sendMouse;
using testsupport::waitFor;

namespace {

// Republishes the timer slot as public so that a test can step the animation by hand instead of
// waiting half a second per step.
class DotsLabel : public ElidedLabel
{
public:
    using ElidedLabel::SlotTimeOut;
};

// Paints the label once at `width` and returns the showHideButton signals it sent.
QList<bool> paintAt(CElidedLabel &label, int width)
{
    // The spy has to be connected before the resize, or a signal sent while resizing would be
    // missed.
    QSignalSpy spy(&label, &CElidedLabel::showHideButton);
    label.resize(width, 30);
    // Rendering into a pixmap runs the paint code synchronously, even for a label that was never
    // shown, so the signals are in the spy when this returns.
    label.grab();
    QList<bool> values;
    for (const QList<QVariant> &args : spy)
        values << args.at(0).toBool();
    return values;
}

} // namespace

TEST(CStyleEditTest, SwitchShowsAndHidesThePassword)
{
    CStyleEdit edit;
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
    auto *button = edit.findChild<QPushButton *>("edit_switch");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isCheckable());
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button->size(), QSize(16, 16));
    EXPECT_EQ(edit.layout()->contentsMargins(), QMargins(12, 0, 12, 0));

    // Clicking toggles the checkable button: the first click reveals the text and the second masks
    // it again.
    button->click();
    EXPECT_EQ(edit.echoMode(), QLineEdit::Normal);
    button->click();
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
}

TEST(CClearEditTest, ClearButtonFollowsTheText)
{
    CClearEdit edit;
    auto *button = edit.findChild<QPushButton *>("button_clear");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(20, 20));
    // The edit itself is never shown, so isVisible would be false in both states; isHidden tells
    // an explicitly hidden button from one that merely has an invisible parent.
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(edit.layout()->contentsMargins(), QMargins(0, 0, 6, 0));

    QTest::keyClicks(&edit, "abc");
    EXPECT_FALSE(button->isHidden());
    button->click();
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_TRUE(button->isHidden());

    // Text set from code must move the button just as typing does, so the control cannot rely on
    // user edits alone.
    edit.setText("x");
    EXPECT_FALSE(button->isHidden());
    edit.setText("");
    EXPECT_TRUE(button->isHidden());
}

TEST(CPathEditAndEditWithButtonTest, ButtonsAreForwardedAsSignals)
{
    CPathEdit path;
    auto *browse = path.findChild<QPushButton *>("button_browse");
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->size(), QSize(20, 20));
    EXPECT_EQ(path.layout()->alignment(), Qt::AlignRight);
    QSignalSpy browseSpy(&path, &CPathEdit::SignalClickedBrowse);
    browse->click();
    EXPECT_EQ(browseSpy.count(), 1);

    CEditWithButton edit;
    auto *button = edit.findChild<QPushButton *>("edit_button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(24, 24));
    EXPECT_TRUE(button->isCheckable());
    QSignalSpy spy(&edit, &CEditWithButton::SignalClickedButton);
    button->click();
    EXPECT_EQ(spy.count(), 1);

    CEditWithButton::RefreshStyle(&edit, "error", true);
    EXPECT_TRUE(edit.property("error").toBool());
    // A null widget must be accepted; the check is simply that the call returns.
    CEditWithButton::RefreshStyle(nullptr, "error", true);
}

TEST(CElidedLabelTest, ReportsElisionOnPaintAfterTextOrWidthChange)
{
    CElidedLabel label("A fairly long label text that needs room");
    EXPECT_EQ(label.minimumWidth(), 1);
    EXPECT_EQ(label.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    const int full = QFontMetrics(label.font()).horizontalAdvance(label.text());

    // The first paint reports even though nothing is elided, so a listener gets an initial state.
    // The 20 spare pixels keep the text clear of the limit.
    EXPECT_EQ(paintAt(label, full + 20), QList<bool>{false});
    EXPECT_FALSE(label.isElided());
    // Nothing changed: no new report.
    EXPECT_TRUE(paintAt(label, full + 20).isEmpty());

    // Half the measured width cannot hold the text, so the state flips to elided and is reported
    // once.
    EXPECT_EQ(paintAt(label, full / 2), QList<bool>{true});
    EXPECT_TRUE(label.isElided());

    // The width stays at half here, so only the text change can cause the new report; an empty
    // text always fits.
    label.setText(QString());
    EXPECT_EQ(paintAt(label, full / 2), QList<bool>{false});
    EXPECT_FALSE(label.isElided());
}

TEST(CElidedLabelTest, PressEmitsClicked)
{
    CElidedLabel label("x");
    CLabel plain;
    QSignalSpy elidedSpy(&label, &CElidedLabel::clicked);
    QSignalSpy plainSpy(&plain, &CLabel::clicked);
    sendMouse(&label, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
    // The right button is used here on purpose: the plain label emits clicked on a press whichever
    // of the two buttons is used for the test, and no release is needed.
    sendMouse(&plain, QEvent::MouseButtonPress, QPoint(1, 1), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(elidedSpy.count(), 1);
    EXPECT_EQ(plainSpy.count(), 1);
}

TEST(ElidedLabelTest, SizeHintsAndToolTip)
{
    ElidedLabel label;
    const QFontMetrics metrics(label.font());
    label.setText("Some text");
    EXPECT_EQ(label.toolTip(), "Some text");
    EXPECT_EQ(label.sizeHint(), QSize(metrics.horizontalAdvance("Some text"), metrics.height()));
    // The minimum is just wide enough for the dots, which lets a layout squeeze the label. With
    // eliding off nothing may be cut, so the minimum grows to the full hint.
    EXPECT_EQ(label.minimumSizeHint(), QSize(metrics.horizontalAdvance("..."), metrics.height()));
    label.setElideMode(Qt::ElideNone);
    EXPECT_EQ(label.minimumSizeHint(), label.sizeHint());

    QSignalSpy spy(&label, &ElidedLabel::clicked);
    sendMouse(&label, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
}

TEST(ElidedLabelTest, DotsAnimationCyclesEveryHalfSecond)
{
    DotsLabel label;
    auto *timer = label.findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    label.StartAnimation();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_FALSE(timer->isSingleShot());

    QStringList seen;
    // No events are processed inside this loop, so the real timer cannot slip in an extra step.
    // Four steps show the wrap from three dots back to one.
    for (int i = 0; i < 4; ++i) {
        label.SlotTimeOut();
        seen << label.text();
        EXPECT_EQ(label.toolTip(), label.text());
    }
    EXPECT_EQ(seen, (QStringList{".", "..", "...", "."}));

    // Already running: the counter is not reset.
    label.StartAnimation();
    // The loop ended on one dot, so a counter left alone gives two; a reset would give one again.
    label.SlotTimeOut();
    EXPECT_EQ(label.text(), "..");

    label.StopAnimation();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(label.text(), "..");
    // Stopping keeps the last text, but starting from the stopped state resets the counter, so the
    // next step shows a single dot rather than three.
    label.StartAnimation();
    label.SlotTimeOut();
    EXPECT_EQ(label.text(), ".");
    // The real timer ticks too.
    label.setText("x");
    // The animation never produces "x", so any other text proves that a timeout fired. The
    // generous limit only matters on a slow machine.
    EXPECT_TRUE(waitFor([&] { return label.text() != "x"; }, 30000));
}

TEST(LineWrappedCheckBoxTest, WrapsWordsIntoTheRoom)
{
    LineWrappedCheckBox box("one two three");
    const QFontMetrics metrics(box.font());
    EXPECT_EQ(box.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);

    // One spare pixel keeps the result independent of how an exact fit is treated.
    box.wrapLines(metrics.horizontalAdvance("one two") + 1);
    EXPECT_EQ(box.text(), "one two\nthree");

    // Line feeds count as spaces when wrapping again.
    box.setText("one\ntwo three");
    box.wrapLines(metrics.horizontalAdvance("one two") + 1);
    EXPECT_EQ(box.text(), "one two\nthree");

    // With ample room the breaks inserted by the previous call must turn back into spaces.
    box.wrapLines(10000);
    EXPECT_EQ(box.text(), "one two three");

    // A word longer than the room stays whole on its own line.
    box.setText("a extraordinarily b");
    // This room is narrower than the middle word, so neither neighbour can share a line with it.
    box.wrapLines(metrics.horizontalAdvance("a b"));
    EXPECT_EQ(box.text(), "a\nextraordinarily\nb");
}

TEST(LineWrappedCheckBoxTest, ResizingRewrapsAndMinimumIsTheIndicator)
{
    QWidget host;
    host.resize(600, 200);
    auto *box = new LineWrappedCheckBox("alpha beta gamma delta", &host);
    host.show();
    QCheckBox bare;
    // The minimum width ignores the text, otherwise a layout could never make the box narrow
    // enough to wrap.
    EXPECT_EQ(box->minimumSizeHint().width(), bare.minimumSizeHint().width());

    // A visible child gets its resize events at once.
    const int roomy = box->sizeHint().width() + 50;
    box->resize(roomy, 40);
    EXPECT_FALSE(box->text().contains('\n'));
    const QFontMetrics metrics(box->font());
    // Taking off the 50 spare pixels and the width of the last two words leaves less room than the
    // whole text needs, so at least one break must appear.
    box->resize(roomy - 50 - metrics.horizontalAdvance("gamma delta"), 40);
    EXPECT_TRUE(box->text().contains('\n'));
    // Where the break falls depends on the font; what is checked is that no word is lost or
    // reordered.
    EXPECT_EQ(QString(box->text()).replace('\n', ' '), "alpha beta gamma delta");
    box->resize(roomy, 40);
    EXPECT_EQ(box->text(), "alpha beta gamma delta");
}
