// The progress overlay and the failed-files dialog of the tool pages.
#include "CFileListBox.h"
#include "CProcessBox.h"
#include "WaitingSpinnerWidget.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

TEST(ProcessBoxTest, CoversItsParentOnlyWhileShown)
{
    QWidget parent;
    parent.resize(300, 200);
    parent.show();
    auto *box = new CProcessBox(&parent);
    box->SetText(QStringLiteral("Working"));
    EXPECT_EQ(box->Text(), QStringLiteral("Working"));

    box->StartLoad();
    box->AdjustParentSize();
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->Spinner()->isSpinning());
    EXPECT_EQ(box->geometry(), QRect(0, 0, 300, 200));

    box->StopLoad();
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->Spinner()->isSpinning());
    // Hidden, it keeps its size when the parent changes...
    parent.resize(500, 400);
    box->AdjustParentSize();
    EXPECT_EQ(box->size(), QSize(300, 200));
    // ...and covers the new size once shown again.
    box->StartLoad();
    box->AdjustParentSize();
    EXPECT_EQ(box->geometry(), QRect(0, 0, 500, 400));
}

TEST(FileListBoxTest, ListsNamesInOrderAndOkRejects)
{
    CFileListBox box;
    box.SetFileList({QStringLiteral("b.pdf"), QStringLiteral("a.pdf")});
    box.SetFileList({QStringLiteral("C.docx")});
    QListWidget *list = box.FileList();
    ASSERT_EQ(list->count(), 3);
    // Ascending text order as the user's language sorts text (the language sets the default
    // locale): under English "a.pdf", "b.pdf", "C.docx"; under the C locale capitals first.
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    QStringList expected{QStringLiteral("b.pdf"), QStringLiteral("a.pdf"), QStringLiteral("C.docx")};
    std::sort(expected.begin(), expected.end(),
              [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
    EXPECT_EQ(names, expected);
    bool headed = false;
    for (QLabel *label : box.findChildren<QLabel *>())
        headed = headed || label->text() == QStringLiteral("Failed to open the following files");
    EXPECT_TRUE(headed);

    QTimer::singleShot(0, box.OkButton(), &QPushButton::click);
    EXPECT_EQ(box.exec(), int(QDialog::Rejected));
}
