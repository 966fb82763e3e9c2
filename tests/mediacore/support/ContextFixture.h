#pragma once

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/radiotuner/LMTunerLists.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "mediacore/runtime/LMCoopThreads.h"
#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "tests/mediacore/support/MediaCoreDoubles.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace mctest {

// What the shell's callback saw: each notification's words, its owned values taken, kind 9's
// strings read, and the thread it came on.
struct SeenNotification {
    LMAppNotification notification;
    std::vector<pf::Value> values;
    pthread_t thread;
    uintptr_t kind() const { return notification.words[1]; }
    uintptr_t word(int w) const { return notification.words[w]; }
};

class NotificationRecorder {
public:
    static NotificationRecorder& shared() {
        static auto* recorder = new NotificationRecorder();
        return *recorder;
    }
    static void callback(LMAppNotification* notification) { shared().record(notification); }

    std::vector<SeenNotification> seen() {
        std::lock_guard lock(_mutex);
        return _seen;
    }
    std::vector<uintptr_t> kinds() {
        std::lock_guard lock(_mutex);
        std::vector<uintptr_t> kinds;
        for (const auto& s : _seen) kinds.push_back(s.kind());
        return kinds;
    }
    void reset() {
        std::lock_guard lock(_mutex);
        _seen.clear();
        dialogAnswer = -1;
        releaseRequests = true;
        onNotification = nullptr;
        log = nullptr;
    }

    int32_t dialogAnswer = -1;  // written through kind 9's word 10 unless -1
    bool releaseRequests = true;
    std::function<void(LMAppNotification*)> onNotification;
    CallLog* log = nullptr;

private:
    void record(LMAppNotification* notification) {
        SeenNotification seen{*notification, {}, pthread_self()};
        auto take = [&](int w) { seen.values.push_back(LMAppNotificationTakeValue(notification->words[w])); };
        switch (notification->words[1]) {
        case kLMAppNotificationStoreCommandFinished: take(3); break;
        case kLMAppNotificationRemoteAnnounced: take(2), take(3), take(4); break;
        case kLMAppNotificationRemotePaired:
        case kLMAppNotificationRemotePairingFailed:
        case kLMAppNotificationRemoteGone: take(2); break;
        case kLMAppNotificationRemotePrompt: take(3); break;
        case kLMAppNotificationRadioCategories: {
            // The list is the receiver's: read into [id, name] pairs and freed.
            auto* list = reinterpret_cast<LMTunerCategoryList*>(notification->words[2]);
            pf::Value genres = pf::Value::array();
            for (LMTunerCategoryInfo* info = list->first; info; info = info->next)
                genres.append(pf::Value::array({info->genreID, info->name}));
            EXPECT_EQ(genres.count(), list->count);
            seen.values.push_back(genres);
            LMSourceInfoListFree(list);
            break;
        }
        case kLMAppNotificationRadioStations: {
            // Read into the genre and [name, comment, [[url, bit rate]...]] groups, and freed.
            auto* list = reinterpret_cast<LMTunerStationList*>(notification->words[2]);
            pf::Value groups = pf::Value::array();
            for (LMTunerStationInfo* group = list->first; group; group = group->next) {
                pf::Value stations = pf::Value::array();
                for (LMTunerStreamURL* url = group->firstStreamURL; url; url = url->next)
                    stations.append(pf::Value::array({url->url, url->bitRate}));
                EXPECT_EQ(stations.count(), group->streamURLCount);
                groups.append(pf::Value::array({group->name, group->stationDescription, stations}));
            }
            EXPECT_EQ(groups.count(), list->count);
            seen.values.push_back(list->genreID);
            seen.values.push_back(groups);
            LMTunerStationListFree(list);
            break;
        }
        case kLMAppNotificationStoreDialog:
            for (int w = 2; w <= 8; ++w) {
                auto* value = reinterpret_cast<const pf::Value*>(notification->words[w]);
                seen.values.push_back(value ? *value : pf::Value());
            }
            if (dialogAnswer != -1) *reinterpret_cast<int32_t*>(notification->words[10]) = dialogAnswer;
            break;
        default: break;
        }
        if (log) log->add("notified " + std::to_string(notification->words[1]));
        {
            std::lock_guard lock(_mutex);
            _seen.push_back(seen);
        }
        if (onNotification) onNotification(notification);
        if (notification->words[1] == kLMAppNotificationServerRequest && releaseRequests)
            LMServerRequestRelease(reinterpret_cast<KRXServerRequest*>(notification->words[2]));
    }
    std::mutex _mutex;
    std::vector<SeenNotification> _seen;
};

// A test with a fresh box root of its own.
class OwnRootTest : public testing::Test {
protected:
    vtest::TestRoot root;
};

// A media core context over the doubles of the neighbours not built yet, with a real media
// folder in the box root of `Base` (which has a `root`).
template <typename Base>
class ContextFixtureT : public Base {
protected:
    ContextFixtureT() {
        mediaFolder = this->root.pathFor("Media");
        EXPECT_TRUE(pf::createDirectory(mediaFolder, true));
        NotificationRecorder::shared().reset();
    }
    ~ContextFixtureT() override {
        if (context) LMContextCleanup(context);
        // The queue outlives the context: a call still queued (and the mark of its wake-up, which
        // went with the context's event queue) would otherwise run in a later test, on that
        // test's objects or this one's freed ones.
        LMDeferredCallDiscardAll();
        LMContextSetCleanupPause(nullptr);
        LMSetCoopThreadServices(nullptr);
        NotificationRecorder::shared().reset();
    }

    LMContextParams params() {
        LMContextParams p{};
        p.outContext = &context;
        p.preferenceApplicationID = "com.zelto.dorvane.Lumora";
        p.callback = NotificationRecorder::callback;
        p.mediaFolder = pf::URL::fileURLWithPath(mediaFolder);
        p.softwareVersion = "1.0";
        p.storeUserAgent = "Vimmera/1.0";
        p.deviceName = "Box";
        p.deviceNameNotification = "UserDeviceName";
        return p;
    }
    void create() {
        LMContextParams p = params();
        ASSERT_EQ(LMContextCreate(&p), 0);
        ASSERT_NE(context, nullptr);
    }
    void cleanup() {
        LMContextCleanup(context);
        context = nullptr;
    }
    // Main run-loop passes until `done`, bounded.
    static bool runUntil(const std::function<bool()>& done, int passes = 5000) {
        for (int i = 0; i < passes && !done(); ++i) pf::RunLoop::main()->runOnce(0.001);
        return done();
    }
    static NotificationRecorder& recorder() { return NotificationRecorder::shared(); }
    static LMAppNotification notification(uintptr_t kind, uintptr_t word2 = 0) {
        LMAppNotification n{};
        n.words[1] = kind;
        n.words[2] = word2;
        return n;
    }

    std::string mediaFolder;
    CallLog log;
    SharingServicesDouble sharing{log};
    TapdeckServicesDouble tapdeck{log};
    LibraryServicesDouble library{log};
    PlayerPluginServicesDouble players{log};
    RadioTunerDouble radio{log};
    AppContext* context = nullptr;
};

using ContextFixture = ContextFixtureT<OwnRootTest>;

}  // namespace mctest
