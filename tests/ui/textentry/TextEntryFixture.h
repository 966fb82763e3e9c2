/*
 * Supplies the fixture and helpers for tests of the text entry control. SetUp starts the harness,
 * fills its bundle, prepares the settings and then puts a recording application in front of the
 * harness's own; a test next calls show(), sends events and reads the results through text(),
 * soundsDuring() or the recorded sets. RemoteMessages collects the companion app notifications for
 * as long as it lives. The typing history is shared by the program, so historyClient() gives each
 * test a client name of its own.
 */
#pragma once

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/textentry/GXRemotePromptNotifications.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace textentrytest {

inline constexpr const char* kEnglishKey = "WQUSettingKeyboardLanguageEnglish";
inline constexpr const char* kJapaneseKey = "WQUSettingKeyboardLanguageJapanese";

// The harness's application, keeping who asked for Play/Pause and whether spaces are characters.
class EditorApplication final : public GXApplicationInterface {
public:
    // Takes the place of the shared application and remembers the one before, which the destructor
    // puts back. Instances must therefore end in the reverse order of their creation. Copying is
    // off, since a copy's destructor would restore the old application too early.
    EditorApplication() : _previous(shared()) { setShared(this); }
    ~EditorApplication() override { setShared(_previous); }
    EditorApplication(const EditorApplication&) = delete;
    EditorApplication& operator=(const EditorApplication&) = delete;

    // Events and display changes are passed on, so the harness keeps working as before; Play/Pause
    // clients and the space setting stay in this object for the tests to read.
    void postEvent(pf::Ref<GXEvent> event) override {
        if (_previous) _previous->postEvent(std::move(event));
    }
    void adjustToDisplayChange() override {
        if (_previous) _previous->adjustToDisplayChange();
    }
    GXEvent* currentEvent() const override { return _previous ? _previous->currentEvent() : nullptr; }
    void registerIgnorePlayPauseForClient(bool ignore, const std::string& client) override {
        // Removing first lets one call serve both ways: with ignore false the client is simply
        // gone. Requests are not counted, so a client that registered twice is released by a
        // single unregister.
        unregisterIgnorePlayPauseForClient(client);
        if (ignore) playPauseTakenBy.insert(client);
    }
    void unregisterIgnorePlayPauseForClient(const std::string& client) override { playPauseTakenBy.erase(client); }
    bool wantsSpaceCharacters() const override { return spaces; }
    void setWantsSpaceCharacters(bool wants) override { spaces = wants; }

    std::set<std::string> playPauseTakenBy;
    bool spaces = false;

private:
    GXApplicationInterface* _previous;
};

// The messages the control sends to a companion app.
class RemoteMessages {
public:
    RemoteMessages() {
        // The block captures this object, so the observer must be taken off before the object
        // goes; the destructor does that with the token kept here.
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXRemotePromptUpdateNotification, nullptr, nullptr, [this](pf::Notification* n) { sent.push_back(n->userInfo()); });
    }
    ~RemoteMessages() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    std::vector<pf::Value> sent;

private:
    pf::Ref<pf::Object> _token;
};

// The editor on the headless harness with the shipped layouts, table, strings and pictures, and a
// settings facade whose languages are English and Japanese (English on).
class TextEntryTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // The size is chosen before the first ui() call, and the resources follow it because they
        // go into the harness's root. A derived fixture gets the 1080-line screen by overriding
        // lines().
        if (lines() == 1080) useSize(1920, 1080);
        ui();
        shipResources();
        facade.displayHeight = lines() == 1080 ? "1080" : "720";
        facade.keyboardLanguages = pf::Value::array({kEnglishKey, kJapaneseKey});
        facade.enabledKeyboardLanguages = {kEnglishKey};
        // Made after ui(), so that the application it finds and wraps is the harness's.
        application = std::make_unique<EditorApplication>();
    }
    void TearDown() override {
        // The harness's application has to be back in place before the harness itself is taken
        // down.
        application.reset();
        vtest::UIHarnessTest::TearDown();
    }
    virtual int lines() const { return 720; }

    std::filesystem::path bundle() const { return root().path() + "/Applications/Vimmera.app"; }

    void shipResources() {
        const auto overwrite = std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive;
        std::filesystem::copy(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI", bundle() / "NewUI", overwrite);
        // A recursive copy places the contents of the strings folder directly in the bundle, not
        // in a subfolder named strings.
        std::filesystem::copy(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings", bundle(), overwrite);
        for (const auto& entry : std::filesystem::directory_iterator(VIMMERA_SOURCE_RESOURCES)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("GXKeyboard", 0) == 0 || name == "GXTextEntryControlData.plist")
                std::filesystem::copy_file(entry.path(), bundle() / name, overwrite);
        }
        // The shared theme may still hold what it loaded for an earlier test, so the cache goes
        // once the new files are there.
        GXThemeInfo::sharedTheme()->purgeCache();
    }

    // The control on a screen of its own at its natural size, focused.
    GXTextEntryControl& show(pf::Ref<GXTextEntryControl> control, pf::Point origin = {40, 40}, bool settle = true) {
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        const double k = lines() / 720.0;
        view->setFrame({0, 0, 1280 * k, 720 * k});
        const pf::Size size = control->sizeThatFits({0, 0});
        control->setFrame({origin.x, origin.y, size.width, size.height});
        view->addSubview(control);
        view->setDefaultFocus(control.get());
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        // Passing false for settle runs only the work that is ready, for a test that wants to look
        // at the control before the screen has settled.
        if (settle)
            ui().settle();
        else
            ui().runUntilIdle();
        // This reference keeps the control alive for the returned C++ reference and for text(). A
        // second show() replaces it.
        shown = control;
        return *control;
    }

    // A screen for a modal dialog to come up over.
    void pushScreenUnderTheDialog() {
        ui().pushController(pf::Ref<GXControl>(GXController::controllerWithContentControl(GXControl::control())));
        ui().settle();
    }

    // The empty string also stands for no control shown or no text field, so an empty result alone
    // does not prove that a field was there.
    std::string text() const { return shown && shown->textField() ? shown->textField()->stringValue() : std::string(); }

    std::vector<int32_t> soundsDuring(const std::function<void()>& steps) {
        // Earlier records are cleared first, and the loop runs until idle afterwards, so sounds
        // that the steps only set in motion are counted too.
        ui().clearRecords();
        steps();
        ui().runUntilIdle();
        return ui().soundsPlayed();
    }

    // The event is stamped with the time of the call, so helpers should build it right when it is
    // sent. heldKey() and typedKey() differ only in the value: a key held down against a first
    // press.
    static pf::Ref<GXEvent> keyboardEvent(int32_t action, int32_t value, pf::Value dictionary = pf::Value::dictionary()) {
        return GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(action, value, GXCurrentTimeInSeconds(),
                                                                            kGXEventOriginatorKeyboard, std::move(dictionary));
    }
    static pf::Ref<GXEvent> heldKey(const std::string& characters) {
        return keyboardEvent(kGXKeyEvent, kGXEventValueKeyHeld, pf::Value::dictionary({{kGXKeyEventCharactersKey, characters}}));
    }
    static pf::Ref<GXEvent> typedKey(const std::string& characters) {
        return keyboardEvent(kGXKeyEvent, kGXEventValueButtonDown, pf::Value::dictionary({{kGXKeyEventCharactersKey, characters}}));
    }

    // History of a client of its own, empty at the start of the test.
    std::string historyClient() const {
        // The name joins suite and test, as in "Suite.Test", which keeps tests apart in the one
        // shared history. It can be called only while a test runs, because current_test_info() is
        // null otherwise.
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string client = std::string(info->test_suite_name()) + "." + info->name();
        GXTextEntryHistory::sharedInstance()->registerClient(client, {"search"}, std::vector<int>{20});
        // The history may hold items from an earlier run of the same test, so registering alone
        // would not give an empty start.
        GXTextEntryHistory::sharedInstance()->deleteAllHistoryItemsForClients({client});
        return client;
    }
    static std::vector<std::string> historyOf(const std::string& client) {
        auto answer = GXTextEntryHistory::sharedInstance()->historyForClients({client}, {"search"});
        // No answer and an empty history both come back as an empty list.
        return answer ? *answer : std::vector<std::string>();
    }

    FakeSettingsFacade facade;
    std::unique_ptr<EditorApplication> application;
    pf::Ref<GXTextEntryControl> shown;
};

}  // namespace textentrytest
