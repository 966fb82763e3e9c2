#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackLog.h"

#include "vaz/vurozu-core/src/Base/SimpleJsonArraySerializer.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"

#include "tests/vaz/support/ToolVerdict.h"
#include "tests/vaz/support/RecordingSink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <vector>

using namespace duzuraz::DURAdiroz;
using namespace duzuraz::DURAdiroz::Log;

namespace {

using Keys = std::map<std::string, std::optional<std::string>>;  // nullopt: the key is absent

void startPlayAt(LogLevel level, int64_t httperr, int zadoerr, const std::string& errormsg,
                 const std::string& cdnname = "cdn", const std::string& groupname = "g",
                 const std::string& nettype = "wifi", int64_t cdnid = 20) {
    logStartPlay(level, 7, 400, 3, "v1", "a1", "v9", 3000, 96, 500, 501, 502, 503, 1200, 504, 505, 506, 507, 400,
                 cdnid, cdnname, zadoerr, httperr, "dnsfailure", groupname, nettype, errormsg, 1, 2, 3, 4, true);
}

void dlreqOf(const std::string& type, int64_t rtt2 = 5, int64_t status = 200) {
    logDlreq(false, type, "d1", "http://c/a", "", 20, "10.0.0.1", "", 4, rtt2, "0-99", 1, 2, 3, "wifi", status, "");
}

struct RecordCase {
    const char* name;
    std::function<void()> send;
    int type;
    int level;
    Keys keys;
};

}  // namespace

TEST(PlaybackLogBuilders, EachRecordCarriesItsKeysByTheRules) {
    const RecordCase cases[] = {
        {"startplay at info drops the failure keys", [] { startPlayAt(Info, 500, -2, "boom"); }, 3, Info,
         {{"httperr", std::nullopt}, {"errormsg", std::nullopt}, {"zadoerr", std::nullopt},
          {"brokendlid", std::nullopt}, {"nwerr", std::nullopt}, {"vbuflmsec", "0"}, {"initialbt", "0"},
          {"playdelay", "400"}, {"zadoat", "1200"}, {"fastplay", "true"}, {"ipversion", "4"},
          {"dravikplay", "3"}, {"nettype", "wifi"}, {"groupname", "g"}}},
        {"startplay at error keeps them", [] { startPlayAt(Error, 500, -2, "boom"); }, 3, Error,
         {{"httperr", "500"}, {"errormsg", "boom"}, {"zadoerr", "-2"}, {"brokendlid", "v9"}, {"nwerr", "dnsfailure"}}},
        {"httperr 399 and zadoerr -1 are no failure", [] { startPlayAt(Error, 399, -1, ""); }, 3, Error,
         {{"httperr", std::nullopt}, {"zadoerr", std::nullopt}, {"errormsg", std::nullopt}}},
        {"httperr 400 is", [] { startPlayAt(Warn, 400, 0, ""); }, 3, Warn, {{"httperr", "400"}, {"zadoerr", "0"}}},
        {"empty texts leave their keys out, cdnid -1 stays", [] { startPlayAt(Info, 0, -1, "", "", "", "", -1); }, 3,
         Info, {{"cdnname", std::nullopt}, {"groupname", std::nullopt}, {"nettype", std::nullopt}, {"cdnid", "-1"}}},
        {"resumeplay writes the buffer levels but no initial bandwidth",
         [] {
             logResumePlay(Info, 7, 900, 12, "v1", "a1", "", 3000, 96, 500, 6000, 450, 700, 55, 8, 0, 300, 250, 20,
                           "cdn", "rebuffer", -1, 0, "", "wifi", "");
         },
         4, Info,
         {{"vbuflmsec", "500"}, {"vbuflbytes", "6000"}, {"abuflmsec", "450"}, {"abuflbytes", "700"},
          {"initialbw", "0"}, {"initialbt", "8"}, {"actualbt", "300"}, {"playdelay", "250"}, {"reason", "rebuffer"},
          {"groupname", std::nullopt}, {"fastplay", std::nullopt}, {"zadoat", std::nullopt}}},
        {"intrplay", [] { logIntrplay(5, 6, 1, 2, 3, 4, "v1", -1); }, 5, Info,
         {{"moff", "6"}, {"vdlid", "v1"}, {"cdnid", "-1"}, {"abuflbytes", "4"}}},
        {"repos", [] { logReposition(30, 2, 0); }, 6, Info, {{"moff", "30"}, {"moffold", "2"}, {"navt", "0"}}},
        {"endplay with error is at error and truncates the play time",
         [] { logEndplay(true, 1, 2, 1999, "", "error", "wifi", "", ""); }, 7, Error,
         {{"totaltime", "1"}, {"endreason", "error"}, {"cdndldist", std::nullopt}, {"nettype", "wifi"}}},
        {"endplay without is at info", [] { logEndplay(false, 1, 2, 2000, "[]", "ended", "", "", ""); }, 7, Info,
         {{"totaltime", "2"}, {"nettype", std::nullopt}}},
        {"chgstrm", [] { logChgstrm(1, 2, "v2", "v1", 2500, 1500, 3000, 1, 2, 3, 4); }, 8, Info,
         {{"bw", "2500"}, {"vdlidold", "v1"}, {"vbitrateold", "3000"}, {"vbitrate", "1500"}}},
        {"cdnsel without a fast threshold", [] { logCdnSelection("[]", 10, -1, 20, 5, 6, "", "t", 0, "s"); }, 9, Info,
         {{"fastselthreshold", std::nullopt}, {"oldcdnid", "-1"}, {"cdnbwdata", std::nullopt}, {"selreason", "s"}}},
        {"cdnsel with one", [] { logCdnSelection("", 10, 20, 20, 5, 6, "b", "t", 3, "s"); }, 9, Info,
         {{"fastselthreshold", "3"}, {"cdninfo", std::nullopt}}},
        {"dlreq video", [] { dlreqOf("video"); }, 14, Info,
         {{"vdlid", "d1"}, {"adlid", std::nullopt}, {"rtt2", "5"}, {"httperr", std::nullopt}, {"url2", std::nullopt},
          {"nwerr", std::nullopt}, {"range", "0-99"}}},
        {"dlreq audio", [] { dlreqOf("audio"); }, 14, Info, {{"adlid", "d1"}, {"vdlid", std::nullopt}}},
        {"dlreq trickplay", [] { dlreqOf("trickplay"); }, 14, Info, {{"tpid", "d1"}}},
        {"dlreq muxed has no id", [] { dlreqOf("muxed"); }, 14, Info,
         {{"vdlid", std::nullopt}, {"adlid", std::nullopt}, {"tpid", std::nullopt}, {"dlid", std::nullopt}}},
        {"dlreq timedtext neither, rtt2 -1 and status 399 absent", [] { dlreqOf("timedtext", -1, 399); }, 14, Info,
         {{"vdlid", std::nullopt}, {"rtt2", std::nullopt}, {"httperr", std::nullopt}}},
        {"dlreq error", [] { logDlreq(true, "video", "d", "u", "u2", 1, "i", "j", 1, 2, "0-", 1, 2, 3, "", 404, "x"); },
         14, Error, {{"httperr", "404"}, {"nwerr", "x"}, {"url2", "u2"}, {"ip2", "j"}}},
        {"renderstrmswitch", [] { logRenderStreamSwitch(1, 2, "v2", "v1", 1500, 3000); }, 25, Info,
         {{"vdlidold", "v1"}, {"vbitrateold", "3000"}}},
        {"statechanged", [] { logPlaybackStateChanged(1, 2, "Paused", "Playing"); }, 26, Info,
         {{"newstate", "Paused"}, {"oldstate", "Playing"}}},
        {"networksel with the type alone", [] { logNetworkSel("wifi", "", "", "", ""); }, 27, Info,
         {{"nettype", "wifi"}, {"netspec", std::nullopt}, {"mcc", std::nullopt}, {"carrier", std::nullopt}}},
        {"content", [] { logContent("t1", "timedtext", "bad cue"); }, 29, Error,
         {{"dlid", "t1"}, {"dltype", "timedtext"}, {"reason", "bad cue"}}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        vaztest::RecordingSink sink;
        c.send();
        const auto messages = sink.messages();
        ASSERT_EQ(messages.size(), 1u);
        const Message& record = messages[0];
        EXPECT_EQ(record.traceArea, &TRACE_MEDIACONTROL);
        EXPECT_STREQ(record.traceArea->name, "MEDIACONTROL");
        EXPECT_EQ(record.type, c.type);
        EXPECT_EQ(record.level, c.level);
        for (const auto& [key, value] : c.keys) {
            const auto found = record.tags.find(key);
            if (!value)
                EXPECT_EQ(found, record.tags.end()) << key;
            else if (found == record.tags.end())
                ADD_FAILURE() << key << " missing";
            else
                EXPECT_EQ(found->second, *value) << key;
        }
    }
}

TEST(PlaybackLogBuilders, TheStartRecordCarriesExactlyItsKeys) {
    vaztest::RecordingSink sink;
    startPlayAt(Error, 500, -2, "boom");
    const auto messages = sink.messages();
    ASSERT_EQ(messages.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : messages[0].tags) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "abitrate", "abuflbytes", "abuflmsec", "actualbt", "actualbw", "adlid", "brokendlid",
                        "cdnid", "cdnname", "dravikbldp", "dravikcdns", "dravikplay", "errormsg", "fastplay",
                        "groupname", "httperr", "initialbt", "initialbw", "ipversion", "mid", "moff", "nettype",
                        "nwerr", "playdelay", "soffms", "vbitrate", "vbuflbytes", "vbuflmsec", "vdlid", "zadoat",
                        "zadoerr"}));
}

TEST(PlaybackLogBuilders, TheContentRecordHasNoNameAndReportsAreNeverSent) {
    vaztest::RecordingSink sink;
    logReport(1, "a", "b", "c", 2, 3, 4, 5);
    EXPECT_TRUE(sink.messages().empty());
    logContent("t1", "iframe", "r");
    ASSERT_EQ(sink.messages().size(), 1u);
    EXPECT_STREQ(Message::typeNames[sink.messages()[0].type], "");
}

TEST(PlaybackLogJson, RowsOfPairsWithTextsEscaped) {
    using Pair = SimpleJsonArraySerializer::SimpleObj;
    EXPECT_EQ(SimpleJsonArraySerializer::toJsonString({{Pair("id", "12"), Pair("nm", "a name")}}),
              "[{\"id\":12,\"nm\":\"a name\"}]");
    vaztest::RecordingSink sink;
    logEndplay(false, 0, 0, 0, SimpleJsonArraySerializer::toJsonString({}), "stopped", "", "", "");
    EXPECT_FALSE(sink.messages().at(0).tags.count("cdndldist"));

    const std::string tricky = SimpleJsonArraySerializer::toJsonString({{Pair("id", "1"), Pair("nm", "A\"[x")}});
    EXPECT_NE(tricky.find("\"nm\":\"A\\\"[x\""), std::string::npos) << tricky;
    EXPECT_TRUE(vaztest::jqAccepts(tricky)) << tricky;
}

TEST(PlaybackLogTags, IntegerTagsAreWrittenEvenWhenMinusOne) {
    Message message(TRACE_MEDIACONTROL, Info, Message::CdnSel);
    message.setIntegerTag("oldcdnid", -1);
    message.setIntegerTag("big", INT64_MIN);
    message.setTag("legacy", -1LL);
    EXPECT_EQ(message.tags.at("oldcdnid"), "-1");
    EXPECT_EQ(message.tags.at("big"), "-9223372036854775808");
    EXPECT_FALSE(message.tags.count("legacy"));
}
