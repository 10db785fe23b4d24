/*
 * These tests check how CNetworkUtils finds the public address, country and location, and whether
 * it sees the machine as online. The fixture points four service addresses at one loopback server,
 * which answers from a table keyed by request path, so a test plays a service by filling in that
 * table. GetIPInfo is driven through its JSON answer first and then through the HTML page it falls
 * back to. Output arguments start with marker values, which shows exactly what a failed call
 * leaves untouched.
 */
#include "CNetworkUtils.h"
#include "CRequestWorker.h"
#include "CServiceSettings.h"

#include "TestHttpServer.h"

#include <QHash>

#include <gtest/gtest.h>

using TRBase::CNetworkUtils;
using TRBase::CServiceSettings;
using namespace trbase_test;

namespace {

// One loopback server plays every service; each test sets the answers by path.
class NetworkChecksTest : public ::testing::Test
{
protected:
    // The query is cut off before the lookup, so "/?format=json" and "/" share one entry. A path
    // without an entry gets 404 with an empty body, which is how a test plays a service that does
    // not answer.
    void SetUp() override
    {
        mServer = std::make_unique<LoopbackHttpServer>([this](const HttpRequestRecord& r) {
            const QByteArray path = r.target.split('?').value(0);
            return mAnswers.contains(path) ? HttpAnswer{200, mAnswers.value(path), false} : HttpAnswer{404, "", false};
        });
        ASSERT_TRUE(mServer->start());
        // The settings outlive a single test, so they are set here and put back in TearDown.
        for (CServiceSettings::Key key : {CServiceSettings::GeoLocationAddress, CServiceSettings::IpInfoPageAddress,
                                          CServiceSettings::PublicIpAddress, CServiceSettings::IpCountryAddress})
            CServiceSettings::SetValue(key, mServer->origin());
    }
    // Workers must finish before the addresses are reset, otherwise one still running could pick
    // up the default addresses.
    void TearDown() override
    {
        EXPECT_TRUE(TRBase::CRequestWorker::WaitForIdle(15000));
        CServiceSettings::ResetAll();
    }

    // Declared before mServer and therefore destroyed after it, because the server's callback
    // reads this table.
    QHash<QByteArray, QByteArray> mAnswers;
    std::unique_ptr<LoopbackHttpServer> mServer;
};

// Each label stands on its own line with its value on the next. One line ends in "\r\n" to check
// that the carriage return does not end up in a value.
const QByteArray kPage = "<table>\n<td>City:</td>\n<td>Lyon</td>\r\n<td>Country:</td>\n<td>France</td>\n"
                         "<td>State:</td>\n<td>Rhone</td>\n<td>Latitude:</td>\n<td>45.75</td>\n"
                         "<td>Longitude:</td>\n<td>4.85</td>\n</table>";

} // namespace

TEST_F(NetworkChecksTest, GeoAnswerFirstThenTheAddressPage)
{
    struct Case
    {
        QByteArray geo;
        QByteArray page;
        bool result;
        QString country, place;
        double latitude, longitude;
    };
    // Place is built as city, region, country. In the Chile case lat and lon are absent from a
    // successful answer, so they become 0 and do not keep the -1 marker. On the cut page four
    // labels have values and Longitude has none: the country is set, but place and both
    // coordinates stay as they were. In the last case City and Country share a line and both take
    // "X", the other three take "7", which gives "X, 7, X".
    const Case cases[] = {
        {R"({"status":"success","country":"Germany","countryCode":"DE","regionName":"Berlin","city":"Mitte","lat":52.5,"lon":13.4,"query":"1.2.3.4"})",
         "", true, "Germany", "Mitte, Berlin, Germany", 52.5, 13.4},
        {R"({"status":"success","country":"Chile","city":"Arica","regionName":"R"})", "", true, "Chile", "Arica, R, Chile", 0,
         0},
        // Not "success" exactly, not JSON, or no answer: the page is asked.
        {R"({"status":"Success","country":"Germany"})", kPage, true, "France", "Lyon, Rhone, France", 45.75, 4.85},
        {"not json", kPage, true, "France", "Lyon, Rhone, France", 45.75, 4.85},
        {"", "", false, "keep", "keep", -1, -1},
        // The Country row alone: false, with the country already set.
        {"[]", "<td>Country:</td>\n<td>Peru</td>\n", false, "Peru", "keep", -1, -1},
        // A label on the last line has no value line and does not count.
        {"{}", QByteArray(kPage).replace("\n<td>4.85</td>\n</table>", ""), false, "France", "keep", -1, -1},
        // Five matches of one label are five matches; the text up to a zero byte counts.
        {"{}", QByteArray("<td>City:</td><td>Country:</td>\n<td>X</td>") + '\0' + "<td>State:</td>\n"
                   + "<td>State:</td><td>Latitude:</td><td>Longitude:</td>\n<td>7</td>\n",
         true, "X", "X, 7, X", 7, 7},
    };
    for (const Case& c : cases) {
        // Without this, a case with an empty geo or page would be served the answer of the case
        // before it.
        mAnswers.clear();
        if (!c.geo.isEmpty())
            mAnswers.insert("/json", c.geo);
        if (!c.page.isEmpty())
            mAnswers.insert("/", c.page);
        // These markers differ from anything the answers contain, so "keep" or -1 afterwards means
        // the argument was not written.
        QString country = "keep", place = "keep";
        double latitude = -1, longitude = -1;
        EXPECT_EQ(CNetworkUtils::GetIPInfo(country, place, latitude, longitude), c.result) << c.geo.constData();
        EXPECT_EQ(country, c.country) << c.geo.constData();
        EXPECT_EQ(place, c.place) << c.geo.constData();
        EXPECT_DOUBLE_EQ(latitude, c.latitude);
        EXPECT_DOUBLE_EQ(longitude, c.longitude);
    }
    // The server's record covers the whole loop; its first entry is the location query of the
    // first case, sent as a POST with an empty JSON object.
    ASSERT_FALSE(mServer->requests().isEmpty());
    EXPECT_EQ(mServer->requests()[0].method, "POST");
    EXPECT_EQ(mServer->requests()[0].body, "{}");
}

TEST_F(NetworkChecksTest, ParseTdValueTakesTheTextBetweenTheFirstTagEnds)
{
    // The value starts after the first '>' and ends at the next '<'. Without a '>' it starts at
    // the beginning, as in "plain<b", and without a '<' it runs to the end, as in "x>rest".
    const QPair<QString, QString> cases[] = {{"<td>Lyon</td>", "Lyon"}, {"  <td class=\"v\">a b</td>\r", "a b"},
                                             {"plain<b", "plain"},     {"<td>", ""},
                                             {"", ""},                  {"x>rest", "rest"}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseTdValue(c.first), c.second) << c.first.toStdString();
}

TEST_F(NetworkChecksTest, AddressAndCountryCodeAnswers)
{
    mAnswers.insert("/", R"({"ip":"203.0.113.9"})");
    EXPECT_EQ(GetIP(), "203.0.113.9");
    EXPECT_EQ(mServer->requests().last().target, "/?format=json");
    // Inserting under the same key replaces the earlier answer. Valid JSON without "ip" and text
    // that is not JSON both give an empty string.
    mAnswers.insert("/", R"({"address":"x"})");
    EXPECT_EQ(GetIP(), "");
    mAnswers.insert("/", "<html>");
    EXPECT_EQ(GetIP(), "");

    struct Case
    {
        QByteArray answer;
        bool result;
        QString code, ip;
    };
    // An address alone is enough for success, and the missing code then comes back empty instead
    // of keeping its marker. With neither value present the call fails and leaves both arguments
    // alone.
    const Case cases[] = {{R"({"country_code":"NZ","ip":"198.51.100.1"})", true, "NZ", "198.51.100.1"},
                          {R"({"ip":"198.51.100.2"})", true, "", "198.51.100.2"},
                          {"{}", false, "keep", "keep"},
                          {"garbage", false, "keep", "keep"},
                          {"", false, "keep", "keep"}};
    for (const Case& c : cases) {
        mAnswers.remove("/all.json");
        if (!c.answer.isEmpty())
            mAnswers.insert("/all.json", c.answer);
        QString code = "keep", ip = "keep";
        EXPECT_EQ(CNetworkUtils::GetIPCountryCode(code, ip), c.result) << c.answer.constData();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(ip, c.ip);
    }
}

TEST_F(NetworkChecksTest, OnlineCheckLooksUpTheConfiguredHost)
{
    CServiceSettings::SetValue(CServiceSettings::OnlineCheckHost, "localhost");
    EXPECT_TRUE(CNetworkUtils::IsNetWorkOnline());
    // The .invalid top-level domain is reserved and does not resolve, while "localhost" resolves
    // without an outside network, so neither answer depends on the machine being online.
    CServiceSettings::SetValue(CServiceSettings::OnlineCheckHost, "nosuch-host.invalid");
    EXPECT_FALSE(CNetworkUtils::IsNetWorkOnline());
}
