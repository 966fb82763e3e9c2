#include "UniversalQueuemark/QMDPlaybackManager.h"

#include "UniversalQueuemark/QMDPlaybackObserver.h"
#include "UniversalQueuemark/QMDPlaybackReporter.h"
#include "UniversalQueuemark/QMKNetworkRequestOperation.h"
#include "UniversalQueuemark/QMKPlaybackSummary.h"
#include "UniversalQueuemark/QMKServerConfiguration.h"
#include "UniversalQueuemark/QMKSettingsStore.h"
#include "UniversalQueuemark/QMKSupportDirectory.h"
#include "UniversalQueuemark/QMULiveActivityEvent.h"
#include "UniversalQueuemark/QMUMessageWireEnvelope.h"
#include "platform/base/Digest.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/ProtoBuffer.h"
#include "tests/UniversalQueuemark/QMKTestUser.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr const char* kPlayPath = "/uts-api/activity/play";
constexpr const char* kGetPath = "/uts-api/settings/get";

class QMDPlaybackManagerTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        // The shared settings' file lies under this test's root (see QMKSettingsStoreTest).
        QMKForgetSupportDirectoryPathForTesting();
        QMKSignInTestUser();
        QMDPlaybackReporter::resetForTesting();
        QVURLBag::resetAllForTesting();
        QMKNetworkRequestOperation::setServerConfigurationForTesting(
            QMKServerConfiguration::makeForTesting(root.pathFor("var/mobile/Library/com.zelto.QueuemarkKit")));
        ASSERT_TRUE(pf::writeFileAtomically(
            store.folder() + "/watchlist-settings.json",
            *pf::JSONStringWithObject(pf::Value::dictionary({{"1234567890", pf::Value::dictionary({{"isOptedIn", true}})}}))));
        auto settings = QMKSettingsStore::sharedSettings();
        settings->refresh();
        settings->setOptedIn(true);
        settings->setPrivateModeEnabled(false);
        settings->setLastSyncDate(pf::Date::now());
    }
    void TearDown() override {
        QMKNetworkRequestOperation::setServerConfigurationForTesting(nullptr);
        QVURLBag::resetAllForTesting();
        QMKForgetSupportDirectoryPathForTesting();
    }
    void script(pf::Value playAnswers, pf::Value bag = {}) {
        pf::Value all = pf::Value::dictionary();
        if (!playAnswers.isNull())
            all.setObjectForKey(pf::Value::dictionary({{"answers", pf::Value::dictionary({{kPlayPath, playAnswers}})}}), "watchlist");
        if (!bag.isNull()) all.setObjectForKey(bag, "bag");
        store.setScript(all);
        QVURLBag::resetAllForTesting();
    }
    static pf::Ref<QMKPlaybackSummary> summary(const char* content = "p", int32_t type = QMKPlaybackSummary::VOD) {
        QMKPlaybackSummary::Fields f;
        f.bundleID = "com.b";
        f.accountID = "1234567890";
        f.timestamp = pf::Date::now();
        f.duration = 1800;
        f.elapsedTime = 100;
        f.contentID = content;
        f.channelID = "c";
        f.playbackType = type;
        if (type != QMKPlaybackSummary::VOD) f.currentPlaybackDate = pf::Date::now();
        return pf::make<QMKPlaybackSummary>(std::move(f));
    }
    // Feeds the summary and waits for the line that ends its report.
    void report(pf::Ref<QMDPlaybackManager> manager, const pf::Ref<QMKPlaybackSummary>& fed, const char* ending) {
        size_t before = countOf(ending);
        manager->_handlePlaybackSummary(fed);
        ASSERT_TRUE(spinMainUntil([&] { return countOf(ending) > before; })) << ending;
        manager->queue()->waitUntilAllOperationsAreFinished();
    }
    size_t countOf(const std::string& text) {
        std::lock_guard lock(logMutex);
        size_t count = 0;
        for (const auto& line : logLines) count += line.find(text) != std::string::npos;
        return count;
    }
    std::vector<std::string> pendingFiles() {
        std::vector<std::string> files;
        std::error_code error;
        if (!std::filesystem::is_directory(QMDPlaybackManager::_queueDir(), error)) return files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(QMDPlaybackManager::_queueDir()))
            if (entry.is_regular_file()) files.push_back(entry.path().string());
        return files;
    }
    // Play reports only (the look-ups share the path's start).
    size_t reports() {
        size_t count = 0;
        for (const auto& request : store.requestsTo(kPlayPath)) count += request.path == kPlayPath;
        return count;
    }
    static pf::Value statuses(int status) {
        return pf::Value::array({pf::Value::dictionary({{"status", status}, {"body", ""}})});
    }
};

TEST_F(QMDPlaybackManagerTest, FileNamesAreDigestsInTheAccountsFolder) {
    const char* cases[][2] = {{"b", ""}, {"a/b:c", "x"}};
    for (auto& [bundle, content] : cases) {
        QMKPlaybackSummary::Fields f;
        f.bundleID = bundle;
        f.contentID = content;
        f.accountID = "42";
        auto path = QMDPlaybackManager::_queuePathForSummary(*pf::make<QMKPlaybackSummary>(f));
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, QMDPlaybackManager::_queueDir() + "/42/" + pf::hexString(pf::sha256(std::string(bundle) + "-" + content)));
    }
    QMKPlaybackSummary::Fields f;
    f.accountID = "../42";
    EXPECT_FALSE(QMDPlaybackManager::_queuePathForSummary(*pf::make<QMKPlaybackSummary>(f)));
}

TEST_F(QMDPlaybackManagerTest, ADeliveredReportLeavesNoFile) {
    auto manager = pf::make<QMDPlaybackManager>(false);
    report(manager, summary(), "QMDPlaybackManager: Successful playback report");
    EXPECT_EQ(reports(), 1u);
    EXPECT_TRUE(pendingFiles().empty());
}

TEST_F(QMDPlaybackManagerTest, AReportThatFailsTwiceKeepsItsFile) {
    script(statuses(500));
    auto manager = pf::make<QMDPlaybackManager>(false);
    report(manager, summary(), "QMDPlaybackManager: Keeping failed report for later");
    EXPECT_EQ(countOf("QMDPlaybackManager: Retrying playback report"), 1u);
    EXPECT_EQ(reports(), 2u);
    ASSERT_EQ(pendingFiles().size(), 1u);

    // The next start sends it, and a nested file of another account goes.
    std::string foreign = QMDPlaybackManager::_queueDir() + "/77/deep/er";
    ASSERT_TRUE(pf::createDirectory(foreign, true));
    QMKPlaybackSummary::Fields other = summary("q")->fields();
    other.accountID = "77";
    ASSERT_TRUE(pf::writeFileAtomically(foreign + "/any-name",
                                        *pf::KeyedArchiver::archivedDataWithRootObject(*pf::make<QMKPlaybackSummary>(other))));
    std::string nested = QMDPlaybackManager::_queueDir() + "/1234567890/sub";
    ASSERT_TRUE(pf::createDirectory(nested, true));
    ASSERT_TRUE(pf::moveItem(pendingFiles()[0], nested + "/moved"));
    script({});
    size_t before = countOf("QMDPlaybackManager: Successful playback report");
    auto restarted = pf::make<QMDPlaybackManager>(false);
    ASSERT_TRUE(spinMainUntil([&] { return countOf("QMDPlaybackManager: Successful playback report") > before; }));
    EXPECT_EQ(countOf("QMDPlaybackManager: Deleting invalid item: "), 1u);
    // The accounts' store ids name the folders, and stay out of the log.
    EXPECT_EQ(countOf("/77/") + countOf("/1234567890/"), 0u);
    EXPECT_FALSE(pf::fileExists(foreign + "/any-name"));
    EXPECT_EQ(reports(), 3u);
}

TEST_F(QMDPlaybackManagerTest, AKeptReportIsSentAtTheNextStartWithTheSignInReadBackFromDisk) {
    script(statuses(500));
    {
        auto manager = pf::make<QMDPlaybackManager>(false);
        report(manager, summary(), "QMDPlaybackManager: Keeping failed report for later");
    }
    ASSERT_EQ(pendingFiles().size(), 1u);

    // The next start: the sign-in is only what the account store reads from its file.
    QVAccountStore::defaultStore()->reloadForTesting();
    script({});
    size_t before = countOf("QMDPlaybackManager: Successful playback report");
    auto restarted = pf::make<QMDPlaybackManager>(false);
    // The scan ends either way: the report sent, or its file deleted as nobody's.
    ASSERT_TRUE(spinMainUntil([&] {
        return countOf("QMDPlaybackManager: Successful playback report") > before ||
               countOf("QMDPlaybackManager: Deleting invalid item: ") > 0;
    }));
    restarted->queue()->waitUntilAllOperationsAreFinished();
    ASSERT_EQ(countOf("QMDPlaybackManager: Deleting invalid item: "), 0u) << "the kept report was taken for nobody's";
    EXPECT_EQ(countOf("QMDPlaybackManager: Successful playback report"), before + 1);
    EXPECT_EQ(reports(), 3u);
    EXPECT_TRUE(pendingFiles().empty());
    ASSERT_TRUE(QVAccountStore::defaultStore()->activeAccount());
    EXPECT_EQ(QVAccountStore::defaultStore()->activeAccount()->uniqueIdentifier(), 1234567890);
}

TEST_F(QMDPlaybackManagerTest, RefusalsDeleteTheFileAndLiveSummariesAreReportedLive) {
    auto manager = pf::make<QMDPlaybackManager>(false);
    auto anonymous = summary("p")->fields();
    anonymous.channelID.reset();
    report(manager, pf::make<QMKPlaybackSummary>(anonymous), "QMDPlaybackManager: Discarding failed report");
    EXPECT_TRUE(pendingFiles().empty());
    // A live summary goes to the live reporter, which tunes in with the stand-in's schedule.
    auto live = summary("live", QMKPlaybackSummary::Live)->fields();
    live.playbackState = QMKPlaybackSummary::Playing;
    live.playbackRate = pf::Value(1);
    live.serviceID = "svc";
    report(manager, pf::make<QMKPlaybackSummary>(live), "QMDPlaybackManager: Successful playback report");
    EXPECT_TRUE(pendingFiles().empty());
    ASSERT_EQ(reports(), 1u);
    auto body = store.requestsTo(kPlayPath).back().body;
    pf::ProtoReader reader(pf::Bytes(body.begin(), body.end()));
    auto envelope = pf::make<QMUMessageWireEnvelope>();
    ASSERT_TRUE(envelope->readFrom(reader));
    ASSERT_EQ(envelope->liveActivityEventsCount(), 2u);
    EXPECT_EQ(envelope->liveActivityEventsAtIndex(0)->cause(), QMULiveActivityEvent::Tune_In);
    EXPECT_EQ(envelope->liveActivityEventsAtIndex(1)->content()->contentCanonicalId(), "umc.cmc.demo.news");
}

TEST_F(QMDPlaybackManagerTest, SettingsOlderThanTheirAgeArePulledFirst) {
    struct Case {
        const char* name;
        pf::Value bagAge;
        double age;
        bool pulls;
    };
    const Case cases[] = {
        {"a week exactly", {}, 604800 - 5, false},  // a few seconds of slack for the test's own run
        {"a week and more", {}, 604801, true},
        {"a bag age of 0", 0, 1, true},
        {"a sync an hour ahead, the clock set back since", {}, -3600, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Value bag;
        if (!c.bagAge.isNull())
            bag = pf::Value::dictionary({{"uvSearch", pf::Value::dictionary({{"uts-api-base-url", store.url("/uts-init/")},
                                                                             {"routes", pf::Value::dictionary({{"init-config-path", "uts/v2/init/config"}})},
                                                                             {"nowplaying-enabled", true},
                                                                             {"max-local-settings-age-seconds", c.bagAge}})}});
        script({}, bag);
        QMKSettingsStore::sharedSettings()->setLastSyncDate(pf::Date::now().dateByAddingTimeInterval(-c.age));
        size_t before = store.requestsTo(kGetPath).size();
        auto manager = pf::make<QMDPlaybackManager>(false);
        report(manager, summary(), "QMDPlaybackManager: Successful playback report");
        EXPECT_EQ(store.requestsTo(kGetPath).size(), before + (c.pulls ? 1 : 0));
    }
}

TEST_F(QMDPlaybackManagerTest, NothingIsReportedInPrivateMode) {
    QMKSettingsStore::sharedSettings()->setPrivateModeEnabled(true);
    auto manager = pf::make<QMDPlaybackManager>(false);
    report(manager, summary(), "QMDPlaybackManager: An active environment is required");
    EXPECT_EQ(reports(), 0u);
    EXPECT_TRUE(pendingFiles().empty());
}

}  // namespace
