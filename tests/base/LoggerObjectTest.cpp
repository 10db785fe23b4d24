/*
 * Checks a log facade end to end through the text file it writes, then the rolling appender and
 * the layout underneath it on their own. The first fixture points the log at a temporary folder;
 * its tests start it, usually write through LoggerObject and read the file back, and TearDown
 * releases it because the root logger is shared by the whole process. The second fixture hands
 * events with chosen times straight to an appender, so months can pass within one test. The layout
 * test needs no file and compares formatted strings.
 */
#include "LoggerObject.h"

#include "TestSandbox.h"

#include "log4qt/dailyrollingfileappender.h"
#include "log4qt/layout.h"
#include "log4qt/logger.h"
#include "log4qt/loggingevent.h"
#include "log4qt/ndc.h"
#include "log4qt/ttcclayout.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <vector>

using namespace trbase_test;

namespace {

// Matches a stamp such as "2024-02-29 07:08:09.010". It carries no anchors; the tests add them, so
// that nothing may stand before the stamp or after the message.
const QString kStamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}");

// Runs the deletions that deleteLater has posted in this thread. The tests run no event loop of
// their own, so without this call such objects would linger into the next test.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Splits the file at its newlines. A file that ends in a newline gives one empty last element,
// which is dropped: "a\nb\n" yields two lines. Blank lines in the middle are kept and counted, and
// empty content gives an empty list.
QStringList logLines(const QString& path)
{
    QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// How many descriptors of this process have the file open.
int openDescriptors(const QString& file)
{
    // Links under /proc show resolved paths, so the name is resolved as well. The result is empty
    // for a file that does not exist, and the count then stays 0.
    const QString target = QFileInfo(file).canonicalFilePath();
    int count = 0;
    const QFileInfoList fds = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System);
    for (const QFileInfo& fd : fds)
        if (!target.isEmpty() && fd.symLinkTarget() == target)
            ++count;
    return count;
}

// A QPointer turns null when its object is destroyed and owns nothing, so a test can keep this
// record across a release and see whether the objects are gone.
struct AppenderWatch {
    QPointer<Log4Qt::Appender> appender;
    QPointer<Log4Qt::Layout> layout;
};

// Watches the root logger's one appender and its layout without keeping them alive.
AppenderWatch watchAppender()
{
    // This list holds shared references to the appenders, but it ends with the function, so it
    // cannot delay the deletion the caller wants to observe.
    const auto appenders = Log4Qt::Logger::rootLogger()->appenders();
    // With no appender or several, both pointers stay null, and the caller's assertion on them
    // stops the test.
    if (appenders.size() != 1)
        return {};
    return {appenders.first().data(), appenders.first()->layout().data()};
}

class LoggerObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        QDir().mkpath(mDir.path() + QStringLiteral("/log"));
        mLog = mDir.path() + QStringLiteral("/log/PDF.log");
    }
    // Runs even when a test stops at a failed assertion, so no appender is left on the root logger
    // for the next test. The file is closed here, before mDir is destroyed and removes the folder.
    void TearDown() override
    {
        TRBase::LoggerObject::ReleaseLogger();
        flushDeferredDeletes();
    }
    // Passes the parent folder, not the log folder: InitLogger itself adds "/log/" and the file
    // name.
    void start() { TRBase::LoggerObject::InitLogger("PDF.log", mDir.path().toUtf8().constData()); }

    QTemporaryDir mDir;
    QString mLog;
};

// Bare function names, as the program's own log calls have.
int writeStartLine()
{
    // The macro puts its own line number into the message, and the return value is worked out from
    // the line after it. The two statements must stay on adjacent lines, or the number the test
    // expects is wrong.
    TR_LOG_INFO("AppVersion:%s", "1.2.3");
    return __LINE__ - 1;
}

// Covers a call whose format has no arguments. The macro and the return must stay on adjacent
// lines here too.
int writeExitLine()
{
    TR_LOG_INFO("App Exit");
    return __LINE__ - 1;
}

} // namespace

TEST_F(LoggerObjectTest, LinesHaveTheTtccFormAndOnlyInfoAndAbove)
{
    start();
    // Below the INFO threshold, so this call leaves no line: six calls, five lines.
    TRBase::LoggerObject::debug("debug text");
    TRBase::LoggerObject::info("info text");
    TRBase::LoggerObject::warn("warn text");
    TRBase::LoggerObject::error("error text");
    TRBase::LoggerObject::info("\xe4\xb8\xad\xe6\x96\x87 utf-8");
    // A null text is still logged, as a line whose message is empty.
    TRBase::LoggerObject::info(nullptr);

    // Immediate flush: the lines are in the file before the log is released.
    const QStringList lines = logLines(mLog);
    // Must stop the test on a mismatch, because the loop below indexes expected by the line
    // number.
    ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('|')).toStdString();
    // The level is padded to five characters, then come a space, the empty context and " - ". That
    // is why INFO is followed by three spaces before the dash and ERROR by two.
    const QStringList expected = {
        QStringLiteral(" INFO   - info text"), QStringLiteral(" WARN   - warn text"),
        QStringLiteral(" ERROR  - error text"), QStringLiteral(" INFO   - \u4e2d\u6587 utf-8"),
        QStringLiteral(" INFO   - ")};
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpression pattern(QStringLiteral("^") + kStamp + QRegularExpression::escape(expected[i]) + QStringLiteral("$"));
        EXPECT_TRUE(pattern.match(lines[i]).hasMatch()) << lines[i].toStdString();
    }
    EXPECT_FALSE(QString::fromUtf8(readFile(mLog)).contains(QLatin1String("debug text")));
}

TEST_F(LoggerObjectTest, DatesAreLocalTimeOfTheWrite)
{
    // One millisecond of slack on either side keeps rounding of the clock from failing the
    // comparison.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    start();
    TRBase::LoggerObject::info("now");
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
    const QStringList lines = logLines(mLog);
    ASSERT_EQ(lines.size(), 1);
    // The stamp takes 23 characters: 10 for the date, a space and 12 for the time. Text without a
    // zone is read as local time, so a stamp written in UTC would fall outside the bracket
    // wherever local time differs from UTC.
    const QDateTime stamp = QDateTime::fromString(lines[0].left(23), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    ASSERT_TRUE(stamp.isValid()) << lines[0].toStdString();
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);
}

TEST_F(LoggerObjectTest, WritesBeforeStartAndAfterReleaseAreDropped)
{
    TRBase::LoggerObject::info("too early");
    // A write before the start must not even create the file.
    EXPECT_FALSE(QFile::exists(mLog));
    start();
    TRBase::LoggerObject::info("kept");
    TRBase::LoggerObject::ReleaseLogger();
    TRBase::LoggerObject::info("too late");
    TRBase::LoggerObject::error("too late");
    // Releasing twice must be harmless; TearDown also relies on this after tests that release the
    // log themselves.
    TRBase::LoggerObject::ReleaseLogger();
    const QStringList lines = logLines(mLog);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QLatin1String(" - kept")));
}

TEST_F(LoggerObjectTest, SecondStartAppendsAndDoesNotDuplicate)
{
    start();
    TRBase::LoggerObject::info("first run");
    TRBase::LoggerObject::ReleaseLogger();
    // Carries out what the release may have left posted, so the second run starts without remains
    // of the first.
    flushDeferredDeletes();
    start();
    start();  // started twice: still one appender
    TRBase::LoggerObject::info("second run");
    const QStringList lines = logLines(mLog);
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].endsWith(QLatin1String(" - first run")));
    EXPECT_TRUE(lines[1].endsWith(QLatin1String(" - second run")));
}

// The replaced appender's file is closed and the appender freed at once, with no event
// processed.
TEST_F(LoggerObjectTest, SecondStartClosesTheFileItReplaces)
{
    start();
    TRBase::LoggerObject::info("first file");
    const AppenderWatch first = watchAppender();
    ASSERT_TRUE(first.appender && first.layout);
    EXPECT_EQ(openDescriptors(mLog), 1);

    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    // Started again with no release in between; replacing the old appender is left to InitLogger
    // alone.
    TRBase::LoggerObject::InitLogger("PDF.log", other.path().toUtf8().constData());
    TRBase::LoggerObject::info("second file");
    EXPECT_TRUE(first.appender.isNull());
    EXPECT_TRUE(first.layout.isNull());
    // The first file still exists, so a count of 0 here means that it was closed, not that its
    // path could not be resolved.
    EXPECT_EQ(openDescriptors(mLog), 0);
    const QString otherLog = other.path() + QStringLiteral("/log/PDF.log");
    EXPECT_EQ(openDescriptors(otherLog), 1);
    ASSERT_EQ(logLines(mLog).size(), 1);
    EXPECT_TRUE(logLines(mLog)[0].endsWith(QLatin1String(" - first file")));
    ASSERT_EQ(logLines(otherLog).size(), 1);
    EXPECT_TRUE(logLines(otherLog)[0].endsWith(QLatin1String(" - second file")));
    // The folder "other" is removed at the end of this test, before TearDown runs, so the log has
    // to let go of its file here.
    TRBase::LoggerObject::ReleaseLogger();
}

// The program releases the log after its last event loop and then destroys the
// application: nothing may wait for a deferred deletion.
TEST_F(LoggerObjectTest, ReleaseFreesAppenderAndLayoutWithoutAnEventLoop)
{
    start();
    TRBase::LoggerObject::info("line");
    const AppenderWatch watch = watchAppender();
    ASSERT_TRUE(watch.appender && watch.layout);
    TRBase::LoggerObject::ReleaseLogger();
    // Checked before anything flushes deferred deletions; a deleteLater inside the release would
    // leave this pointer set and fail the test.
    EXPECT_TRUE(watch.appender.isNull());
    EXPECT_TRUE(watch.layout.isNull());
    EXPECT_EQ(openDescriptors(mLog), 0);
    EXPECT_TRUE(Log4Qt::Logger::rootLogger()->appenders().isEmpty());
}

TEST_F(LoggerObjectTest, FilePathIsJoinedAsText)
{
    // The second round ends the folder with a slash, so the expected name contains
    // "//log/PDF.log": the path is joined as it stands and not cleaned.
    for (const QString& suffix : {QString(), QStringLiteral("/")}) {
        const QByteArray dir = (mDir.path() + suffix).toUtf8();
        TRBase::LoggerObject::InitLogger("PDF.log", dir.constData());
        const auto appenders = Log4Qt::Logger::rootLogger()->appenders();
        ASSERT_EQ(appenders.size(), 1);
        auto* file = qobject_cast<Log4Qt::FileAppender*>(appenders.first().data());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->file(), QString::fromUtf8(dir) + QStringLiteral("/log/PDF.log"));
        EXPECT_EQ(file->name(), QStringLiteral("My Appender"));
        EXPECT_EQ(file->layout()->name(), QStringLiteral("My Layout"));
        TRBase::LoggerObject::ReleaseLogger();
    }
}

TEST_F(LoggerObjectTest, MissingLogFolderIsMade)
{
    // SetUp has already made the folder, so it must go before the start.
    QDir(mDir.path() + QStringLiteral("/log")).removeRecursively();
    start();
    TRBase::LoggerObject::info("into a new folder");
    EXPECT_EQ(logLines(mLog).size(), 1);
}

TEST_F(LoggerObjectTest, LogMessageAddsFunctionAndLine)
{
    start();
    const int startLine = writeStartLine();
    const int exitLine = writeExitLine();
    // Only formats and returns its text; the count of two lines below shows that nothing is logged
    // by it.
    EXPECT_EQ(logMessage("%d files, %s", 3, "\xc3\xa9t\xc3\xa9"), std::string("3 files, \xc3\xa9t\xc3\xa9"));
    const QStringList lines = logLines(mLog);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" - AppVersion:1.2.3 ##writeStartLine:%1##").arg(startLine)))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" - App Exit ##writeExitLine:%1##").arg(exitLine)))
        << lines[1].toStdString();
}

TEST_F(LoggerObjectTest, FileOfAnEarlierMonthIsRolledOverAtStart)
{
    writeFile(mLog, "old line\n");
    const QDateTime march(QDate(2021, 3, 10), QTime(12, 0));
    {
        // The time can be set only on an open file, and ReadWrite opens it without emptying it.
        // The block closes it again before the log starts.
        QFile old(mLog);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(old.setFileTime(march, QFileDevice::FileModificationTime));
    }
    start();
    TRBase::LoggerObject::info("new month");
    // The suffix comes from the file's modification time, March 2021, and not from the current
    // date.
    EXPECT_EQ(readFile(mLog + QStringLiteral(".2021-03")), QByteArray("old line\n"));
    const QStringList lines = logLines(mLog);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QLatin1String(" - new month")));
}

TEST_F(LoggerObjectTest, LinesFromSeveralThreadsStayWhole)
{
    start();
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<QThread*> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, because the loop variable changes while the thread is already
        // running.
        threads.push_back(QThread::create([t] {
            for (int i = 0; i < kLines; ++i)
                TRBase::LoggerObject::info(QStringLiteral("thread %1 line %2").arg(t).arg(i).toUtf8().constData());
        }));
        threads.back()->start();
    }
    for (QThread* thread : threads) {
        // A QThread must have finished before it is deleted.
        thread->wait();
        delete thread;
    }
    const QStringList lines = logLines(mLog);
    ASSERT_EQ(lines.size(), kThreads * kLines);
    // Thread numbers run from 0 to 3, hence the single digit. With both ends anchored, a line
    // mixed from two writers fails, while the order of the 800 lines is left open.
    const QRegularExpression pattern(QStringLiteral("^") + kStamp + QStringLiteral(" INFO   - thread \\d line \\d+$"));
    for (const QString& line : lines)
        ASSERT_TRUE(pattern.match(line).hasMatch()) << line.toStdString();
}

// The appender itself, driven with events of chosen times.
class MonthlyRolloverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mLog = mDir.path() + QStringLiteral("/log/PDF.log");
        auto* layout = new Log4Qt::TTCCLayout();
        layout->setCategoryPrefixing(false);
        layout->setThreadPrinting(false);
        layout->setDateFormat(QStringLiteral("ISO8601"));
        layout->activateOptions();
        // The shared pointer takes over the layout, so nothing here deletes it.
        mAppender.setLayout(Log4Qt::LayoutSharedPtr(layout));
        mAppender.setFile(mLog);
        mAppender.setAppendFile(true);
        mAppender.setThreshold(Log4Qt::Level::INFO_INT);
        mAppender.setDatePattern(Log4Qt::DailyRollingFileAppender::MONTHLY_ROLLOVER);
        // Comes after the setters, because activation opens the file and works out the first
        // rollover from them. No log folder was made above, so the appender has to make it.
        mAppender.activateOptions();
        ASSERT_TRUE(mAppender.isActive());
    }
    // Goes past the logger and stamps the event with the given time, which is what the appender
    // compares with its next rollover.
    void write(const QString& text, const QDateTime& time)
    {
        mAppender.doAppend(Log4Qt::LoggingEvent(Log4Qt::Level::INFO_INT, text, QStringLiteral("root"), time));
    }

    QTemporaryDir mDir;
    QString mLog;
    // Declared after mDir and therefore destroyed before it, so the file is closed when the folder
    // is removed.
    Log4Qt::DailyRollingFileAppender mAppender;
};

TEST_F(MonthlyRolloverTest, NewFileEachMonthAndTheEndedMonthGetsItsSuffix)
{
    const QDate today = QDate::currentDate();
    // Months are added to the first day, since from a day such as the 31st addMonths would shorten
    // the date to the end of a shorter month.
    const QDate thisMonth(today.year(), today.month(), 1);
    const QDateTime now = QDateTime::currentDateTime();
    // In March 2024 this is 2024-03-31 23:59:59.999, the last moment that still belongs to the
    // current file.
    const QDateTime lastMsOfMonth = QDateTime(thisMonth.addMonths(1), QTime(0, 0)).addMSecs(-1);
    const QDateTime nextMonth(thisMonth.addMonths(1), QTime(0, 0, 1));
    const QDateTime monthAfter(thisMonth.addMonths(2).addDays(14), QTime(8, 0));

    write(QStringLiteral("a"), now);
    write(QStringLiteral("b"), lastMsOfMonth);
    write(QStringLiteral("c"), nextMonth);
    write(QStringLiteral("d"), monthAfter);
    mAppender.close();

    // Run in March 2024, a and b end in PDF.log.2024-03 and c in PDF.log.2024-04, while d, from
    // the middle of May, stays in PDF.log.
    const QString firstName = mLog + QLocale::c().toString(thisMonth, QStringLiteral(".yyyy-MM"));
    const QString secondName = mLog + QLocale::c().toString(thisMonth.addMonths(1), QStringLiteral(".yyyy-MM"));
    const QStringList first = logLines(firstName);
    const QStringList second = logLines(secondName);
    const QStringList current = logLines(mLog);
    ASSERT_EQ(first.size(), 2);
    EXPECT_TRUE(first[0].endsWith(QLatin1String(" - a")));
    EXPECT_TRUE(first[1].endsWith(QLatin1String(" - b")));
    EXPECT_TRUE(first[1].contains(lastMsOfMonth.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))));
    ASSERT_EQ(second.size(), 1);
    EXPECT_TRUE(second[0].endsWith(QLatin1String(" - c")));
    ASSERT_EQ(current.size(), 1);
    EXPECT_TRUE(current[0].endsWith(QLatin1String(" - d")));
}

TEST_F(MonthlyRolloverTest, ExistingRolledFileIsExtendedNotReplaced)
{
    const QDate today = QDate::currentDate();
    const QDate thisMonth(today.year(), today.month(), 1);
    const QString rolled = mLog + QLocale::c().toString(thisMonth, QStringLiteral(".yyyy-MM"));
    writeFile(rolled, "kept line\n");
    write(QStringLiteral("x"), QDateTime::currentDateTime());
    // Midnight on the first already belongs to the new month, so this write triggers the rollover
    // and y itself goes to the new file.
    write(QStringLiteral("y"), QDateTime(thisMonth.addMonths(1), QTime(0, 0)));
    mAppender.close();
    const QStringList lines = logLines(rolled);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("kept line"));
    EXPECT_TRUE(lines[1].endsWith(QLatin1String(" - x")));
}

// The file cannot be made again after the rollover (a regular file stands where its folder
// was): that line is lost, and the next one opens the file once the folder is back.
TEST_F(MonthlyRolloverTest, FailedReopenAfterRolloverIsRetriedOnTheNextLine)
{
    const QDate today = QDate::currentDate();
    const QDate nextMonth = QDate(today.year(), today.month(), 1).addMonths(1);
    const QString folder = mDir.path() + QStringLiteral("/log");
    write(QStringLiteral("before"), QDateTime::currentDateTime());
    // The appender keeps its open file across the rename, but the path it knows no longer leads
    // there.
    ASSERT_TRUE(QDir(mDir.path()).rename(QStringLiteral("log"), QStringLiteral("log.moved")));
    writeFile(folder, "not a folder");

    write(QStringLiteral("lost"), QDateTime(nextMonth, QTime(0, 0, 1)));
    ASSERT_TRUE(QFile::remove(folder));
    write(QStringLiteral("after"), QDateTime(nextMonth, QTime(0, 0, 2)));
    write(QStringLiteral("later"), QDateTime(nextMonth, QTime(0, 0, 3)));
    mAppender.close();

    // The rollover found nothing under the old path to rename, so this file keeps its plain name
    // without a month suffix.
    const QStringList moved = logLines(mDir.path() + QStringLiteral("/log.moved/PDF.log"));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_TRUE(moved[0].endsWith(QLatin1String(" - before")));
    const QStringList lines = logLines(mLog);
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].endsWith(QLatin1String(" - after")));
    EXPECT_TRUE(lines[1].endsWith(QLatin1String(" - later")));
}

TEST(TTCCLayout, OptionsAndContext)
{
    const QDateTime time(QDate(2024, 2, 29), QTime(7, 8, 9, 10));
    Log4Qt::TTCCLayout layout;
    layout.setDateFormat(QStringLiteral("ISO8601"));
    layout.setThreadPrinting(false);
    layout.setCategoryPrefixing(false);
    layout.activateOptions();
    EXPECT_EQ(layout.format(Log4Qt::LoggingEvent(Log4Qt::Level::WARN_INT, QStringLiteral("m"), QStringLiteral("root"), time)),
              QStringLiteral("2024-02-29 07:08:09.010 WARN   - m\n"));

    Log4Qt::NDC::push(QStringLiteral("job"));
    // The event takes the context when it is built. Clearing the stack right afterwards shows that
    // format reads it from the event, and leaves no context behind for other tests.
    const Log4Qt::LoggingEvent withContext(Log4Qt::Level::INFO_INT, QStringLiteral("m"), QStringLiteral("root"), time);
    Log4Qt::NDC::clear();
    EXPECT_EQ(layout.format(withContext), QStringLiteral("2024-02-29 07:08:09.010 INFO  job - m\n"));

    layout.setCategoryPrefixing(true);
    layout.setContextPrinting(false);
    layout.setDateFormat(QStringLiteral("NONE"));
    layout.activateOptions();
    // The event still carries "job", but with context printing off it is left out, and the
    // category takes its place before the dash.
    EXPECT_EQ(layout.format(withContext), QStringLiteral("INFO  root - m\n"));

    // Named formats by enumeration; a value outside it keeps the format that was set.
    layout.setDateFormat(Log4Qt::TTCCLayout::ABSOLUTE);
    EXPECT_EQ(layout.dateFormat(), QStringLiteral("ABSOLUTE"));
    for (int bad : {5, 6, 7}) {
        layout.setDateFormat(static_cast<Log4Qt::TTCCLayout::DateFormat>(bad));
        EXPECT_EQ(layout.dateFormat(), QStringLiteral("ABSOLUTE")) << bad;
    }
    layout.activateOptions();
    EXPECT_EQ(layout.format(withContext), QStringLiteral("07:08:09.010 INFO  root - m\n"));
}
