// What the tools window relies on of every page.
#include "BasePDFTool.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QListWidgetItem>

namespace {

// A page with fixed answers that counts the calls of UpdateText and UpdateStyle, so that a test
// can tell which change event led to which update.
class Page : public BasePDFTool
{
public:
    ToolID type() const override { return kTool_CompressPDF; }
    bool IsProcessing() const override { return false; }
    bool AddFile(const QString &, const QString &, bool) override { return false; }
    void AddFiles(const QStringList &) override {}
    void UpdateText() override { ++texts; }
    void UpdateStyle() override { ++styles; }
    void OnRemoveItem(QListWidgetItem *) override {}
    void OnOpenItemFile(QListWidgetItem *) override {}
    void OnOpenItemFolder(QListWidgetItem *) override {}
    void OnMoveItemUp(QListWidgetItem *) override {}
    void OnMoveItemDown(QListWidgetItem *) override {}

    int texts = 0;
    int styles = 0;
};

} // namespace

TEST(BasePDFTool, LanguageAndStyleChangesReachThePage)
{
    Page page;
    QEvent language(QEvent::LanguageChange);
    QEvent style(QEvent::StyleChange);
    QEvent other(QEvent::FontChange);
    // sendEvent delivers before it returns, so the counters can be checked on the next line
    // without running an event loop.
    QCoreApplication::sendEvent(&page, &language);
    EXPECT_EQ(page.texts, 1);
    EXPECT_EQ(page.styles, 0);
    QCoreApplication::sendEvent(&page, &style);
    // Sent after the style change so that the last two checks also show that a font change raises
    // neither counter.
    QCoreApplication::sendEvent(&page, &other);
    EXPECT_EQ(page.texts, 1);
    EXPECT_EQ(page.styles, 1);
}

// Results travel back through direct connections; nobody connected means no answer.
TEST(BasePDFTool, QuestionsWithoutAnAnswerGiveEmptyResults)
{
    Page page;
    // A Qt signal with a return type gives a default-constructed value when nothing is connected:
    // false here, an empty list below.
    EXPECT_FALSE(emit page.SignalNeedAutoOpenPdf());
    EXPECT_TRUE((emit page.SignalGetOpenedFiles()).isEmpty());
    // The lambda runs inside the emit, and what it returns becomes the value of the emit
    // expression.
    QObject::connect(&page, &BasePDFTool::SignalNeedAutoOpenPdf, [] { return true; });
    EXPECT_TRUE(emit page.SignalNeedAutoOpenPdf());
}
