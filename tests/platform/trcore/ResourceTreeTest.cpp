/*
 * Checks that the files shipped with the application agree with the code that reads them: default
 * settings, event table, menu links, style sheets and pictures. The plain data tests parse each
 * file and compare keys and values. The skin tests come at the style sheets from two sides, once
 * by applying a sheet to real widgets and watching Qt's warnings, and otherwise by searching the
 * sheet's text with regular expressions. They rely on the application object already being set up,
 * since the product folder, the ":/" resources and the skins are reached through it.
 */
#include "TrCoreTestSupport.h"

#include "BubbleTip.h"
#include "BubbleWidget.h"
#include "CClearEdit.h"
#include "CDialogNoTitle.h"
#include "CDialogTitleBar.h"
#include "CEditWithButton.h"
#include "CErrorWidget.h"
#include "CFixedWindow.h"
#include "CFontColorButton.h"
#include "CGifButton.h"
#include "CGifLabel.h"
#include "CHScrollBox.h"
#include "CIconButton.h"
#include "CImageButton.h"
#include "CPathEdit.h"
#include "CPopupWidget.h"
#include "CRedDotButton.h"
#include "CRedDotLabel.h"
#include "CShadowWidget.h"
#include "CStyleEdit.h"
#include "CStyleTitleBar.h"
#include "CWindowTitleBar.h"
#include "LoadBox.h"
#include "QWKDialog.h"
#include "TRApplication.h"
#include "TRCheckBox.h"
#include "TRMainWindow.h"
#include "TRMessageBox.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSize>
#include <QVBoxLayout>

namespace {

// Folder names of the skins, in lower case. SetCurrentSkin() takes "Light" and "Dark" instead, so
// the test that switches skins has to translate.
const QStringList kSkins{QStringLiteral("light"), QStringLiteral("dark")};

// Gives a null string when the file cannot be opened. The JSON tests build on that: parsing it
// yields an empty array or object, so a missing file fails their content checks without a separate
// existence check.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Lists the files under root by relative path, so that two trees can be compared. Cutting off
// root.size() characters leaves the leading slash: below ":/res/skin/light/resoures" the entry
// reads "/menu/main/menu_icon_about.png".
QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(root.size());
    // The iterator promises no order, and the lists are compared element by element, so they are
    // sorted first.
    files.sort();
    return files;
}

// Every widget of the widget library that the skins style, plus the core's own
// windows; polishing them runs every rule, qproperty- rules included.
void buildStyledWidgets(QWidget *host)
{
    // The host is the parent of the layout and of the widgets, so destroying the host at the end
    // of a loop pass frees them all.
    auto *layout = new QVBoxLayout(host);
    QList<QWidget *> widgets{new CGifLabel(host), new CGifButton(host), new BubbleWidget(true, host),
                             new CShadowWidget(host), new CClearEdit(host), new CPathEdit(host),
                             new CStyleEdit(host), new CErrorWidget(host), new CFontColorButton(host),
                             new CHScrollBox(host), new CIconButton(host), new LoadBox(host),
                             new CRedDotLabel(host), new CRedDotButton(host), new CStyleTitleBar(host),
                             new CDialogTitleBar(host), new CPopupWidget(host), new BubbleTip(host),
                             new CEditWithButton(host), new QComboBox(host), new QCheckBox(host)};
    for (const char *name : {"tool_home", "tool_2word", "tool_2excel", "tool_2ppt", "tool_2image", "tool_office2",
                             "tool_image2", "tool_compress", "tool_merge", "tool_split"}) {
        auto *tab = new CImageButton(QString::fromLatin1(name), host);
        // The object name is what a "#tool_2word" selector matches and what findChild() looks up
        // later. It has to be set before polishing, because that is when the rules are applied.
        tab->setObjectName(QLatin1String(name));
        widgets << tab;
    }
    for (QWidget *w : widgets)
        layout->addWidget(w);
}

// Forces style rules onto widgets that are never shown, such as the message box and the menu.
// ensurePolished() handles just the one widget, so the descendants are walked as well;
// findChildren() searches recursively by default.
void polishAll(QWidget *root)
{
    root->ensurePolished();
    for (QWidget *child : root->findChildren<QWidget *>())
        child->ensurePolished();
}

} // namespace

// Twelve keys are compared through the table and two more, Display/Page_View and
// Blank/Page_Custom_Size, on their own because they hold typed values. Together they make the 14
// of the count, so a key added to the file fails here until the test knows it.
TEST(ResourceTreeTest, DefaultSettingsHoldTheFourteenKeys)
{
    QSettings ini(TRApplication::ConfProductDirPath() + QStringLiteral("/setting/setting.ini"), QSettings::IniFormat);
    ASSERT_EQ(ini.status(), QSettings::NoError);
    EXPECT_EQ(ini.allKeys().size(), 14);
    const struct {
        const char *key;
        QVariant value;
    } rows[] = {
        {"Default_Viewer", false},         {"Return_Home", true},       {"Quit_Close", false},
        {"Restore_View", true},            {"Convert_Open", true},      {"Usage_Data", true},
        {"Display/Page_Layout", 1},
        {"Display/Page_Cursor", 0},        {"Blank/File_Name", QStringLiteral("Untitled")},
        {"Blank/Page_Count", 1},           {"Blank/Page_Orientation", 0}, {"Blank/Page_Fixed_Size", 4},
    };
    // Plain INI values come back as strings, so both sides are compared as text: the stored
    // "false" equals QVariant(false).toString(), and "1" equals QVariant(1).toString().
    for (const auto &row : rows) {
        const QVariant value = ini.value(QLatin1String(row.key));
        // An absent key gives an invalid QVariant whose text is empty. Stopping here reports the
        // key as missing instead of as a wrong value.
        ASSERT_TRUE(value.isValid()) << row.key;
        EXPECT_EQ(value.toString(), row.value.toString()) << row.key;
    }
    const QVariant zoom = ini.value(QStringLiteral("Display/Page_View"));
    // The type is checked as well as the number. A value written as plain text would be read as a
    // string, still convert to -2 and pass the next check alone.
    EXPECT_EQ(zoom.userType(), QMetaType::Float);
    EXPECT_FLOAT_EQ(zoom.toFloat(), -2.0f);
    EXPECT_EQ(ini.value(QStringLiteral("Blank/Page_Custom_Size")).toSize(), QSize(210, 297));
}

// Each row needs four non-empty texts, and event_key must be unique across the table. A row that
// is not an object turns into an empty one and fails all four member checks.
TEST(ResourceTreeTest, UsageEventTableRows)
{
    const QJsonArray rows =
        QJsonDocument::fromJson(readText(TRApplication::ConfProductDirPath() + QStringLiteral("/ga/ga_linux.json")).toUtf8())
            .array();
    // Unreadable or malformed JSON ends up as an empty array, which would let the loop below pass
    // without checking anything.
    ASSERT_FALSE(rows.isEmpty());
    QSet<QString> keys;
    for (const QJsonValue &row : rows) {
        const QJsonObject object = row.toObject();
        for (const char *member : {"event_key", "event_name", "event_category", "event_label"})
            EXPECT_FALSE(object.value(QLatin1String(member)).toString().isEmpty()) << member;
        const QString key = object.value(QStringLiteral("event_key")).toString();
        // The key is looked up before it is inserted, so the second of two equal keys is the one
        // reported.
        EXPECT_FALSE(keys.contains(key)) << key.toStdString();
        keys.insert(key);
    }
    for (const char *key : {"Launch", "User_Count", "Activate_Set_Default", "Set_Default_Succeed", "Creat_Blank_PDF",
                            "PDF_to_Word", "Merge_PDF_Failed", "Image_to_PDF_Failed", "Converter_Popup",
                            "Plugin_Upgrade_Unzip_Failed"})
        EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;
    // This edition's Linux table reports no file-manager menu use.
    for (const char *key : {"RMenu_Convert_to_Word", "RMenu_Edit_with_Kelmora", "Open_with_Kelmora"})
        EXPECT_FALSE(keys.contains(QLatin1String(key))) << key;
}

// Twelve languages with three links each give 36 addresses to check. The language name is also the
// file name, so "German" reads /menu/German.json.
TEST(ResourceTreeTest, MenuLinkFileForEveryLanguage)
{
    for (const char *language : {"Chinese", "ChineseTW", "English", "French", "German", "Italian", "Japanese",
                                 "Korean", "Polish", "Portuguese", "Russian", "Spanish"}) {
        const QString path = TRApplication::ConfProductDirPath() + QStringLiteral("/menu/%1.json").arg(QLatin1String(language));
        const QJsonObject links = QJsonDocument::fromJson(readText(path).toUtf8()).object();
        for (const char *key : {"guid", "faq", "support"}) {
            // A missing file, key or member anywhere along this chain yields an empty string,
            // which then fails the https check. No step needs its own test for absence.
            const QString url = links.value(QLatin1String(key)).toObject().value(QStringLiteral("UrlLinux")).toString();
            EXPECT_TRUE(url.startsWith(QLatin1String("https://"))) << language << " " << key;
            EXPECT_TRUE(url.contains(QLatin1String("utm_source=")) && url.contains(QLatin1String("utm_medium=")))
                << language << " " << key;
        }
    }
}

// Applies each skin to the whole application, polishes a broad set of widgets and windows, and
// then looks for the three kinds of message Qt prints for a bad sheet. Other warnings are let
// through. The last part reads back a painted colour and two properties, because a sheet can parse
// without complaint and still match nothing.
TEST(ResourceTreeTest, BothSkinsApplyWithoutStyleSheetWarnings)
{
    for (const QString &skin : kSkins) {
        // The collector has to exist before the skin is set, as parse warnings can appear as soon
        // as the sheet is applied.
        trcoretest::WarningCollector warnings;
        TRApplication::SetCurrentSkin(skin == QLatin1String("light") ? QStringLiteral("Light") : QStringLiteral("Dark"));
        // The skin is set as "Light" and reported as folder "light". If the switch did not take,
        // the remaining checks would examine the previous skin, so the test stops.
        ASSERT_EQ(TRApplication::CurrentSkinFolder(), skin);
        ASSERT_FALSE(qApp->styleSheet().isEmpty());

        QWidget host;
        buildStyledWidgets(&host);
        TRMainWindow window;
        TRMessageBox box(true, nullptr, QStringLiteral("t"), QStringLiteral("h"), QStringLiteral("x"),
                         QStringLiteral("1"), QString(), QStringLiteral("3"));
        TRCheckBox check(true, nullptr, QString(), QStringLiteral("q"), QStringLiteral("c"), QStringLiteral("1"),
                         QStringLiteral("2"));
        CDialogNoTitle plain(true);
        CFixedWindow fixed;
        QMenu menu;
        menu.addAction(QStringLiteral("a"));
        host.show();
        window.show();
        for (QWidget *w : std::initializer_list<QWidget *>{&host, &window, &box, &check, &plain, &fixed, &menu})
            polishAll(w);
        // Showing the windows posts events. They are handled before the messages are read, so that
        // warnings raised by late layout or painting count too.
        QCoreApplication::processEvents();

        for (const QString &message : warnings.Messages()) {
            EXPECT_FALSE(message.contains(QLatin1String("Could not parse"))) << message.toStdString();
            EXPECT_FALSE(message.contains(QLatin1String("Unknown property"))) << message.toStdString();
            EXPECT_FALSE(message.contains(QLatin1String("does not have a property"))) << message.toStdString();
        }

        // The sheet really reaches the widgets: the title bar has the skin's colour.
        QWidget *bar = window.titleBar();
        ASSERT_NE(bar, nullptr);
        // grab() renders the bar into a picture, so the colour tested is the one actually painted.
        // The sample lies at half the width, in the third pixel row from the top.
        const QColor colour = bar->grab().toImage().pixelColor(bar->width() / 2, 2);
        EXPECT_EQ(colour.name(), skin == QLatin1String("light") ? QStringLiteral("#f5f5f5") : QStringLiteral("#1e1f24"));
        auto *gif = host.findChild<CGifLabel *>();
        ASSERT_NE(gif, nullptr);
        // The path holds the skin folder, so a value left over from the light pass would fail in
        // the dark one. For dark it is ":/res/skin/dark/resoures/common/loading/".
        EXPECT_EQ(gif->property("gifPath").toString(), QStringLiteral(":/res/skin/%1/resoures/common/loading/").arg(skin));
        auto *tab = host.findChild<CImageButton *>(QStringLiteral("tool_2word"));
        ASSERT_NE(tab, nullptr);
        // This path has no skin folder in it and is expected to be the same under both skins.
        EXPECT_EQ(tab->iconNormal(), QStringLiteral(":/toolbox/home/tool_2word.png"));
    }
    // The loop ends on the dark skin. The setting belongs to the application and later tests run
    // in the same process, so light is put back.
    TRApplication::SetCurrentSkin(QStringLiteral("Light"));
}

// Reads the sheets as text, without applying them, and loads each picture they name. Loading is
// stricter than testing for existence: QImage is also null for a file it cannot decode.
TEST(ResourceTreeTest, EveryPictureAStyleSheetNamesExists)
{
    // Captures everything up to the closing bracket, quotes included. A quoted path would begin
    // with the quote and so fail the ":/" check below.
    const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
    // Group 1 is the property name and group 2 the quoted value. These pictures are set through
    // properties, so the url() pattern does not find them.
    const QRegularExpression property(QStringLiteral("qproperty-(iconNormal|iconDisable|gifPath):\\s*\"([^\"]+)\""));
    for (const QString &skin : kSkins) {
        const QString sheet = TRApplication::SkinStyleSheet(skin);
        ASSERT_FALSE(sheet.isEmpty()) << skin.toStdString();
        int seen = 0;
        for (auto it = url.globalMatch(sheet); it.hasNext(); ++seen) {
            const QString path = it.next().captured(1).trimmed();
            EXPECT_TRUE(path.startsWith(QLatin1String(":/"))) << path.toStdString();
            EXPECT_FALSE(QImage(path).isNull()) << skin.toStdString() << " " << path.toStdString();
        }
        // The increment stands in the loop header, so it also runs after the continue below. A
        // gifPath rule therefore counts once, although twelve pictures are loaded for it.
        for (auto it = property.globalMatch(sheet); it.hasNext(); ++seen) {
            const auto match = it.next();
            QString path = match.captured(2);
            // gifPath names a folder and not a picture. The frame number is padded to two digits
            // and appended directly, giving loading_01.png to loading_12.png, so the value must
            // end in a slash.
            if (match.captured(1) == QLatin1String("gifPath")) {
                for (int frame = 1; frame <= 12; ++frame)
                    EXPECT_FALSE(QImage(path + QStringLiteral("loading_%1.png").arg(frame, 2, 10, QLatin1Char('0'))).isNull())
                        << path.toStdString() << frame;
                continue;
            }
            EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
        }
        // Guards against a pattern that no longer fits the sheets. With no matches both loops
        // would pass silently, so at least 81 references must have been seen.
        EXPECT_GT(seen, 80) << skin.toStdString();
    }
}

// Covers pictures whose names stand in the code and not in a sheet, where the style sheet test
// cannot find them. A picture added to one skin alone fails the comparison of the two trees, even
// if it is not in the list.
TEST(ResourceTreeTest, PicturesNamedByTheProgramExistInBothSkins)
{
    // Folders below the skin's picture root that the shell, the start page,
    // the document tab and the tools window read by file name.
    const QStringList named{
        "/menu/main/menu_icon_setting.png", "/menu/main/menu_icon_skin.png", "/menu/main/menu_icon_link.png",
        "/menu/main/menu_icon_default.png", "/menu/main/menu_icon_guide.png", "/menu/main/menu_icon_faqs.png",
        "/menu/main/menu_icon_feedack.png", "/menu/main/menu_icon_contact.png", "/menu/main/menu_icon_update.png",
        "/menu/main/menu_icon_about.png", "/menu/file/menu_icon_open.png", "/menu/file/menu_icon_recent.png",
        "/menu/file/menu_icon_create.png", "/menu/file/menu_icon_save.png", "/menu/file/menu_icon_save_as.png",
        "/menu/file/icon_convert_to.png", "/menu/file/icon_word.png", "/menu/file/icon_excel.png",
        "/menu/file/icon_ppt.png", "/menu/file/icon_image.png", "/menu/file/menu_icon_location.png",
        "/menu/file/menu_icon_doc.png", "/menu/file/menu_icon_print.png", "/menu/file/menu_icon_setting.png",
        "/mainbox/menu/icon_open.png", "/mainbox/menu/icon_pin.png", "/mainbox/menu/icon_unpin.png",
        "/mainbox/menu/icon_rename.png", "/mainbox/menu/icon_finder.png", "/mainbox/menu/icon_delete.png",
        "/main/home/button_unpin.png", "/main/home/button_pin.png", "/main/home/button_more.png",
        "/main/home/button_triangle.png", "/main/home/icon_psw.png", "/main/home/list_psw.png",
        "/main/home/label_new.png", "/main/home/list_private.png", "/main/home/list_empty.png",
        "/main/assoc/img_step1.png", "/main/assoc/img_step2.png", "/main/assoc/img_to.png",
        "/toolbox/btn_delete.png", "/toolbox/btn_view.png", "/toolbox/icon_folder.png", "/toolbox/icon_file.png",
        "/toolbox/icon_pdf.png", "/toolbox/icon_img.png", "/toolbox/icon_success.png", "/toolbox/icon_failed.png",
    };
    for (const QString &skin : kSkins) {
        // Every entry starts with a slash, so root and name are joined without a separator.
        const QString root = QStringLiteral(":/res/skin/%1/resoures").arg(skin);
        for (const QString &name : named)
            EXPECT_FALSE(QImage(root + name).isNull()) << (root + name).toStdString();
    }
    // The two skins hold the same file names.
    EXPECT_EQ(filesBelow(QStringLiteral(":/res/skin/light/resoures")), filesBelow(QStringLiteral(":/res/skin/dark/resoures")));
    // The window icon of the edition; high-density screens find @2x pictures.
    EXPECT_FALSE(QIcon(QStringLiteral(":/res/info/kl_overseas/app_logo.ico")).pixmap(32, 32).isNull());
    EXPECT_FALSE(QImage(QStringLiteral(":/res/info/kl_overseas/app_logo.ico")).isNull());
    // QImage reports real pixels. At a ratio of 2, these 32 by 32 pixels fill a 16 by 16 icon.
    EXPECT_EQ(QImage(QStringLiteral(":/res/skin/light/resoures/menu/main/menu_icon_about@2x.png")).size(), QSize(32, 32));
}

// Searches the sheet text for each name as an id selector. It proves that a rule mentions the
// name, not that the rule draws correctly. A widget renamed in code has to be renamed here and in
// both sheets.
TEST(ResourceTreeTest, StyleSheetsSelectEveryStyledObjectName)
{
    // Object names the widget library, the core and the program's windows give
    // the widgets that the skins draw.
    const QStringList names{
        "title_bar", "min_button", "max_button", "close_button", "menu_button", "feedback_button", "message_button",
        "bar_title", "label_title_", "label_logo", "widget_content", "widget_bk", "widget_shadow", "main_widget",
        "widget_container_no", "widget_container_shadow", "label_mask", "label_mask_no", "popup_content",
        "mask_margin", "button_clear", "button_browse", "edit_button", "edit_switch", "label_line", "label_red_dot",
        "label_red_dot_mini", "label_icon", "label_message", "label_menudown", "label_a", "label_move",
        "label_point", "label_point_ex", "button_left", "button_right", "icon_button_icon", "icon_button_text",
        "label_text", "label_separator", "titleBar", "testLabel", "button_ok", "button_cancel", "chk_box",
        "button_home_kl", "button_home_tr", "button_home_pl", "tab_add", "tab_num", "tab_close", "menu_normal",
        "list_widget", "list_view", "label_normal", "label_gray", "label_title", "combo_box", "line_edit",
        "radio_button", "widget_back", "button_portrait", "button_landscape", "button_option", "label_auto",
        "widget_panel", "panel_title", "button_tool", "tool_edit", "tool_batch", "tool_comp", "tool_create",
        "tool_print", "tool_organize", "tool_encrypt", "label_new", "list_private", "list_empty", "button_list",
        "button_icon", "clear_button", "button_private", "label_rect", "img_step1", "img_step2", "img_to",
        "widget_button", "box_border", "title_logo_kl", "chk_fold", "tool_home", "tool_2word", "tool_2excel",
        "tool_2ppt", "tool_2image", "tool_office2", "tool_image2", "tool_compress", "tool_merge", "tool_split",
        "label_2word", "label_plugin", "label_plugin_kl", "label_success", "label_failed", "tool_child",
    };
    for (const QString &skin : kSkins) {
        const QString sheet = TRApplication::SkinStyleSheet(skin);
        for (const QString &name : names) {
            // The name must end where the match ends. An underscore counts as a word character, so
            // "label_red_dot" is not satisfied by "#label_red_dot_mini", nor "label_a" by
            // "#label_auto". "label_title_" is a name of its own, separate from "label_title".
            const QRegularExpression selector(QStringLiteral("#%1\\b(?!_)").arg(QRegularExpression::escape(name)));
            EXPECT_TRUE(selector.match(sheet).hasMatch()) << skin.toStdString() << " #" << name.toStdString();
        }
    }
}
