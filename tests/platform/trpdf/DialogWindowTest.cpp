#include "TrpdfTestSupport.h"

#include <CRenameBox.h>
#include <PswBox.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

using namespace trpdftest;

namespace {

// Runs `steps` inside the dialog's own modal loop once it is on screen; the loop ends
// with a rejection after the steps.
void WhileShown(QDialog &dialog, const std::function<void()> &steps)
{
    QTimer::singleShot(0, &dialog, [&dialog, steps] {
        if (QTest::qWaitForWindowExposed(&dialog) && QTest::qWaitForWindowActive(&dialog))
            steps();
        dialog.reject();
    });
    dialog.exec();
}

// Where the window manager has put the window, once it stopped moving it.
QPoint SettledPosition(QWidget &window)
{
    QPoint last = window.frameGeometry().topLeft();
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(25);
        const QPoint now = window.frameGeometry().topLeft();
        if (now == last && i >= 4)
            break;
        last = now;
    }
    return last;
}

// The label shows all of its lines: it is as tall as its text needs and lies inside
// the dialog.
void ExpectWhole(const QLabel *label, const QWidget &dialog)
{
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    const QRect inDialog(label->mapTo(&dialog, QPoint(0, 0)), label->size());
    EXPECT_TRUE(dialog.rect().contains(inDialog)) << label->text().toStdString();
}

class OwnerWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_owner.resize(900, 640);
        m_owner.move(160, 120);
        m_owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_owner));
    }

    QWidget m_owner;
};

using PswBoxWindowTest = OwnerWindow;

TEST_F(PswBoxWindowTest, AWrongPasswordKeepsThePromptInPlaceWithItsWholeMessage)
{
    PswBox box(&m_owner);
    box.SetBoxText(QStringLiteral("\"%1.pdf\"").arg(QString(60, QLatin1Char('n'))));
    box.ShowMask(&m_owner, false);
    int tries = 0;
    QObject::connect(&box, &PswBox::SignalCheckPsw, [&tries](bool &ok) {
        ++tries;
        ok = false;
    });
    QPoint first;
    QPoint afterOne;
    QPoint afterTwo;
    WhileShown(box, [&] {
        first = SettledPosition(box);

        auto *edit = box.findChild<QLineEdit *>(QStringLiteral("edit_psw"));
        auto *ok = box.findChild<QPushButton *>(QStringLiteral("button_ok"));
        ASSERT_TRUE(edit && ok);
        EXPECT_EQ(QApplication::focusWidget(), edit);
        edit->setText(QStringLiteral("wrong"));
        QTest::mouseClick(ok, Qt::LeftButton);
        afterOne = SettledPosition(box);
        ExpectWhole(box.findChild<QLabel *>(QStringLiteral("label_error")), box);
        ExpectWhole(box.findChild<QLabel *>(QStringLiteral("label_psw_text")), box);
        EXPECT_TRUE(edit->hasFocus());
        // A second wrong answer changes nothing more.
        edit->setText(QStringLiteral("wrong again"));
        QTest::keyClick(edit, Qt::Key_Return);
        afterTwo = SettledPosition(box);
        ExpectWhole(box.findChild<QLabel *>(QStringLiteral("label_error")), box);
    });
    EXPECT_EQ(tries, 2);
    // Centred over its window, not in the screen's corner.
    const QRect owner = m_owner.frameGeometry();
    EXPECT_TRUE(owner.contains(QRect(first, box.size()).center())) << first.x() << "," << first.y();
    EXPECT_EQ(afterOne, first);
    EXPECT_EQ(afterTwo, first);
}

using CRenameBoxWindowTest = OwnerWindow;

TEST_F(CRenameBoxWindowTest, TypedKeysGoToTheNameField)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("draft.pdf"));
    WriteFile(path, "%PDF-1.4\n");
    CRenameBox box(&m_owner);
    box.ShowMask(&m_owner, false);
    box.SetNewName(path);
    QString focused;
    QString typed;
    WhileShown(box, [&] {
        QWidget *focus = QApplication::focusWidget();
        focused = focus ? focus->objectName() : QString();
        // Keys reach the window the way the window manager delivers them; the selected
        // name is replaced by what is typed.
        for (const char c : QByteArray("final"))
            QTest::keyClick(box.windowHandle(), c);
        if (auto *edit = box.findChild<QLineEdit *>(QStringLiteral("edit_rename")))
            typed = edit->text();
    });
    EXPECT_EQ(focused.toStdString(), "edit_rename");
    EXPECT_EQ(typed.toStdString(), "final");
}

} // namespace
