// A software update from the Settings screen to the restart, through the real director and
// engine against an update server on 127.0.0.1.

#include "apps/settings/SettingsSWUController.h"

#include "platform/assets/ASAsset.h"
#include "platform/assets/ASCatalogue.h"
#include "platform/assets/ASConstants.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXDiskSpaceUtility.h"
#include "platform/services/SystemApplicationService.h"
#include "platform/softwareupdate/QXUUpdate.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/softwareupdate/KRXSWULog.h"
#include "system/softwareupdate/KRXSWUpdateDirector.h"
#include "system/softwareupdate/KRXSWUpdateEngine.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/support/assets/UpdateServer.h"
#include "tests/system/softwareupdate/SWUModalAnswer.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace settingstest;
using pf::Value;

class SettingsSWURoadTest : public vtest::SWUModalAnswering<SettingsScreenTest> {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        ui().captureLog({"KRXSWU"}, 6);
        std::filesystem::create_directories(root().pathFor("etc/vimmera"));
        ASSERT_TRUE(pf::writePropertyListToFile(
            Value::dictionary({{"SystemVersion", "7.0"}, {"SystemBuildVersion", "12A100"}, {"ProductType", "Box4,1"},
                               {"SystemReleaseType", "Customer"}}),
            root().pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
        KRXDevice::reloadForTesting();
        KRXSWUUpdateLogResetForTesting();
        as::setSigningKeyForTesting(server.publicKeyPEM());
        as::setExtraTrustAnchorFileForTesting(server.caFile());
        ASSetAssetServerURLForAssetType(server.url("catalogue.xml"), kASAssetTypeSoftwareUpdate);
        KRXDiskSpaceUtility::setScriptedFreeSpaceForTesting(uint64_t(100) << 30);
        KRXDiskSpaceUtility::setScriptedCapacityForTesting(uint64_t(200) << 30);
        // The restart is asked for from a queue of its own.
        pf::SystemApplicationService::setShutDownHandler([this](bool reboot) {
            rebootAsked = reboot;
            ++restarts;
        });
        _applied = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            KRXSWUApplySucceeded, nullptr, nullptr, [this](pf::Notification*) { applied = true; });
    }
    void TearDown() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(_applied.get());
        GXDialog::autoDismissAllDialogs();
        KRXSWUpdateDirector::setSharedForTesting(nullptr);
        pf::SystemApplicationService::setShutDownHandler(nullptr);
        KRXDiskSpaceUtility::setScriptedFreeSpaceForTesting(std::nullopt);
        KRXDiskSpaceUtility::setScriptedCapacityForTesting(std::nullopt);
        as::setSigningKeyForTesting(std::nullopt);
        as::setExtraTrustAnchorFileForTesting("");
        KRXSWUUpdateLogResetForTesting();
        KRXDevice::reloadForTesting();
        SettingsScreenTest::TearDown();
    }

    // Version 7.1 for this box, as the catalogue's one entry.
    void publishNewerVersion() {
        std::string archive = server.publishArchive(
            "7.1.tar", R"([{"name": "System", "type": "dir"}, {"name": "System/version.txt", "data": "7.1"}])");
        auto steps = pf::dataWithPropertyList(Value::dictionary({{"Steps", Value::array({"prepare", "apply"})}}),
                                              pf::PropertyListFormat::XML);
        std::string brain(steps->begin(), steps->end());
        server.publish("7.1.brain", brain);
        server.publishCatalogue(
            "catalogue.xml",
            Value::array({Value::dictionary({{"OSVersion", "7.1"},
                                             {"Build", "12B20"},
                                             {"ReleaseType", "Customer"},
                                             {"SupportedDevices", Value::array({"Box4,1"})},
                                             {ASAttributePayloadURL, "7.1.tar"},
                                             {ASAttributePayloadSHA256, vtest::UpdateServer::sha256Hex(archive)},
                                             {ASAttributeDownloadSize, int64_t(archive.size())},
                                             {ASAttributeUnarchivedSize, int64_t(65536)},
                                             {ASAttributeInstallationSize, int64_t(4096)},
                                             {ASAttributeBrainURL, server.url("7.1.brain")},
                                             {ASAttributeBrainSHA256, vtest::UpdateServer::sha256Hex(brain)},
                                             {ASAttributeBrainSize, int64_t(brain.size())}})}));
    }

    // Turns the main run loop until `done`, for at most 30 s: the server and the engine's
    // threads answer on it.
    bool runUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (pf::RunLoop::main()->runOnce(0) != pf::RunLoop::RunResult::HandledSource)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The shared director with its engine, once the engine has cleared what earlier attempts left
    // (a check asked for before is ignored).
    pf::Ref<KRXSWUpdateDirector> startDirector() {
        auto director = KRXSWUpdateDirector::sharedInstance();
        EXPECT_TRUE(runUntil([&] { return logged("Prior asset purge complete."); }));
        // The engine's state machine takes its queued events on ticks of the clock.
        ui().advance(0.1);
        return director;
    }
    // Runs `cause` and answers the "SWUConfirm" dialog it brings with the option `index` places
    // below the first.
    void answerConfirm(const std::function<void()>& cause, int index) {
        bool answered = false;
        answering(cause, [this, index, &answered] {
            EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("SWUConfirm")) << "another dialog";
            for (int i = 0; i < index; ++i) ui().press(kGXRemoteDownButton);
            ui().press(kGXRemoteSelectButton);
            answered = true;
        }, [&] { EXPECT_TRUE(runUntil([&] { return answered; })) << "no dialog"; });
    }
    // Runs `steps`, which lead to the update's apply, until the restart is asked for. Once applied,
    // the engine asks for it 2 s later and holds the main thread meanwhile: the clock moves from
    // another thread.
    void applyUntilRestart(const std::function<void()>& steps) {
        auto clock = std::dynamic_pointer_cast<pf::ManualClock>(pf::Clock::current());
        ASSERT_TRUE(clock);
        std::atomic<bool> stop{false};
        std::thread timeKeeper([&] {
            while (!stop && !applied) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (stop) return;
            clock->advance(2);
            for (int i = 0; i < 400 && !stop && restarts == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            clock->advance(30);
        });
        steps();
        bool restarted = runUntil([&] { return restarts > 0; });
        stop = true;
        timeKeeper.join();
        ASSERT_TRUE(restarted) << "no restart request";
        EXPECT_EQ(restarts, 1);
        EXPECT_TRUE(rebootAsked);
        KRXDevice::reloadForTesting();
        EXPECT_EQ(KRXDevice::systemVersion(), "7.1");
    }

    vtest::UpdateServer server;
    std::atomic<int> restarts{0};
    std::atomic<bool> rebootAsked{false};
    std::atomic<bool> applied{false};

private:
    pf::Ref<pf::Object> _applied;
};

// Under the Settings screen the finished download is applied without asking.
TEST_F(SettingsSWURoadTest, FromTheSettingsScreenAConfirmedUpdateDownloadsAppliesAndRestarts) {
    publishNewerVersion();
    startDirector();
    open(SettingsSWUController::init());
    applyUntilRestart([&] { answerConfirm([&] { ui().press(kGXRemoteSelectButton); }, 0); });
    EXPECT_FALSE(logged("Prompted for apply")) << "no install dialog";
}

// Elsewhere the finished download asks to install: "Install Now" applies it.
TEST_F(SettingsSWURoadTest, ElsewhereTheInstallDialogsYesApplies) {
    publishNewerVersion();
    auto director = startDirector();
    applyUntilRestart([&] {
        answerConfirm([&] { director->startManualUpdateCheck(false); }, 0);
        answerConfirm([] {}, 1);
    });
    EXPECT_TRUE(logged("Prompted for apply, OK to apply:1 enable auto:0."));
    EXPECT_FALSE(KRXSettingsFacade::sharedInstance()->automaticallyApplySoftwareUpdates()) << "\"Install Now\" alone";
}

}  // namespace
