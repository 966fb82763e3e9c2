#include "platform/assets/ASAsset.h"
#include "platform/assets/ASCatalogue.h"
#include "platform/assets/ASConstants.h"
#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXDevice.h"
#include "platform/softwareupdate/QXUConstants.h"
#include "platform/softwareupdate/QXUUpdate.h"
#include "platform/softwareupdate/QXUUpdateBrainAssetLoader.h"
#include "tests/support/TestRoot.h"
#include "tests/support/assets/UpdateServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <thread>

namespace {

using pf::Value;

const std::string kDigest(64, 'a');

// An installed update asset as a finished download leaves it, made without the network.
pf::Ref<ASAsset> installedAsset(const std::vector<std::pair<std::string, std::string>>& files, Value extra = Value()) {
    Value attributes = Value::dictionary({{"OSVersion", "7.1"}, {"Build", "12B20"},
                                          {ASAttributePayloadSHA256, kDigest}, {ASAttributeInstallationSize, 1024}});
    for (auto& [key, value] : extra.dictionaryValue()) attributes.setObjectForKey(value, key);
    std::string folder = pf::childPath(ASAsset::assetsFolderForType(kASAssetTypeSoftwareUpdate), kDigest);
    for (auto& [path, contents] : files) {
        std::string file = folder + "/AssetData/" + path;
        EXPECT_TRUE(pf::createDirectory(file.substr(0, file.rfind('/')), true));
        EXPECT_TRUE(pf::writeFileAtomically(file, contents));
    }
    EXPECT_TRUE(pf::writePropertyListToFile(attributes, folder + "/Info.plist", pf::PropertyListFormat::XML));
    auto asset = pf::make<ASAsset>(kASAssetTypeSoftwareUpdate, attributes);
    EXPECT_EQ(asset->state(), kASAssetStateInstalled);
    return asset;
}

const Value kDoNotPatch = Value::dictionary(
    {{kQXUOptionsKeyDoNotPatch, Value::array({"/private/etc/hosts", "/.fseventsd/"})}});

class QXUUpdateTest : public testing::Test {
protected:
    void SetUp() override {
        KRXDevice::reloadForTesting();
        ASSERT_TRUE(pf::createDirectory(_root.pathFor("etc/vimmera"), true));
        ASSERT_TRUE(pf::writePropertyListToFile(Value::dictionary({{"SystemVersion", "7.0"}, {"SystemBuildVersion", "12A100"}}),
                                                _root.pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
    }
    void TearDown() override {
        QXUSetTestBehaviour(QXUStep::Prepare, QXUTestBehaviour::Run);
        QXUSetTestBehaviour(QXUStep::Apply, QXUTestBehaviour::Run);
        pf::Clock::setCurrent(nullptr);
        KRXDevice::reloadForTesting();
    }
    vtest::TestRoot _root;
};

TEST_F(QXUUpdateTest, PrepareCopiesAllButTheDoNotPatchPathsAndApplyInstallsThemForTheNextStart) {
    auto asset = installedAsset({{"System/version.txt", "7.1"}, {"private/etc/hosts", "new hosts"},
                                 {".fseventsd/fseventsd-uuid", "u"}, {"Applications/Vimmera.app/run", "x"}});
    std::vector<double> percents;
    auto callback = [&](const Value& status, void*) {
        percents.push_back(status[kQXUStatusKeyPercentComplete].doubleValue());
        return kQXUCallbackContinue;
    };
    pf::Ref<QXUUpdateHandle> handle;
    pf::Ref<pf::Error> error;
    ASSERT_TRUE(QXUPrepareUpdateWithAsset(asset, kDoNotPatch, &handle, &error, callback, nullptr));
    EXPECT_EQ(percents, (std::vector<double>{0, 25, 50, 75, 100}));  // once per file, then done
    EXPECT_TRUE(pf::fileExists(QXUStagingPath() + "/System/version.txt"));
    EXPECT_FALSE(pf::fileExists(QXUStagingPath() + "/private/etc/hosts"));
    EXPECT_FALSE(pf::fileExists(QXUStagingPath() + "/.fseventsd"));
    EXPECT_FALSE(pf::fileExists(QXUSystemPath()));

    ASSERT_TRUE(QXUApplyUpdate(handle, Value(), &error, callback, nullptr));
    QXUCloseUpdateHandle(handle);
    EXPECT_EQ(pf::readTextFile(QXUSystemPath() + "/System/version.txt").value_or(""), "7.1");
    EXPECT_TRUE(pf::fileExists(QXUSystemPath() + "/Applications/Vimmera.app/run"));
    EXPECT_FALSE(pf::fileExists(QXUSystemPath() + "/private/etc/hosts"));
    EXPECT_FALSE(pf::fileExists(QXUStagingPath()));
    // What runs now stays as it was; the next process reads the new system.
    EXPECT_EQ(KRXDevice::systemVersion(), "7.0");
    KRXDevice::reloadForTesting();
    EXPECT_EQ(KRXDevice::systemVersion(), "7.1");
    EXPECT_EQ(KRXDevice::systemBuildVersion(), "12B20");
    EXPECT_FALSE(QXUApplyUpdate(handle, Value(), &error, callback, nullptr));  // closed
}

TEST_F(QXUUpdateTest, CancelAnswersAndHookedStepsEndAsAsked) {
    struct Case {
        const char* name;
        QXUStep step;
        QXUTestBehaviour behaviour;
        int cancelAtCall;  // the call that answers cancel (1-based), 0 never
        bool succeeds;
        int64_t code;
    };
    Case cases[] = {
        {"cancel while preparing", QXUStep::Prepare, QXUTestBehaviour::Run, 2, false, kQXUErrorCancelled},
        {"cancel as apply starts", QXUStep::Apply, QXUTestBehaviour::Run, 1, false, kQXUErrorCancelled},
        {"prepare fails", QXUStep::Prepare, QXUTestBehaviour::Fail, 0, false, kQXUErrorInjected},
        {"apply fails", QXUStep::Apply, QXUTestBehaviour::Fail, 0, false, kQXUErrorInjected},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (pf::fileExists(QXUStagingPath())) (void)pf::removeItem(QXUStagingPath());
        auto asset = installedAsset({{"System/a", "1"}, {"System/b", "2"}});
        QXUSetTestBehaviour(c.step, c.behaviour);
        int calls = 0;
        bool onApply = false;
        auto callback = [&](const Value&, void*) {
            if ((c.step == QXUStep::Apply) != onApply) return kQXUCallbackContinue;
            return ++calls == c.cancelAtCall ? kQXUCallbackCancel : kQXUCallbackContinue;
        };
        pf::Ref<QXUUpdateHandle> handle;
        pf::Ref<pf::Error> error;
        bool ok = QXUPrepareUpdateWithAsset(asset, Value(), &handle, &error, callback, nullptr);
        if (ok) {
            onApply = true;
            ok = QXUApplyUpdate(handle, Value(), &error, callback, nullptr);
        }
        EXPECT_EQ(ok, c.succeeds);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), QXUErrorDomain);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_FALSE(pf::fileExists(QXUSystemPath()));
        if (c.step == QXUStep::Prepare) {
            EXPECT_FALSE(pf::fileExists(QXUStagingPath()));
        }
        QXUSetTestBehaviour(c.step, QXUTestBehaviour::Run);
    }
}

// A held step calls back once per clock second; the clock is moved from this thread while the
// step blocks on its own.
TEST_F(QXUUpdateTest, HeldStepCallsBackEachClockSecondUntilCancelledOrReleased) {
    for (QXUTestBehaviour behaviour : {QXUTestBehaviour::HoldUntilCancelled, QXUTestBehaviour::HoldRegardless}) {
        SCOPED_TRACE(behaviour == QXUTestBehaviour::HoldUntilCancelled ? "until cancelled" : "regardless");
        auto clock = pf::ManualClock::install();
        auto asset = installedAsset({{"System/a", "1"}});
        QXUSetTestBehaviour(QXUStep::Prepare, behaviour);
        std::mutex mutex;
        std::condition_variable changed;
        int calls = 0;
        std::atomic<bool> cancelling{false};
        auto callback = [&](const Value&, void*) {
            std::lock_guard lock(mutex);
            ++calls;
            changed.notify_all();
            return cancelling ? kQXUCallbackCancel : kQXUCallbackContinue;
        };
        pf::Ref<pf::Error> error;
        bool ok = true;
        std::thread step([&] {
            pf::Ref<QXUUpdateHandle> handle;
            ok = QXUPrepareUpdateWithAsset(asset, Value(), &handle, &error, callback, nullptr);
        });
        auto waitForCalls = [&](int n) {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, std::chrono::seconds(10), [&] { return calls >= n; });
        };
        ASSERT_TRUE(waitForCalls(1));
        clock->advance(0.5);
        clock->advance(0.6);
        ASSERT_TRUE(waitForCalls(2));
        cancelling = true;
        clock->advance(1);
        ASSERT_TRUE(waitForCalls(3));
        if (behaviour == QXUTestBehaviour::HoldRegardless) {
            clock->advance(1);
            ASSERT_TRUE(waitForCalls(4));  // still held, whatever the answer
            cancelling = false;
            QXUReleaseHeldStepsForTesting();
        }
        step.join();
        EXPECT_EQ(ok, behaviour == QXUTestBehaviour::HoldRegardless);
        if (behaviour == QXUTestBehaviour::HoldUntilCancelled) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), kQXUErrorCancelled);
        }
        QXUSetTestBehaviour(QXUStep::Prepare, QXUTestBehaviour::Run);
        pf::Clock::setCurrent(nullptr);
    }
}

TEST_F(QXUUpdateTest, InstallationSizeComesFromTheEntry) {
    uint64_t size = 0;
    pf::Ref<pf::Error> error;
    EXPECT_TRUE(QXUAssetCalculateInstallationSize(Value::dictionary({{ASAttributeInstallationSize, 1610612736}}), &size, &error));
    EXPECT_EQ(size, 1610612736u);
    for (Value bad : {Value(), Value("12"), Value(-1)}) {
        error = nullptr;
        EXPECT_FALSE(QXUAssetCalculateInstallationSize(Value::dictionary({{ASAttributeInstallationSize, bad}}), &size, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), kQXUErrorNoInstallationSize);
    }
}

TEST_F(QXUUpdateTest, BrainCountsOnlyWhenItsSizeAndDigestMatchTheEntry) {
    vtest::UpdateServer server;
    as::setExtraTrustAnchorFileForTesting(server.caFile());
    auto manifest = pf::dataWithPropertyList(Value::dictionary({{"Steps", Value::array({"prepare", "apply"})}}),
                                             pf::PropertyListFormat::XML);
    std::string brain(manifest->begin(), manifest->end());
    server.publish("brain.plist", brain);
    server.publish("notaplist", "garbage");
    struct Case {
        const char* name;
        std::string path;
        std::string digestOf;
        int64_t size;
        std::string end;  // last report: operation, "!code" on an error
    };
    auto failed = [](const char* op, int64_t code) { return std::string(op) + "!" + std::to_string(code); };
    Case cases[] = {
        {"good", "brain.plist", brain, int64_t(brain.size()), ASOperationCompleted},
        {"digest mismatch", "brain.plist", "other", int64_t(brain.size()), failed(ASOperationVerifyingAsset, kQXUErrorBrainRefused)},
        {"larger than announced", "brain.plist", brain, int64_t(brain.size()) - 1, failed(ASOperationDownloadingAsset, kQXUErrorBrainRefused)},
        {"not a manifest", "notaplist", "garbage", 7, failed(ASOperationUnarchivingAsset, kQXUErrorBrainRefused)},
        {"missing", "absent.plist", brain, int64_t(brain.size()), failed(ASOperationDownloadingAsset, kQXUErrorBrainRefused)},
        {"no size", "brain.plist", brain, 0, failed(ASOperationDownloadingAsset, kQXUErrorNoBrain)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)pf::removeItem(QXUUpdateBrainAssetLoader::manifestPath());
        auto asset = pf::make<ASAsset>(kASAssetTypeSoftwareUpdate,
                                       Value::dictionary({{ASAttributeBrainURL, server.url(c.path)},
                                                          {ASAttributeBrainSHA256, vtest::UpdateServer::sha256Hex(c.digestOf)},
                                                          {ASAttributeBrainSize, c.size}}));
        auto loader = pf::make<QXUUpdateBrainAssetLoader>(asset);
        std::mutex mutex;
        std::condition_variable changed;
        std::string last;
        bool ended = false;
        loader->loadUpdateBrainWithOptions(Value(), [&](const Value& state, const pf::Ref<pf::Error>& error) {
            std::lock_guard lock(mutex);
            std::string op = state[ASStateOperation].stringValue();
            last = error ? op + "!" + std::to_string(error->code()) : op;
            ended = error || op == ASOperationCompleted;
            changed.notify_all();
        });
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return ended; }));
        EXPECT_EQ(last, c.end);
        EXPECT_EQ(pf::fileExists(QXUUpdateBrainAssetLoader::manifestPath()), c.end == ASOperationCompleted);
    }
    as::setExtraTrustAnchorFileForTesting("");
}

}  // namespace
