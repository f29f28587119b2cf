// The report checks: each path the game sends, its parameters decoded and checked, and a short
// reason for every refusal. The queries are built as the game's client builds them.

#include "report.hpp"
#include "server_process.hpp"

#include <gtest/gtest.h>

namespace {

using server_test::percentEncode;
using ts::Kind;

TEST(ReportPaths, EveryPathTheGameSendsIsItsKindAndNothingElseIs) {
    const std::pair<const char*, Kind> paths[] = {
        {"/Device.php", Kind::Device},
        {"/GameTimeLog.php", Kind::GameTime},
        {"/app/AdShow.php", Kind::AdShow},
        {"/app/AdClick.php", Kind::AdClick},
        {"/app/LevelRetention.php", Kind::LevelRetention},
        {"/app/EventCount.php", Kind::EventCount},
    };
    for (const auto& [path, kind] : paths)
        EXPECT_EQ(ts::kindOfPath(path), kind) << path;
    for (const char* other : {"/device.php", "/app/Device.php", "/Device.php/", "/AdShow.php", "", "/",
                              "/app/AdShow.php%00", "//Device.php"})
        EXPECT_FALSE(ts::kindOfPath(other)) << other;
}

TEST(ReportQuery, PercentDecodingTakesEveryEscapeAndRefusesBrokenOnes) {
    const std::pair<const char*, const char*> good[] = {
        {"abc", "abc"}, {"a%26b", "a&b"}, {"%41%42", "AB"},
        {"a+b", "a b"}, {"%2B", "+"},     {"%e2%82%ac", "\xe2\x82\xac"},
        {"", ""},
    };
    for (const auto& [in, out] : good) {
        std::string decoded;
        EXPECT_TRUE(ts::percentDecode(in, decoded)) << in;
        EXPECT_EQ(decoded, out) << in;
    }
    std::string nul;
    EXPECT_TRUE(ts::percentDecode("%00", nul));
    EXPECT_EQ(nul, std::string(1, '\0'));
    for (const char* bad : {"%", "%4", "a%g1", "%%", "abc%2"}) {
        std::string decoded;
        EXPECT_FALSE(ts::percentDecode(bad, decoded)) << bad;
    }
}

TEST(ReportQuery, IntegersAreWholeDecimalNumbersInsideSixtyFourBits) {
    EXPECT_EQ(ts::parseInteger("0"), 0);
    EXPECT_EQ(ts::parseInteger("-17"), -17);
    EXPECT_EQ(ts::parseInteger("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(ts::parseInteger("-9223372036854775808"), INT64_MIN);
    for (const char* bad : {"", "-", "+1", " 1", "1 ", "1.0", "1e3", "0x10", "9223372036854775808",
                            "99999999999999999999", "１"})
        EXPECT_FALSE(ts::parseInteger(bad)) << bad;
    EXPECT_EQ(ts::parseDecimal("1080"), 1080.0);
    EXPECT_EQ(ts::parseDecimal("1080.5"), 1080.5);
    for (const char* bad : {"", ".", "-1", "1e3", "nan", "inf", "1.2.3", "1,5"})
        EXPECT_FALSE(ts::parseDecimal(bad)) << bad;
}

TEST(ReportQuery, Utf8IsCheckedStrictly) {
    for (const char* good : {"", "abc", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"})
        EXPECT_TRUE(ts::validUtf8(good)) << good;
    for (const char* bad : {"\xc3", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff",
                            "\x80", "a\xe2\x82"})
        EXPECT_FALSE(ts::validUtf8(bad)) << bad;
}

const ts::Limits LIMITS{};

TEST(ReportParse, TheGamesOwnReportsAreTakenWithTheirValues) {
    auto device = ts::parseReport(Kind::Device,
                                  "virtual_device_id=dev%201&system_type=1&frame_width=1080&frame_height=2340"
                                  "&idfa=AB-12&app_type=43",
                                  LIMITS);
    ASSERT_TRUE(device.report) << device.reason;
    EXPECT_EQ(device.report->deviceId, "dev 1");
    EXPECT_EQ(device.report->systemType, 1);
    EXPECT_EQ(device.report->frameWidth, 1080);
    EXPECT_EQ(device.report->frameHeight, 2340);
    EXPECT_EQ(device.report->idfa, "AB-12");

    auto time = ts::parseReport(
        Kind::GameTime,
        "virtual_device_id=d&app_type=43&open_time=1700000000&update_time=1700000060&version=1.2.3", LIMITS);
    ASSERT_TRUE(time.report) << time.reason;
    EXPECT_EQ(time.report->openTime, 1700000000);
    EXPECT_EQ(time.report->updateTime, 1700000060);
    EXPECT_EQ(time.report->version, "1.2.3");

    auto ad = ts::parseReport(Kind::AdClick, "app_type=43&virtual_device_id=d&version=1&ad_type=2", LIMITS);
    ASSERT_TRUE(ad.report) << ad.reason;
    EXPECT_EQ(ad.report->adType, 2);

    auto level =
        ts::parseReport(Kind::LevelRetention, "app_type=43&virtual_device_id=d&level=7&version=1", LIMITS);
    ASSERT_TRUE(level.report) << level.reason;
    EXPECT_EQ(level.report->level, 7);

    // An event id with an '&' in it, as the game's client escapes it.
    auto event = ts::parseReport(
        Kind::EventCount, "app_type=43&virtual_device_id=d&event_id=" + percentEncode("a&b=c") + "&version=1",
        LIMITS);
    ASSERT_TRUE(event.report) << event.reason;
    EXPECT_EQ(event.report->eventId, "a&b=c");
}

TEST(ReportParse, AnAllZeroOrEmptyAdvertisingIdIsAbsent) {
    for (const char* idfa : {"", "00000000-0000-0000-0000-000000000000", "0"}) {
        auto r = ts::parseReport(
            Kind::Device,
            std::string("virtual_device_id=d&system_type=1&frame_width=1&frame_height=1&idfa=") + idfa +
                "&app_type=43",
            LIMITS);
        ASSERT_TRUE(r.report) << r.reason;
        EXPECT_FALSE(r.report->idfa) << idfa;
    }
}

TEST(ReportParse, EachRefusalSaysWhichParameterAndWhy) {
    const std::string longText(129, 'x');
    const struct {
        Kind kind;
        std::string query;
        const char* reason;
    } cases[] = {
        {Kind::AdShow, "virtual_device_id=d&version=1&ad_type=1", "app_type: missing"},
        {Kind::AdShow, "app_type=42&virtual_device_id=d&version=1&ad_type=1", "app_type: not 43"},
        {Kind::AdShow, "app_type=43x&virtual_device_id=d&version=1&ad_type=1", "app_type: not an integer"},
        {Kind::AdShow, "app_type=43&version=1&ad_type=1", "virtual_device_id: missing"},
        {Kind::AdShow, "app_type=43&virtual_device_id=&version=1&ad_type=1", "virtual_device_id: empty"},
        {Kind::AdShow, "app_type=43&virtual_device_id=" + longText + "&version=1&ad_type=1",
         "virtual_device_id: longer than 128 bytes"},
        {Kind::AdShow, "app_type=43&virtual_device_id=%ff&version=1&ad_type=1",
         "virtual_device_id: not UTF-8"},
        {Kind::AdShow, "app_type=43&virtual_device_id=a%0Ab&version=1&ad_type=1",
         "virtual_device_id: control character"},
        {Kind::AdShow, "app_type=43&virtual_device_id=d&virtual_device_id=e&version=1&ad_type=1",
         "virtual_device_id: given twice"},
        {Kind::AdShow, "app_type=43&virtual_device_id=d&ad_type=1", "version: missing"},
        {Kind::AdShow, "app_type=43&virtual_device_id=d&version=1&ad_type=3", "ad_type: out of range"},
        {Kind::AdClick, "app_type=43&virtual_device_id=d&version=1", "ad_type: missing"},
        {Kind::GameTime, "virtual_device_id=d&app_type=43&open_time=-1&update_time=1&version=1",
         "open_time: out of range"},
        {Kind::GameTime, "virtual_device_id=d&app_type=43&open_time=1&update_time=1.5&version=1",
         "update_time: not an integer"},
        {Kind::Device, "virtual_device_id=d&system_type=1&frame_width=wide&frame_height=1&idfa=&app_type=43",
         "frame_width: not a number"},
        {Kind::Device, "virtual_device_id=d&system_type=1&frame_width=1&frame_height=1&app_type=43",
         "idfa: missing"},
        {Kind::LevelRetention, "app_type=43&virtual_device_id=d&level=99999999999&version=1",
         "level: out of range"},
        {Kind::EventCount, "app_type=43&virtual_device_id=d&event_id=&version=1", "event_id: empty"},
        {Kind::EventCount, "app_type=43&virtual_device_id=d&event_id=%zz&version=1", "broken percent escape"},
    };
    for (const auto& c : cases) {
        const auto r = ts::parseReport(c.kind, c.query, LIMITS);
        EXPECT_FALSE(r.report) << c.query;
        EXPECT_EQ(r.reason, c.reason) << c.query;
    }
}

TEST(ReportParse, SqlShapedAndUnknownValuesAreJustText) {
    auto r = ts::parseReport(Kind::EventCount,
                             "app_type=43&virtual_device_id=" + percentEncode("x'); DROP TABLE device;--") +
                                 "&event_id=" + percentEncode("\" OR 1=1") + "&version=1&extra=ignored&&",
                             LIMITS);
    ASSERT_TRUE(r.report) << r.reason;
    EXPECT_EQ(r.report->deviceId, "x'); DROP TABLE device;--");
    EXPECT_EQ(r.report->eventId, "\" OR 1=1");
}

} // namespace
