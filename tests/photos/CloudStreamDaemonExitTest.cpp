#include "platform/cloudphotos/CloudStreamDaemon.h"
#include "platform/cloudphotos/CloudStreamPlatform.h"
#include "platform/cloudphotos/CloudStreamSubscriberPlugin.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>

namespace {

// What the daemon's worker and the exit handler tell each other. Never destroyed: both use it
// while the exit code runs.
struct ExitSteps {
    std::mutex mutex;
    std::condition_variable changed;
    bool answerHeld = false;
    bool exitCodeRan = false;
    bool platformAskedAfterwards = false;
};

ExitSteps& steps() {
    static auto* shared = new ExitSteps;  // lives until exit
    return *shared;
}

void mark(bool ExitSteps::*step) {
    std::lock_guard lock(steps().mutex);
    steps().*step = true;
    steps().changed.notify_all();
}

// At most 30 s, so that a child that went wrong ends instead of hanging the run.
bool waitFor(bool ExitSteps::*step) {
    std::unique_lock lock(steps().mutex);
    return steps().changed.wait_for(lock, std::chrono::seconds(30), [&] { return steps().*step; });
}

// Holds the daemon's worker in the failed poll's report until the exit code has run.
class HeldPlugin final : public pf::Object, public pf::CloudStreamSubscriberPlugin {
public:
    void subscriberWillAssignPluginAsDelegateOfSubscriber(pf::CloudStreamSubscriber*) override {}
    void subscriberDidRequestAssetRetrievalForAssetCollectionsStreamID(
        pf::CloudStreamSubscriber*, const std::vector<pf::Ref<pf::CloudAssetCollection>>&, const std::string&) override {}
    void subscriberDidFinishRetrievingAssetError(pf::CloudStreamSubscriber*, const pf::Ref<pf::CloudStreamAsset>&,
                                                 const pf::Ref<pf::Error>&) override {}
    void subscriberDidReceiveDeleteForAssetCollectionsStreamID(
        pf::CloudStreamSubscriber*, const std::vector<pf::Ref<pf::CloudAssetCollection>>&, const std::string&) override {}
    void subscriberDidFinishRequestingAssetRetrievalForStreamID(pf::CloudStreamSubscriber*, const std::string&) override {}
    void subscriberDidFailToRetriveSubscriptionUpdateWithError(pf::CloudStreamSubscriber*,
                                                              const pf::Ref<pf::Error>&) override {
        mark(&ExitSteps::answerHeld);
        waitFor(&ExitSteps::exitCodeRan);
    }
};

// Person "first" polls `base` and reports to the plug-in; person "later" has no stream.
class StandInPlatform final : public pf::Object, public pf::CloudStreamPlatform {
public:
    StandInPlatform(std::string base, pf::IRef<pf::CloudStreamSubscriberPlugin> plugin)
        : _base(std::move(base)), _plugin(std::move(plugin)) {}

    bool shouldLogAtLevel(int) override { return false; }
    std::optional<std::string> fullNameFromFirstNameLastName(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::string streamFolder() override { return {}; }
    std::optional<std::string> UDID() override { return std::nullopt; }
    std::optional<std::string> hardwareString() override { return std::nullopt; }
    std::optional<std::string> OSString() override { return std::nullopt; }
    std::optional<std::string> appBundleInfoString() override { return std::nullopt; }
    bool policyMayUpload() override { return false; }
    bool policyMayDownload() override { return false; }
    bool policyMaySendDelete() override { return false; }
    bool shouldEnableNewFeatures() override { return false; }
    std::optional<std::string> pushTokenForPersonID(const std::string&) override { return std::nullopt; }
    std::optional<std::string> contentURLForPersonID(const std::string&) override { return std::nullopt; }
    std::optional<std::string> baseURLForPersonID(const std::string& personID) override {
        if (personID == "first") return _base;
        mark(&ExitSteps::platformAskedAfterwards);
        return std::nullopt;
    }
    std::optional<std::string> authTokenForPersonID(const std::string&) override { return std::nullopt; }
    pf::IRef<pf::CloudStreamSubscriberPlugin> subscriberPluginForPersonID(const std::string& personID) override {
        return personID == "first" ? _plugin : nullptr;
    }
    pf::IRef<pf::CloudStreamDeleterPlugin> deleterPluginForPersonID(const std::string&) override { return nullptr; }
    pf::Ref<pf::CloudStreamDaemon> theDaemon() override { return nullptr; }

private:
    const std::string _base;
    const pf::IRef<pf::CloudStreamSubscriberPlugin> _plugin;
};

// The box may end while a poll's answer is still being handled on the daemon's worker; the work
// queued behind it then runs beside the exit code and asks the platform again.
TEST(CloudStreamDaemonDeathTest, WorkStillQueuedWhenTheProcessEndsFindsThePlatformWhole) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Registered before the platform is handed over, the handler runs after the exit
            // code has torn down whatever was made later.
            std::atexit([] {
                mark(&ExitSteps::exitCodeRan);
                if (!waitFor(&ExitSteps::platformAskedAfterwards)) _exit(3);
            });
            auto* server = new vtest::LoopbackHTTPServer([](const vtest::HTTPRequestRecord&) {
                vtest::HTTPReply reply;
                reply.status = 500;
                return reply;
            });
            pf::CloudStreamDaemon::initializeWithPlatform(
                pf::make<StandInPlatform>(server->url(""), pf::IRef<pf::CloudStreamSubscriberPlugin>(pf::make<HeldPlugin>())));
            pf::CloudStreamDaemon* daemon =
                pf::make<pf::CloudStreamDaemon>(pf::IWeak<pf::CloudStreamDaemonDelegate>()).leakRef();
            daemon->pollForSubscriptionUpdatesForPersonID("first");
            if (!waitFor(&ExitSteps::answerHeld)) _exit(2);
            daemon->pollForSubscriptionUpdatesForPersonID("later");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
