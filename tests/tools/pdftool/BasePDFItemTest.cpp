// The suffix lists of the tools and the enumerations the pages hand around.
#include "BasePDFItem.h"
#include "BasePDFTool.h"
#include "ToolListWidget.h"

#include <gtest/gtest.h>

#include <QMetaEnum>

TEST(SupportedTypes, ListsInOrderInBothForms)
{
    const struct
    {
        const char *name;
        // A plain function pointer fits because the list getters are static members; the flag
        // selects bare suffixes or "*." patterns.
        QStringList (*list)(bool);
        QStringList bare;
    } cases[] = {
        {"word", &BasePDFItem::GetSupportWord, {"doc", "docx", "rtf", "docm", "dotx", "dotm", "dot", "odt"}},
        {"excel", &BasePDFItem::GetSupportExcel,
         {"xls", "xlsx", "csv", "xlsm", "xlsb", "xlam", "xltx", "xltm", "xlt", "ods"}},
        {"ppt", &BasePDFItem::GetSupportPPT, {"ppt", "pptx", "pptm", "ppsx", "pps", "ppsm", "potx", "pot", "potm", "odp"}},
        {"image", &BasePDFItem::GetSupportImage,
         {"heic", "heif", "bmp", "jpg", "jp2", "jpeg", "jpc", "png", "tif", "tiff", "ico", "gif", "dib", "jfif"}},
    };
    QStringList office;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.list(false), c.bare);
        QStringList patterns;
        for (const QString &s : c.bare)
            patterns << QStringLiteral("*.") + s;
        EXPECT_EQ(c.list(true), patterns);
        // Each call gives its own list in the asked form.
        EXPECT_EQ(c.list(false), c.bare);
        // Collects word, excel and ppt in table order, which the combined list must follow: 8 + 10
        // + 10 = 28 suffixes. Moving a row of the table would change the expected order.
        if (c.list != &BasePDFItem::GetSupportImage)
            office << c.bare;
    }
    EXPECT_EQ(BasePDFItem::GetSupportOffice(false), office);
    EXPECT_EQ(BasePDFItem::GetSupportOffice(false).size(), 28);
    EXPECT_EQ(BasePDFItem::GetSupportOffice(true).first(), QStringLiteral("*.doc"));
    EXPECT_EQ(BasePDFItem::GetSupportOffice(true).last(), QStringLiteral("*.odp"));
}

// Pins the names, order and values of the enumerations. fromType() compiles only for enumerations
// registered with Qt's meta-object system.
TEST(SupportedTypes, EnumerationsAreRegistered)
{
    const struct
    {
        QMetaEnum meta;
        QStringList keys;
    } cases[] = {
        {QMetaEnum::fromType<BasePDFTool::ToolID>(),
         {"kTool_Home", "kTool_PDF2Word", "kTool_PDF2Excel", "kTool_PDF2PPT", "kTool_PDF2Image", "kTool_Office2PDF",
          "kTool_Image2PDF", "kTool_CompressPDF", "kTool_MergePDF", "kTool_SplitPDF"}},
        {QMetaEnum::fromType<ToolListWidget::SortType>(), {"kType_Default", "kType_Modify", "kType_Name", "kType_Size"}},
        {QMetaEnum::fromType<BasePDFItem::ItemState>(),
         {"kState_Unknown", "kState_Waiting", "kState_Processing", "kState_Faild", "kState_Success"}},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(c.meta.isValid());
        // Stops before the loop on a different count, so a new enumerator fails here until its key
        // is added to the table.
        ASSERT_EQ(c.meta.keyCount(), c.keys.size()) << c.meta.name();
        for (int i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(QString::fromLatin1(c.meta.key(i)), c.keys[i]);
            // Value equals index, so each enumeration must run from 0 without gaps: kTool_Home is
            // 0 and kTool_SplitPDF is 9. Inserting an enumerator in the middle shifts all later
            // values and fails the test.
            EXPECT_EQ(c.meta.value(i), i) << c.meta.key(i);
        }
    }
}
