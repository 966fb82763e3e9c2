/*
 * Lets sharing tests replace what surrounds the server and look at what reached it. The doubles
 * for dialogs, device, LNS manager and screen saver install themselves as the shared instance on
 * construction and set it to null on destruction, so a test keeps one of a kind alive around the
 * code it drives. Their public fields hold the answers, read at the time of each call. The
 * notification and log recorders collect entries under a mutex and hand out copies. A test that
 * needs untouched process-wide state starts with inFreshProcess and returns when that answers
 * false.
 */
#pragma once

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "sharing/library/KRXInternetRadioResultsInterface.h"
#include "sharing/library/KRXLNSManagerInterface.h"
#include "sharing/library/VQScreenSaverPhotosInterface.h"
#include "sharing/library/VQLumoraNotifications.h"
#include "sharing/server/KRXServerDAAPRequestHandler.h"
#include "sharing/server/KRXServerDACPRequestHandler.h"
#include "radio/service/PFDeviceInterface.h"
#include "ui/controls/GXOptionAlertControlInterface.h"
#include "ui/controls/GXScrollingTextControlInterface.h"
#include "ui/textentry/GXTextEntryDialogInterface.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace shtest {

// Cases that make the shell's media core handle run again in a fresh process of their own: the
// handle makes one media core per process and never a second. In the parent the call runs the
// current test alone in a child and answers false once the child passed; in the child it answers
// true and the test goes on.
inline bool inFreshProcess() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    const char* mark = std::getenv("VQ_FRESH_PROCESS_TEST");
    // The mark has to equal this test's full name, such as "Suite.Case"; a mark left for another
    // test does not count as being in the child.
    if (mark && name == mark) return true;
    pid_t child = fork();
    if (child == 0) {
        setenv("VQ_FRESH_PROCESS_TEST", name.c_str(), 1);
        std::string filter = "--gtest_filter=" + name;
        // Replacing the process image drops the state copied by fork, singletons included, which a
        // plain fork would keep. /proc/self/exe is the running test binary on Linux, and
        // "sharing_tests" is only its argv[0].
        execl("/proc/self/exe", "sharing_tests", filter.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips the exit handlers and stream buffers inherited
        // from the parent, and status 127 makes the parent's check below fail.
        _exit(127);
    }
    EXPECT_GT(child, 0);
    int status = 0;
    // Blocks until the child is gone; the parent's main loop does not run meanwhile.
    EXPECT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal counts as failed too, since WIFEXITED is then false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the case failed in its own process";
    // The answer is false after a failed child as well; the failure is already recorded by the
    // expectations above, and the caller only has to return.
    return false;
}

// The notifications of the given names, in order, with what they carried.
class NotificationLog {
public:
    struct Entry {
        std::string name;
        // Held by reference, so that a test can still inspect the object after the notification
        // has been delivered.
        pf::Ref<pf::Object> object;
        pf::Value userInfo;
        // Tells the thread the observer block ran on, taken inside the block itself.
        bool onMainThread;
        pf::Value objectValue() const {
            // A null object and one of another class both fail the cast and give an empty value.
            auto* holder = dynamic_cast<VQLumoraNotificationObject*>(object.get());
            return holder ? holder->value() : pf::Value();
        }
    };
    explicit NotificationLog(std::vector<std::string> names) {
        // One observer per name, all appending to the same list, so entries of different names
        // stand in the order their blocks took the lock.
        for (const auto& name : names)
            _tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* n) {
                    // No queue is given at registration, so the block may run off the main thread
                    // while a test reads the list.
                    std::lock_guard lock(_mutex);
                    _entries.push_back({n->name(), pf::Ref<pf::Object>(n->object()), n->userInfo(),
                                        KRXIsMainThread()});
                }));
    }
    ~NotificationLog() {
        // The blocks capture this object, so they have to be unregistered before its list and
        // mutex go away.
        for (const auto& token : _tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }
    std::vector<Entry> entries() {
        std::lock_guard lock(_mutex);
        // A copy, which the test can walk while further notifications arrive.
        return _entries;
    }
    std::vector<std::string> names() {
        std::vector<std::string> names;
        // Goes through entries(), which takes the lock; holding it here as well would lock a
        // non-recursive mutex twice.
        for (const auto& e : entries()) names.push_back(e.name);
        return names;
    }

private:
    std::mutex _mutex;
    std::vector<Entry> _entries;
    std::vector<pf::Ref<pf::Object>> _tokens;
};

// Every log line while it lives, with the level raised to `level`.
class LogCapture {
public:
    // The old level is read in the initializer, before the body changes it, so the destructor can
    // put it back.
    explicit LogCapture(int level = 5) : _previousLevel(KRXLogLevel()) {
        KRXLogSetLevel(level);
        KRXLogEnableComponent("SERVER");
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard lock(_mutex);
            _lines.push_back(line);
        });
    }
    ~LogCapture() {
        // The sink captures this object and is therefore removed first. It is set to null, not to
        // an earlier sink, so captures are not to be nested.
        KRXLogSetTestSink(nullptr);
        KRXLogSetLevel(_previousLevel);
    }
    std::vector<KRXLogLine> lines() {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    bool contains(const std::string& text) {
        // Searches a snapshot of the lines by case-sensitive substring, in the message text only.
        for (const auto& line : lines())
            if (line.message.find(text) != std::string::npos) return true;
        return false;
    }

private:
    int _previousLevel;
    std::mutex _mutex;
    std::vector<KRXLogLine> _lines;
};

// The dialogs the callback posts: each records its call and answers `choice`.
struct DialogCall {
    std::string which;  // "alert", "scrolling" or "text"
    // Only the fields of the posted kind are filled: an alert leaves `text` and `settings` at
    // their defaults, a scrolling dialog leaves `primary` and `secondary` empty, and a text entry
    // fills nothing but `which` and `settings`.
    std::optional<std::string> title, primary, secondary, first, second, third;
    std::string text;
    int32_t defaultFocus = 0;
    bool allowAutodismiss = false;
    std::string identifier;
    GXTextEntryDialogSettings settings;
};

// One object plays all three dialog roles, so `calls` keeps the order of dialogs across the kinds.
class DialogDoubles final : public GXOptionAlertControlInterface,
                            public GXScrollingTextControlInterface,
                            public GXTextEntryDialogInterface {
public:
    DialogDoubles() {
        GXOptionAlertControlInterface::setShared(this);
        GXScrollingTextControlInterface::setShared(this);
        GXTextEntryDialogInterface::setShared(this);
    }
    ~DialogDoubles() override {
        GXOptionAlertControlInterface::setShared(nullptr);
        GXScrollingTextControlInterface::setShared(nullptr);
        GXTextEntryDialogInterface::setShared(nullptr);
    }
    int32_t postAlertWithTitlePrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifier(
        const std::optional<std::string>& title, const std::optional<std::string>& primaryText,
        const std::optional<std::string>& secondaryText, const std::optional<std::string>& firstButton,
        const std::optional<std::string>& secondButton, const std::optional<std::string>& thirdButton,
        int32_t defaultFocus, const std::string& identifier) override {
        DialogCall call;
        call.which = "alert";
        call.title = title, call.primary = primaryText, call.secondary = secondaryText;
        call.first = firstButton, call.second = secondButton, call.third = thirdButton;
        call.defaultFocus = defaultFocus, call.identifier = identifier;
        calls.push_back(call);
        return choice;
    }
    int32_t postControlAsDialogWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocusAllowAutodismissModalIdentifier(
        const std::optional<std::string>& title, const std::string& text, const std::optional<std::string>& firstButton,
        const std::optional<std::string>& secondButton, const std::optional<std::string>& thirdButton,
        int32_t defaultFocus, bool allowAutodismiss, const std::string& modalIdentifier) override {
        DialogCall call;
        call.which = "scrolling";
        call.title = title, call.text = text;
        call.first = firstButton, call.second = secondButton, call.third = thirdButton;
        call.defaultFocus = defaultFocus, call.allowAutodismiss = allowAutodismiss, call.identifier = modalIdentifier;
        calls.push_back(call);
        return choice;
    }
    std::string runModal(const GXTextEntryDialogSettings& settings) override {
        DialogCall call;
        call.which = "text";
        call.settings = settings;
        calls.push_back(call);
        return typed;
    }

    // Returned at once to whoever posts an alert or a scrolling dialog, with no waiting for a
    // user; `typed` does the same for text entry. Set them before the code under test posts.
    int32_t choice = -1;
    std::string typed;
    std::vector<DialogCall> calls;
};

// The internet-radio client's side of the callback: records what it was handed and frees it.
class InternetRadioClientDouble final : public KRXDataClient, public KRXInternetRadioResultsInterface {
public:
    InternetRadioClientDouble() : KRXDataClient("Internet Radio", 8) {}
    struct Delivery {
        std::string what;
        // Tells a null list from an empty one, as both give a count of 0.
        bool hadList;
        uint32_t count;
        OSStatus status;
    };
    void categoriesLoadedWithStatus(LMTunerCategoryList* categories, OSStatus status) override;
    void stationsLoadedWithStatus(LMTunerStationList* stations, OSStatus status) override;
    std::vector<Delivery> deliveries;

private:
    // Being private, the destructor keeps tests from placing the double on the stack or deleting
    // it directly.
    ~InternetRadioClientDouble() override = default;
};

// Answers as the shared LNS manager while it lives. There is no group ID until a test sets one,
// every connection attempt reports success, and the clean-up call does nothing.
class LNSManagerDouble final : public KRXLNSManagerInterface {
public:
    LNSManagerDouble() { setShared(this); }
    ~LNSManagerDouble() override { setShared(nullptr); }
    std::optional<std::string> lnsGroupID() override { return groupID; }
    void cleanUpOrEnableLanshareState() override {}
    bool connectToServer(KRXDataServer*) override { return true; }
    std::optional<std::string> groupID;
};

// Answers as the shared device while it lives; a test that changes `name` midway changes the
// answers from then on.
class DeviceDouble final : public PFDeviceInterface {
public:
    explicit DeviceDouble(std::string name) : name(std::move(name)) { setShared(this); }
    ~DeviceDouble() override { setShared(nullptr); }
    std::string hwDeviceName() override { return name; }
    std::string name;
};

// Installed as the shared DAAP and DACP handlers while it lives; records the requests' kinds.
class RecordingDAAPHandler final : public KRXServerDAAPRequestHandler {
public:
    void handleDAAPRequest(KRXServerRequest* request) override;
    std::vector<int32_t> kinds;

private:
    ~RecordingDAAPHandler() override = default;
};

// Keeps its own list, so a test that uses both recorders can tell which handler a request reached.
class RecordingDACPHandler final : public KRXServerDACPRequestHandler {
public:
    void handleDACPRequest(KRXServerRequest* request) override;
    std::vector<int32_t> kinds;

private:
    ~RecordingDACPHandler() override = default;
};

// The screen saver's answers while it lives: the metadata and the prefetch flag it is given, and
// for an archive equal to `archive` the server and collection it is given.
class ScreenSaverPhotosDouble final : public VQScreenSaverPhotosInterface {
public:
    ScreenSaverPhotosDouble() { setShared(this); }
    ~ScreenSaverPhotosDouble() override { setShared(nullptr); }
    pf::Value screenSaverMetadata() override { return metadata; }
    bool screenSaverRequiresPrefetch() override { return requiresPrefetch; }
    pf::Ref<KRXDataServer> screenSaverServerFromArchive(const pf::Value& given) override {
        // Both archive lookups compare with the same `archive`, so set it together with the server
        // and the collection ID. A mismatch gives null here and an empty value below.
        return given == archive ? archivedServer : nullptr;
    }
    pf::Value screenSaverCollectionIDFromArchive(const pf::Value& given) override {
        return given == archive ? archivedCollectionID : pf::Value();
    }
    pf::Value metadata;
    bool requiresPrefetch = false;
    pf::Value archive;
    pf::Ref<KRXDataServer> archivedServer;
    pf::Value archivedCollectionID;
};

}  // namespace shtest
