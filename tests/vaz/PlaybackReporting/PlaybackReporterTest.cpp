#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackReporter.h"

#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUtilities.h"
#include "vaz/vurozu-core/src/ZADO/CdnEntity.h"

#include "tests/vaz/support/LibraryFixture.h"
#include "tests/vaz/support/ManifestBuilder.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/ToolVerdict.h"
#include "tests/vaz/support/RecordingSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace duzuraz;
using namespace duzuraz::DURAdiroz;
using namespace duzuraz::DURAdiroz::Log;
using duzuraz::ase::AseTimeVal;
using duzuraz::ase::HttpAttempt;
using duzuraz::util::ManifestUtilities;
using vaztest::ms;

namespace {

using vaztest::jqAccepts;

class PlaybackReporterTest : public vaztest::LibraryFixture {
protected:
    PlaybackReporterTest() {
        startSystemData();
        systemData().setNetType("wifi");
        ManifestUtilities::resetCdnNames();
        ManifestUtilities::setCdnName(20, "edge A");
        ManifestUtilities::setCdnName(10, "origin B");
        manifest = vaztest::buildManifest(vaztest::standardManifest());
    }

    std::shared_ptr<PlaybackReporter> makeReporter(bool stallNotifications = false) {
        auto made = std::make_shared<PlaybackReporter>(81234567, stallNotifications);
        made->setManifest(manifest);
        return made;
    }

    // The typed records sent so far, by name ("" for all).
    std::vector<Message> records(const std::string& name = "") {
        std::vector<Message> out;
        for (const auto& message : sink.messages())
            if (message.type != Message::Plain && (name.empty() || name == Message::typeNames[message.type]))
                out.push_back(message);
        return out;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& record : records()) out.push_back(Message::typeNames[record.type]);
        return out;
    }
    Message only(const std::string& name) {
        auto found = records(name);
        EXPECT_EQ(found.size(), 1u) << name;
        return found.empty() ? Message() : found.back();
    }
    // The reporter's own log lines.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (const auto& message : sink.messages())
            if (message.type == Message::Plain && message.traceArea == &TRACE_PLAYBACK_REPORTER)
                out.push_back(message.text);
        return out;
    }

    // Play request, 300 ms of buffering ending 400 ms after it, then positions 0 and 1 s: playing.
    void startPlaying(PlaybackReporter& reporter) {
        reporter.userPlay(ms(0));
        clock.advance(100);
        reporter.bufferingStarted(ms(0), false);
        clock.advance(300);
        reporter.bufferingComplete(7, 0, 0);
        reporter.updatePlaybackPts(ms(0), false, false);
        reporter.updatePlaybackPts(ms(1000), false, false);
    }

    vaztest::ManualTime clock;
    vaztest::RecordingSink sink;
    std::shared_ptr<duzuraz::ase::Manifest> manifest;
};

std::shared_ptr<const PlaybackReporter::CdnList> cdnList(const std::vector<zado::CdnEntity>& entities) {
    auto list = std::make_shared<PlaybackReporter::CdnList>();
    for (const auto& entity : entities) list->push_back(std::make_shared<zado::CdnEntity>(entity));
    return list;
}

std::string tag(const Message& message, const std::string& key) {
    auto found = message.tags.find(key);
    return found == message.tags.end() ? "<absent>" : found->second;
}

// Each key's value, "<absent>" for a key the record must not carry.
void expectTags(const Message& message, std::initializer_list<std::pair<const char*, std::string>> expected) {
    for (const auto& [key, value] : expected) EXPECT_EQ(tag(message, key), value) << key;
}

}  // namespace

// ---- start, stalls and resumes

TEST_F(PlaybackReporterTest, TheFirstForwardMoveSendsOneStartRecord) {
    auto reporter = makeReporter();
    startPlaying(*reporter);
    EXPECT_EQ(names(), std::vector<std::string>{"startplay"});
    const Message start = only("startplay");
    EXPECT_EQ(start.level, Info);
    expectTags(start, {
        {"soffms", "400"},  {"playdelay", "400"}, {"moff", "0"},          {"cdnid", "-1"},     {"ipversion", "-1"},
        {"fastplay", "false"}, {"groupname", "control"}, {"mid", "81234567"}, {"nettype", "wifi"}, {"zadoat", "0"},
        {"cdnname", "<absent>"}, {"zadoerr", "<absent>"}});
    reporter->updatePlaybackPts(ms(2000), false, false);
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(PlaybackReporterTest, TheStartRecordTakesTheServiceGroupAndWhatItWasGiven) {
    systemData().setServiceParameters("streaming", {{"groupName", "cell-7"}});
    auto reporter = makeReporter();
    reporter->setAuthenticationTime(1234);
    reporter->setCachehit(true);
    reporter->dravikInstrumentation(5, 6, 7);
    reporter->userPlay(ms(0));
    reporter->updatePlaybackPts(ms(60000), false, false);  // a start from a bookmark
    clock.advance(250);
    reporter->updatePlaybackPts(ms(60500), false, false);
    const Message start = only("startplay");
    expectTags(start, {{"groupname", "cell-7"}, {"zadoat", "1234"}, {"fastplay", "true"}, {"dravikbldp", "6"},
                       {"moff", "60"}});
    EXPECT_EQ(tag(start, "playdelay"), "0");  // no buffering ended after the request
}

TEST_F(PlaybackReporterTest, AFrozenPositionIsAStallAndTheNextMoveResumes) {
    auto reporter = makeReporter();
    startPlaying(*reporter);
    clock.advance(2999);
    reporter->updatePlaybackPts(ms(1000), false, false);
    EXPECT_TRUE(records("intrplay").empty());
    clock.advance(1);
    reporter->updatePlaybackPts(ms(1000), false, false);
    EXPECT_EQ(tag(only("intrplay"), "moff"), "1");
    clock.advance(5000);
    reporter->updatePlaybackPts(ms(1000), false, false);  // still stalled: no second interruption
    EXPECT_EQ(records("intrplay").size(), 1u);
    reporter->updatePlaybackPts(ms(2000), false, false);
    const Message resume = only("resumeplay");
    expectTags(resume, {{"reason", "rebuffer"}, {"moff", "2"}, {"playdelay", "5000"}, {"initialbt", "7"},
                        {"actualbt", "300"}});
    EXPECT_EQ(names(), (std::vector<std::string>{"startplay", "intrplay", "resumeplay"}));
}

TEST_F(PlaybackReporterTest, AnAdvanceLaggingTheClockIsAStall) {
    auto reporter = makeReporter();
    startPlaying(*reporter);
    clock.advance(4000);
    reporter->updatePlaybackPts(ms(2000), false, false);  // 1 s in 4 s: just within
    EXPECT_TRUE(records("intrplay").empty());
    clock.advance(4001);
    reporter->updatePlaybackPts(ms(3000), false, false);
    EXPECT_EQ(tag(only("intrplay"), "moff"), "3");
}

TEST_F(PlaybackReporterTest, NoStallCheckAndPausesSuppressStalls) {
    auto reporter = makeReporter();
    startPlaying(*reporter);
    clock.advance(10000);
    reporter->updatePlaybackPts(ms(1000), false, true);
    reporter->updatePlaybackPts(ms(2000), false, true);
    EXPECT_TRUE(records("intrplay").empty());

    reporter->playbackStateChange(ms(2000), 0);
    const Message paused = only("statechanged");
    expectTags(paused, {{"newstate", "Paused"}, {"oldstate", "Playing"}, {"moff", "2"}});
    reporter->playbackStateChange(ms(2000), 0);
    EXPECT_EQ(records("statechanged").size(), 1u);
    clock.advance(10000);
    reporter->updatePlaybackPts(ms(2000), false, false);
    reporter->updatePlaybackPts(ms(9000), false, false);
    EXPECT_EQ(names(), (std::vector<std::string>{"startplay", "statechanged"}));

    reporter->playbackStateChange(ms(2000), 1);
    EXPECT_EQ(tag(records("statechanged").back(), "newstate"), "Playing");
    reporter->updatePlaybackPts(ms(3000), false, false);  // the position from the unpause
    EXPECT_TRUE(records("intrplay").empty());
}

TEST_F(PlaybackReporterTest, ABackwardJumpWithoutASeekOnlyMovesThePosition) {
    auto reporter = makeReporter();
    startPlaying(*reporter);
    reporter->updatePlaybackPts(ms(500), false, false);
    clock.advance(1000);
    reporter->updatePlaybackPts(ms(1500), false, false);
    EXPECT_EQ(names(), std::vector<std::string>{"startplay"});
}

TEST_F(PlaybackReporterTest, ASeekSendsRepositionThenResumesForIt) {
    auto reporter = makeReporter();
    startPlaying(*reporter);
    clock.advance(3000);
    reporter->updatePlaybackPts(ms(1000), false, false);  // a stall and its resume come first
    reporter->updatePlaybackPts(ms(2000), false, false);
    EXPECT_EQ(tag(only("resumeplay"), "reason"), "rebuffer");
    clock.advance(100);
    reporter->playbackReposition(ms(30000), true);
    clock.advance(600);
    reporter->updatePlaybackPts(ms(30000), false, false);
    const Message repos = only("repos");
    expectTags(repos, {{"moff", "30"}, {"moffold", "2"}, {"navt", "0"}});
    reporter->updatePlaybackPts(ms(31000), false, false);
    ASSERT_EQ(records("resumeplay").size(), 2u);
    const Message resume = records("resumeplay").back();
    expectTags(resume, {{"reason", "repos"}, {"playdelay", "600"}, {"moff", "31"}});
}

TEST_F(PlaybackReporterTest, StallNotificationsAlternateInterruptionAndResume) {
    auto reporter = makeReporter(true);
    startPlaying(*reporter);
    clock.advance(10000);
    reporter->updatePlaybackPts(ms(1000), false, false);  // positions are not watched in this mode
    reporter->bufferingStarted(ms(4000), true);
    reporter->bufferingStarted(ms(4000), true);
    reporter->bufferingStarted(ms(5000), true);
    EXPECT_EQ(names(), (std::vector<std::string>{"startplay", "intrplay", "resumeplay", "intrplay"}));
    EXPECT_EQ(tag(records("intrplay").back(), "moff"), "5");
}

TEST_F(PlaybackReporterTest, TheNetworkChoiceGoesOutAtOnceAndUserEventsSendNothing) {
    auto reporter = makeReporter();
    reporter->userPause();
    reporter->userUnpause();
    reporter->userStop(0);
    unsigned opened = 0;
    reporter->openCompleted(opened);
    reporter->bufferingStatus(1, 2);
    reporter->displaySelected(1);
    EXPECT_TRUE(records().empty());
    reporter->networkSelection("wifi", "", "", "", "");
    const Message network = only("networksel");
    EXPECT_EQ(network.tags, (std::map<std::string, std::string>{{"nettype", "wifi"}}));
}

// ---- streams

TEST_F(PlaybackReporterTest, StreamSwitchesAreReportedOnlyWhenTheBitrateChanges) {
    auto reporter = makeReporter();
    reporter->streamSelected(0, 0, ms(0), 4000, 0);
    reporter->streamSelected(1, 0, ms(0), 4000, 0);
    EXPECT_TRUE(records().empty());
    reporter->updateStreamingPts(0, ms(6000));
    reporter->updateStreamingPts(1, ms(2500));
    reporter->updateBufferLevel(700, 9000);
    reporter->streamSelected(0, 1, ms(0), 2000, 0);
    const Message change = only("chgstrm");
    expectTags(change, {
        {"vdlid", "v2"},         {"vdlidold", "v1"},      {"vbitrate", "1500"}, {"vbitrateold", "3000"},
        {"bw", "2000"},          {"vbuflmsec", "6000"},   {"abuflmsec", "2500"}, {"vbuflbytes", "9000"},
        {"abuflbytes", "700"},   {"moff", "0"}});

    reporter->streamSelected(0, 2, ms(0), 2000, 0);  // v3: the same bitrate
    reporter->streamSelected(1, 1, ms(0), 2000, 0);  // a2: the video's bitrate, so ignored too
    reporter->streamSelected(0, 7, ms(0), 2000, 0);
    reporter->streamSelected(-1, 0, ms(0), 2000, 0);
    EXPECT_EQ(records().size(), 1u);

    reporter->userPlay(ms(0));
    reporter->updatePlaybackPts(ms(0), false, false);
    reporter->updatePlaybackPts(ms(1000), false, false);
    const Message start = only("startplay");
    expectTags(start, {{"vdlid", "v2"}, {"adlid", "a1"}, {"abitrate", "96"}});
}

TEST_F(PlaybackReporterTest, TheRenderedStreamIsStoredFirstThenSwitchesAreReported) {
    auto reporter = makeReporter();
    reporter->playbackStreamChange(0, ms(0));
    EXPECT_TRUE(records().empty());
    reporter->playbackStreamChange(1, ms(4000));
    const Message render = only("renderstrmswitch");
    expectTags(render, {{"vdlid", "v2"}, {"vdlidold", "v1"}, {"vbitrate", "1500"}, {"vbitrateold", "3000"},
                        {"moff", "4"}});
    reporter->playbackStreamChange(2, ms(5000));  // v3: same bitrate, no record
    reporter->playbackStreamChange(9, ms(5000));
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(PlaybackReporterTest, WithoutAManifestLookUpsFailQuietly) {
    PlaybackReporter reporter(1, false);
    reporter.streamSelected(0, 0, ms(0), 1, 0);
    reporter.playbackStreamChange(0, ms(0));
    reporter.streamingFailure(0, 0, -57, 500, "x");
    reporter.updateStreamingPts(0, ms(1000));
    EXPECT_TRUE(records().empty());
    duzuraz::config::SystemDataRegistry::instance().reset();
    reporter.playbackStopped(DZErr_OK, ms(0));
    EXPECT_EQ(tag(only("startplay"), "groupname"), "control");
    EXPECT_EQ(tag(only("startplay"), "nettype"), "<absent>");
    EXPECT_EQ(tag(only("endplay"), "endreason"), "stopped");
}

// ---- CDNs

TEST_F(PlaybackReporterTest, CdnSelectionsCarryTheListAndThePreviousCdn) {
    auto reporter = makeReporter();
    reporter->setCdns(cdnList({{20, "edge A", 2, 30}, {10, "origin B", 1, 70}}));
    reporter->domainSelected("20", 15, 4000, "bwdata", "startup", "fastest", 0, 6);
    reporter->domainSelected("10", 16, 5000, "", "", "failover", 250, 4);
    const auto selections = records("cdnsel");
    ASSERT_EQ(selections.size(), 2u);
    const std::string info =
        "[{\"id\":20,\"nm\":\"edge A\",\"rk\":2,\"wt\":30},{\"id\":10,\"nm\":\"origin B\",\"rk\":1,\"wt\":70}]";
    EXPECT_EQ(tag(selections[0], "cdninfo"), info);
    EXPECT_TRUE(jqAccepts(info));
    expectTags(selections[0], {{"pricdnid", "10"}, {"oldcdnid", "-1"}, {"selcdnid", "20"}, {"selcdnrtt", "15"},
                               {"selcdnbw", "4000"}, {"fastselthreshold", "<absent>"}, {"selreason", "fastest"}});
    EXPECT_EQ(tag(selections[1], "oldcdnid"), "20");
    EXPECT_EQ(tag(selections[1], "fastselthreshold"), "250");

    startPlaying(*reporter);
    expectTags(only("startplay"), {{"cdnid", "10"}, {"cdnname", "origin B"}, {"ipversion", "4"}});
}

TEST_F(PlaybackReporterTest, ACdnNameThatLooksLikeJsonStaysAString) {
    auto reporter = makeReporter();
    reporter->setCdns(cdnList({{3, "A\"[x", 1, 1}, {4, "[edge]", 2, 1}}));
    reporter->domainSelected("3", 1, 1, "", "", "", 0, 4);
    const std::string info = tag(only("cdnsel"), "cdninfo");
    EXPECT_NE(info.find("\"nm\":\"A\\\"[x\""), std::string::npos) << info;
    EXPECT_NE(info.find("\"nm\":\"[edge]\""), std::string::npos) << info;
    EXPECT_TRUE(jqAccepts(info)) << info;
}

// ---- end of play

TEST_F(PlaybackReporterTest, TheEndRecordSumsPlayTimePerCdnAndDownloadable) {
    auto reporter = makeReporter();
    reporter->streamSelected(0, 0, ms(0), 4000, 0);
    reporter->domainSelected("20", 1, 1, "", "", "", 0, 4);
    startPlaying(*reporter);
    reporter->addCdnPlayDuration(1500, false);
    reporter->addCdnPlayDuration(500, false);
    reporter->playbackStopped(DZErr_EndOfStream, ms(2000));
    const Message end = only("endplay");
    EXPECT_EQ(end.level, Info);
    expectTags(end, {{"endreason", "ended"}, {"totaltime", "2"}, {"moff", "2"}, {"nettype", "wifi"}});
    const std::pair<const char*, const char*> arrays[] = {
        {"cdndldist", "[{\"cdnid\":20,\"dls\":[{\"bitrate\":3000,\"vdlid\":\"v1\",\"tm\":2000}]}]"},
        {"networkdist", "[{\"nettype\":\"wifi\",\"dist\":[{\"bytes\":768000},{\"etm\":2000}]}]"},
        {"outputdist", "[{\"mode\":\"internal\",\"tm\":2000},{\"mode\":\"external\",\"tm\":0}]"}};
    for (const auto& [key, value] : arrays) {
        EXPECT_EQ(tag(end, key), value) << key;
        EXPECT_TRUE(jqAccepts(tag(end, key))) << key;
    }
}

TEST_F(PlaybackReporterTest, AudioCountsBytesButNotVideoTime) {
    auto reporter = makeReporter();
    reporter->streamSelected(1, 0, ms(0), 4000, 0);  // a1, 96 kbit/s
    reporter->streamSelected(0, 1, ms(0), 4000, 0);  // v2, 1500 kbit/s
    reporter->domainSelected("10", 1, 1, "", "", "", 0, 4);
    reporter->addCdnPlayDuration(1000, true);
    reporter->addCdnPlayDuration(1000, false);
    reporter->domainSelected("20", 1, 1, "", "", "", 0, 4);
    reporter->addCdnPlayDuration(1000, false);
    reporter->playbackStopped(DZErr_OK, ms(3000));
    const Message end = only("endplay");
    EXPECT_EQ(tag(end, "endreason"), "stopped");
    EXPECT_EQ(tag(end, "cdndldist"),
              "[{\"cdnid\":10,\"dls\":[{\"bitrate\":96,\"adlid\":\"a1\",\"tm\":1000},"
              "{\"bitrate\":1500,\"vdlid\":\"v2\",\"tm\":1000}]},"
              "{\"cdnid\":20,\"dls\":[{\"bitrate\":1500,\"vdlid\":\"v2\",\"tm\":1000}]}]");
    // 1000 ms at 96 kbit/s is 12288 bytes, each 1000 ms at 1500 kbit/s 192000.
    EXPECT_EQ(tag(end, "networkdist"), "[{\"nettype\":\"wifi\",\"dist\":[{\"bytes\":396288},{\"etm\":2000}]}]");
    EXPECT_EQ(tag(end, "totaltime"), "2");
}

TEST_F(PlaybackReporterTest, StoppingBeforeAnyStartStillSendsTheStart) {
    auto reporter = makeReporter();
    reporter->userPlay(ms(0));
    reporter->playbackStopped(DZErr_OK, ms(0));
    EXPECT_EQ(names(), (std::vector<std::string>{"startplay", "endplay"}));
    EXPECT_EQ(tag(only("endplay"), "endreason"), "stopped");
    EXPECT_EQ(tag(only("endplay"), "cdndldist"), "<absent>");
    reporter->playbackStopped(DZErr_Bad, ms(0));  // any other code: nothing
    EXPECT_EQ(records().size(), 2u);
}

TEST_F(PlaybackReporterTest, AStaleCredentialsFailureIsAWarningAndEndsInError) {
    auto reporter = makeReporter();
    reporter->userPlay(ms(0));
    reporter->playbackFailure(-17, "-268369911:decoder stall");
    const Message start = only("startplay");
    EXPECT_EQ(start.level, Warn);
    EXPECT_EQ(tag(start, "zadoerr"), "-268369911");
    EXPECT_EQ(tag(start, "errormsg"), "decoder stall");
    EXPECT_EQ(lines(), std::vector<std::string>{"StaleCredentials detected, setting logLevel to warn for failure log"});
    reporter->playbackStopped(DZErr_OK, ms(0));
    const Message end = only("endplay");
    EXPECT_EQ(end.level, Error);
    EXPECT_EQ(tag(end, "endreason"), "error");
}

TEST_F(PlaybackReporterTest, StreamingFailuresReportTheBrokenStreamAtError) {
    auto reporter = makeReporter();
    startPlaying(*reporter);
    reporter->streamingFailure(0, 1, -57, 503, "timeout");
    const Message resume = only("resumeplay");
    EXPECT_EQ(resume.level, Error);
    expectTags(resume, {{"brokendlid", "v2"}, {"httperr", "503"}, {"nwerr", "connectiontimeout"}});
    reporter->playbackFailure(-99, "no code here");
    EXPECT_EQ(records("resumeplay").back().level, Error);
    EXPECT_EQ(tag(records("resumeplay").back(), "nwerr"), "<absent>");
    EXPECT_EQ(tag(records("resumeplay").back(), "errormsg"), "no code here");
    EXPECT_EQ(lines(), std::vector<std::string>{"Unknown network AsError: -99"});
}

// ---- downloads

namespace {

HttpAttempt attemptFor(const std::shared_ptr<duzuraz::ase::Manifest>& manifest, size_t track, size_t stream,
                       int tcpId, int status) {
    HttpAttempt attempt;
    attempt.tcpId = tcpId;
    attempt.requested = manifest->getTracks()[track]->getStreams()[stream]->getUrls()[0];
    attempt.fetched = attempt.requested->getUrl();
    attempt.range = {0, 65535};
    attempt.requestTime = AseTimeVal(1000000);
    attempt.responseTime = AseTimeVal(1045000);
    attempt.finishTime = AseTimeVal(1300000);
    attempt.bytesReceived = 65536;
    attempt.httpStatus = status;
    return attempt;
}

}  // namespace

TEST_F(PlaybackReporterTest, DownloadsAreReportedWithTheirConnectionAndWithoutTheQuery) {
    auto reporter = makeReporter();
    reporter->tcpConnect(7, "c7", "192.0.2.7", 12);
    reporter->downloadRecord(attemptFor(manifest, 0, 0, 7, 206));
    const Message dl = only("dlreq");
    EXPECT_EQ(dl.level, Info);
    expectTags(dl, {
        {"dltype", "video"}, {"vdlid", "v1"},     {"url1", "http://cdn20.example:8080/v1"},
        {"cdnid", "20"},     {"ip1", "192.0.2.7"}, {"rtt1", "12"}, {"rtt2", "<absent>"}, {"url2", "<absent>"},
        {"range", "0-65535"}, {"tresp", "45"},    {"trecv", "300"}, {"brecv", "65536"}, {"nettype", "wifi"},
        {"httperr", "<absent>"}, {"nwerr", "<absent>"}, {"xid", "0"}});

    auto open = attemptFor(manifest, 1, 0, 7, 200);
    open.range = {4096, -1};
    open.responseTime = AseTimeVal();  // the answer never came
    reporter->downloadRecord(open);
    const Message audio = records("dlreq").back();
    expectTags(audio, {{"range", "4096-"}, {"adlid", "a1"}, {"tresp", "18446744073709551"}});
    for (const auto& record : records("dlreq")) EXPECT_EQ(tag(record, "url1").find('?'), std::string::npos);
}

TEST_F(PlaybackReporterTest, OnlyFailedDownloadsOnceDownloadLoggingIsOff) {
    auto reporter = makeReporter();
    reporter->tcpConnect(7, "c7", "192.0.2.7", 12);
    reporter->disableDlreqLogging();
    reporter->downloadRecord(attemptFor(manifest, 0, 0, 7, 404));
    const Message dl = only("dlreq");
    EXPECT_EQ(dl.level, Error);
    EXPECT_EQ(tag(dl, "httperr"), "404");
    EXPECT_EQ(tag(dl, "range"), "0-65535");
    reporter->downloadRecord(attemptFor(manifest, 0, 0, 7, 200));
    auto timedOut = attemptFor(manifest, 0, 0, 7, 0);
    timedOut.error = -57;
    reporter->downloadRecord(timedOut);
    const auto all = records("dlreq");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(tag(all[1], "nwerr"), "connectiontimeout");
    EXPECT_EQ(all[1].level, Error);
}

TEST_F(PlaybackReporterTest, ARedirectToAnotherConnectionFillsTheSecondHalf) {
    auto reporter = makeReporter();
    reporter->tcpConnect(7, "c7", "192.0.2.7", 12);
    reporter->tcpConnect(8, "c8", "198.51.100.8", 30);
    reporter->downloadRecord(attemptFor(manifest, 0, 0, 7, 302));
    EXPECT_TRUE(records().empty());
    auto moved = attemptFor(manifest, 0, 0, 8, 200);
    moved.fetched = duzuraz::ase::AseUrl("http://other.example/v1.mp4?sig=abc#t=1");
    reporter->downloadRecord(moved);
    const Message dl = only("dlreq");
    expectTags(dl, {{"url1", "http://cdn20.example:8080/v1"}, {"url2", "http://other.example/v1.mp4"},
                    {"ip1", "192.0.2.7"}, {"ip2", "198.51.100.8"}, {"rtt2", "30"}});
}

TEST_F(PlaybackReporterTest, UnresolvableDownloadsAreLoggedNotReported) {
    auto reporter = makeReporter();
    reporter->downloadRecord(attemptFor(manifest, 0, 0, 7, 200));
    EXPECT_EQ(lines(), (std::vector<std::string>{"No transport data for tcpId 7", "Not transport data for tcpId 7"}));
    HttpAttempt none;
    reporter->downloadRecord(none);
    EXPECT_EQ(lines().back(), "Invalid ManifestUrl in HttpAttempt");
    auto orphan = attemptFor(vaztest::buildManifest(vaztest::standardManifest()), 0, 0, 7, 200);
    reporter->downloadRecord(orphan);  // its manifest is gone
    EXPECT_EQ(lines().back(), "Unable to get ManifestStream from ManifestUrl");
    EXPECT_TRUE(records().empty());
}

TEST_F(PlaybackReporterTest, UnknownEngineErrorsAreNamedByNumber) {
    auto reporter = makeReporter();
    reporter->tcpConnect(7, "c7", "192.0.2.7", 12);
    auto failed = attemptFor(manifest, 0, 0, 7, 0);
    failed.error = -99;
    reporter->downloadRecord(failed);
    const Message dl = only("dlreq");
    EXPECT_EQ(dl.level, Error);
    EXPECT_EQ(tag(dl, "nwerr"), "unknownerror:-99");
    const auto logged = lines();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], "Unknown network AsError: -99");
    EXPECT_EQ(logged[1].rfind("Error in downloadRecord: -99 ", 0), 0u) << logged[1];
}

// ---- bandwidth trace

namespace {

duzuraz::ase::BwEntry entryAt(uint64_t startMs, uint64_t endMs, size_t samples = 1, uint32_t intervalMs = 100) {
    duzuraz::ase::BwEntry entry;
    entry.startUs = startMs * 1000;
    entry.endUs = endMs * 1000;
    entry.intervalMs = intervalMs;
    entry.samples.assign(samples, 1000);
    return entry;
}

}  // namespace

TEST_F(PlaybackReporterTest, TheTraceIsKeptForItsWindowAndFlushedByConnections) {
    systemData().setServiceParameters("streaming", {{"bwReportWindow", "1000"}});
    auto reporter = makeReporter();
    reporter->aggregateTrace(entryAt(0, 0));  // the first flush happens at once
    reporter->aggregateTrace(entryAt(5000, 5300, 3));
    reporter->aggregateTrace(entryAt(100, 200));  // ends before the trace it joins
    EXPECT_TRUE(lines().empty());
    reporter->tcpConnect(1, "c", "192.0.2.1", 1);
    EXPECT_EQ(lines(), std::vector<std::string>{
                           "INVALID_END endMS 200 < startTimeVal 5000, i 0 tsz 1 start 100 interval 100"});
    reporter->tcpDisconnect(1, 0);  // nothing left
    clock.advance(1000);
    reporter->aggregateTrace(entryAt(9000, 9000));  // the window has passed: flushed at once
    reporter->aggregateTrace(entryAt(1, 1));        // and it began again
    clock.advance(1000);
    reporter->aggregateTrace(entryAt(0, 0));
    const auto logged = lines();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1], "INVALID_END endMS 0 < startTimeVal 1, i 0 tsz 1 start 0 interval 100");
    EXPECT_TRUE(records().empty());
}

TEST_F(PlaybackReporterTest, TheTraceHoldsABoundedNumberOfEntries) {
    systemData().setServiceParameters("streaming", {{"bwReportWindow", "100000000000"}});
    auto reporter = makeReporter();
    reporter->tcpConnect(1, "c", "192.0.2.1", 1);  // sets the window's start
    const size_t pushed = PlaybackReporter::kMaxBandwidthEntries + 5;
    // Each entry ends before every earlier one, so each but the oldest kept is out of order.
    for (size_t i = 0; i < pushed; ++i) reporter->aggregateTrace(entryAt(pushed - i, pushed - i));
    reporter->tcpDisconnect(1, 0);
    const auto logged = lines();
    ASSERT_EQ(logged.size(), PlaybackReporter::kMaxBandwidthEntries - 1);
    EXPECT_NE(logged[0].find("startTimeVal 10000,"), std::string::npos) << logged[0];
}

// ---- threads

namespace {

// Pauses the playback from inside a sink when the start record arrives: only possible when no
// record goes out while the reporter holds its state.
class PausingSink : public Sink {
public:
    explicit PausingSink(PlaybackReporter& reporter) : mReporter(reporter) { add(this); }
    ~PausingSink() override { remove(this); }
    void receive(const Message& message) override {
        if (message.type == Message::StartPlay) mReporter.playbackStateChange(ms(1000), 0);
    }

private:
    PlaybackReporter& mReporter;
};

}  // namespace

TEST_F(PlaybackReporterTest, ASinkMayCallTheReporter) {
    auto reporter = makeReporter();
    PausingSink pausing(*reporter);
    startPlaying(*reporter);
    reporter->playbackStopped(DZErr_EndOfStream, ms(1000));
    EXPECT_EQ(names(), (std::vector<std::string>{"startplay", "statechanged", "endplay"}));
}

TEST_F(PlaybackReporterTest, FourThreadsAtOnceKeepOneSessionWhole) {
    auto reporter = makeReporter();
    reporter->tcpConnect(7, "c7", "192.0.2.7", 12);
    startPlaying(*reporter);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        while (!go) std::this_thread::yield();
        for (uint64_t i = 2; i < 400; ++i) reporter->updatePlaybackPts(ms(i * 1000), false, false);
    });
    threads.emplace_back([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 400; ++i) {
            reporter->streamSelected(0, i % 2, ms(1000), 3000, 0);
            reporter->playbackStreamChange(i % 3, ms(1000));
        }
    });
    threads.emplace_back([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 400; ++i) {
            reporter->downloadRecord(attemptFor(manifest, 0, 0, 7, 206));
            reporter->aggregateTrace(entryAt(1, 2));
        }
    });
    threads.emplace_back([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 400; ++i) {
            reporter->domainSelected(i % 2 ? "20" : "10", 1, 1, "", "", "", 0, 4);
            reporter->addCdnPlayDuration(10, false);
            reporter->updateBufferLevel(i, i);
        }
    });
    go = true;
    for (auto& thread : threads) thread.join();
    reporter->playbackStopped(DZErr_EndOfStream, ms(400000));
    EXPECT_EQ(records("startplay").size(), 1u);
    EXPECT_EQ(records("dlreq").size(), 400u);
    EXPECT_EQ(records("cdnsel").size(), 400u);
    EXPECT_EQ(records().back().type, Message::EndPlay);
    EXPECT_TRUE(jqAccepts(tag(only("endplay"), "cdndldist")));
}
