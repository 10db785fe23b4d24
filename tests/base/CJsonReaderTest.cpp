/*
 * These tests pin down how CJsonReader answers for good, missing and malformed JSON files, and how
 * CStringUtils::SplitString breaks long text into lines. The reader tests write their input into a
 * temporary folder through the fixture's file() helper and pass the returned path to the reader.
 * Parsing a single key separates an absent key from a failed read by the kind of QJsonValue
 * returned, while the object and array readers answer any failure with an empty container. Saving
 * is checked by reading the file back, both parsed and byte for byte.
 */
#include "CJsonReader.h"
#include "CStringUtils.h"

#include "TestSandbox.h"

#include <QJsonDocument>

using TRBase::CJsonReader;
using TRBase::CStringUtils;
using namespace trbase_test;

namespace {

class CJsonReaderTest : public ::testing::Test
{
protected:
    // A fatal assertion here keeps the test body from running, so no test writes to a folder that
    // could not be created.
    void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
    // A second call with the same name in one test targets the same path, so distinct inputs need
    // distinct names.
    QString file(const QString& name, const QByteArray& content)
    {
        const QString path = mDir.path() + QLatin1Char('/') + name;
        writeFile(path, content);
        return path;
    }

    // GoogleTest builds a new fixture for each test, so both tests can use "o.json" without seeing
    // each other's file. The folder is removed with the fixture.
    QTemporaryDir mDir;
};

} // namespace

TEST_F(CJsonReaderTest, ParseJsonFileTellsMissingKeyFromUnreadableFile)
{
    const QString object = file(QStringLiteral("o.json"), R"({"BundleId": "TavrinPDF", "n": 3, "z": null})");
    EXPECT_EQ(CJsonReader::ParseJsonFile(object, QStringLiteral("BundleId")).toString(), QStringLiteral("TavrinPDF"));
    EXPECT_EQ(CJsonReader::ParseJsonFile(object, QStringLiteral("n")).toInt(), 3);
    // A stored null looks the same to the caller as a failed read; only an absent key in a
    // readable, non-empty object gives Undefined.
    EXPECT_TRUE(CJsonReader::ParseJsonFile(object, QStringLiteral("z")).isNull());
    EXPECT_TRUE(CJsonReader::ParseJsonFile(object, QStringLiteral("absent")).isUndefined());

    // Each of these must give Null, not Undefined. An empty object counts as a failure although it
    // is valid JSON, and the trailing "x" spoils the whole document even though key "a" is there
    // with value 1.
    const struct {
        const char* name;
        const char* content;
    } failures[] = {
        {"array.json", "[1, 2]"},
        {"empty-object.json", "{}"},
        {"malformed.json", "{\"a\": 1,"},
        {"trailing.json", "{\"a\": 1} x"},
        {"empty.json", ""},
    };
    for (const auto& f : failures) {
        const QJsonValue value = CJsonReader::ParseJsonFile(file(QLatin1String(f.name), f.content), QStringLiteral("a"));
        EXPECT_TRUE(value.isNull()) << f.name;
        EXPECT_FALSE(value.isUndefined()) << f.name;
    }
    const QJsonValue missing = CJsonReader::ParseJsonFile(mDir.path() + QStringLiteral("/none.json"), QStringLiteral("a"));
    EXPECT_TRUE(missing.isNull());
}

// A top-level value of the wrong kind gives the same empty result as a missing or broken file, so
// callers cannot tell these apart.
TEST_F(CJsonReaderTest, ObjectsAndArrays)
{
    const QString object = file(QStringLiteral("o.json"), R"({"a": [1, 2]})");
    const QString array = file(QStringLiteral("a.json"), R"([{"key": "open_file"}, 2])");
    EXPECT_EQ(CJsonReader::ParseJsonFileToObject(object).value(QStringLiteral("a")).toArray().size(), 2);
    EXPECT_TRUE(CJsonReader::ParseJsonFileToObject(array).isEmpty());
    EXPECT_TRUE(CJsonReader::ParseJsonFileToObject(mDir.path() + QStringLiteral("/none.json")).isEmpty());
    EXPECT_TRUE(CJsonReader::ParseJsonFileToObject(file(QStringLiteral("bad.json"), "{")).isEmpty());

    const QJsonArray events = CJsonReader::ParseJsonFileToArray(array);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].toObject().value(QStringLiteral("key")).toString(), QStringLiteral("open_file"));
    EXPECT_TRUE(CJsonReader::ParseJsonFileToArray(object).isEmpty());
    EXPECT_TRUE(CJsonReader::ParseJsonFileToArray(mDir.path() + QStringLiteral("/none.json")).isEmpty());
}

TEST_F(CJsonReaderTest, SaveRoundTripsAndReplacesLongerContent)
{
    // The old file is 4096 + 9 + 2000 + 2 = 6107 bytes, far longer than the new text. If saving
    // did not cut the old content, its tail would remain and the file would no longer parse.
    const QString path = file(QStringLiteral("saved.json"), QByteArray(4096, ' ') + "{\"old\": \"" + QByteArray(2000, 'x') + "\"}");
    QJsonObject object;
    // Accented and Chinese characters and inner quotes check both the encoding and the escaping on
    // the way out and back.
    object.insert(QStringLiteral("text"), QStringLiteral("\u00e9\u4e2d \"quoted\""));
    object.insert(QStringLiteral("number"), 1.5);
    object.insert(QStringLiteral("list"), QJsonArray{1, true, QJsonValue()});
    object.insert(QStringLiteral("nested"), QJsonObject{{QStringLiteral("k"), QStringLiteral("v")}});
    CJsonReader::SaveJsonFile(path, object);

    EXPECT_EQ(CJsonReader::ParseJsonFileToObject(path), object);
    const QByteArray bytes = readFile(path);
    // Comparing with toJson() fixes the exact bytes, so a change to compact form or a leftover
    // tail fails here even if the data still parses.
    EXPECT_EQ(bytes, QJsonDocument(object).toJson());
    EXPECT_TRUE(bytes.contains("\n    \"")) << "indented form";
    EXPECT_TRUE(bytes.contains("1.5"));

    // Saving does not create missing parent folders; the call returns and leaves no file.
    CJsonReader::SaveJsonFile(mDir.path() + QStringLiteral("/no/dir/x.json"), object);
    EXPECT_FALSE(QFile::exists(mDir.path() + QStringLiteral("/no/dir/x.json")));
}

TEST(CStringUtils, SplitStringEveryHundredCharacters)
{
    // Empty text still gives one line, of length 0. A full last line gets no feed after it: 200
    // characters give two lines and one feed, not an empty third line.
    const struct {
        int length;
        QList<int> lines;
    } cases[] = {
        {0, {0}}, {1, {1}}, {100, {100}}, {101, {100, 1}}, {200, {100, 100}}, {250, {100, 100, 50}},
    };
    for (const auto& c : cases) {
        QString text;
        for (int i = 0; i < c.length; ++i)
            text += QChar(QLatin1Char('a' + i % 26));
        const QString split = CStringUtils::SplitString(text);
        const QStringList lines = split.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), c.lines.size()) << c.length;
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), c.lines[i]) << c.length;
        // Taking the feeds out must restore the input, so no character may be lost or replaced at
        // a break.
        EXPECT_EQ(QString(split).remove(QLatin1Char('\n')), text);
    }
    // Existing line feeds count as characters.
    const QString withFeed = QString(60, QLatin1Char('x')) + QLatin1Char('\n') + QString(60, QLatin1Char('y'));
    // The text has 60 + 1 + 60 = 121 characters, so one feed is added after 100 and the count is
    // 2. If counting restarted at the existing feed, neither part would reach 100 and the count
    // would stay 1.
    EXPECT_EQ(CStringUtils::SplitString(withFeed).count(QLatin1Char('\n')), 2);
}
