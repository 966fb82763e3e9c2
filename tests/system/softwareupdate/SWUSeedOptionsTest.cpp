#include "system/softwareupdate/KRXSWUpdateDirector.h"

#include "platform/assets/ASCatalogue.h"
#include "platform/assets/ASConstants.h"
#include "platform/base/Error.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/softwareupdate/KRXSWUScreenMakers.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListControl.h"
#include "ui/textentry/GXTextEntryDialog.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using pf::Value;

std::string serverURL(const char* type) {
    pf::Ref<pf::Error> error;
    return ASServerURLForAssetType(type, &error);
}

pf::Ref<KRXPreferences> prefs(const char* domain = kKRXDorvanePreferencesDomain) {
    return KRXPreferences::preferencesForDomain(domain);
}

// The options of an internal build, answered through the harness: each step answers one turn of a
// dialog's loop, in order.
class SWUSeedOptionsTest : public vtest::UIHarnessTest {
public:  // the table's steps drive the fixture
    void SetUp() override {
        ui().captureLog({"KRXSWU"}, 6);
        ui().pushController(pf::make<GXController>());
        ui().settle();
        KRXDevice::setInternalBuildOverrideForTesting(true);
        KRXSWUpdateDirector::setCatalogueHostsForTesting(std::vector<std::string>{"h.example", "b.example"});
        _director = KRXSWUpdateDirector::makeForTesting({[this](const std::string& e) { events.push_back(e); }, nullptr,
                                                         nullptr, nullptr, nullptr});
    }
    void TearDown() override {
        GXDialog::setModalLoopDriver({});
        _director = nullptr;
        KRXSWUpdateDirector::setCatalogueHostsForTesting(std::nullopt);
        KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
        KRXSWUInternalOptions::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }

    // The options' result, with `steps` answering the dialogs they show.
    bool showOptions(std::vector<std::function<void()>> steps) {
        bool result = false;
        answering([&] { result = _director->_showSeedOptions(); }, std::move(steps));
        return result;
    }
    // Runs `call` with `steps` answering, in turn, the dialogs it shows.
    void answering(const std::function<void()>& call, std::vector<std::function<void()>> steps) {
        size_t next = 0;
        GXDialog::setModalLoopDriver([&] {
            ui().settle();
            if (next == steps.size()) {
                ADD_FAILURE() << "a dialog more than the steps answer:\n" << ui().dump();
                return false;
            }
            steps[next++]();
            ui().settle();
            return true;
        });
        call();
        GXDialog::setModalLoopDriver({});
        EXPECT_EQ(next, steps.size()) << "steps left over";
    }
    KRXSWUpdateDirector& director() { return *_director; }

    template <typename T> T* focused() {
        for (GXControl* control : ui().focusChain())
            if (auto* found = dynamic_cast<T*>(control)) return found;
        return nullptr;
    }
    // The option of the alert shown, by its text.
    void choose(const std::string& text) {
        auto* alert = focused<GXOptionDialog>();
        ASSERT_NE(alert, nullptr) << ui().dump();
        const auto& options = alert->options();
        auto found = std::find(options.begin(), options.end(), text);
        ASSERT_NE(found, options.end()) << text << " in\n" << ui().dump();
        int64_t row = found - options.begin();
        for (int64_t at = alert->list()->selection(); at < row; ++at) ui().press(kGXRemoteDownButton);
        for (int64_t at = alert->list()->selection(); at > row; --at) ui().press(kGXRemoteUpButton);
        ui().press(kGXRemoteSelectButton);
    }
    // The text-entry dialog shown submits `text`.
    void enter(const std::string& text) {
        auto* dialog = focused<GXTextEntryDialog>();
        ASSERT_NE(dialog, nullptr) << ui().dump();
        dialog->setInitialTextEntryText(text);
        dialog->setFocusToGlyphNamed("Done");
        ui().press(kGXRemoteSelectButton);
    }
    void menu() { ui().press(kGXRemoteMenuButton); }
    bool shown(const std::string& text) { return ui().dump().find(text) != std::string::npos; }
    bool logged(const std::string& text) {
        auto lines = ui().logLines();
        return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.message == text; });
    }

    std::vector<std::string> events;

private:
    pf::Ref<KRXSWUpdateDirector> _director;
};

TEST_F(SWUSeedOptionsTest, TheOptionsSetCataloguesAccountAndTiming) {
    using Steps = std::vector<std::function<void()>>;
    struct Case {
        const char* name;
        std::function<void()> before;
        std::function<Steps(SWUSeedOptionsTest&)> steps;
        bool result;
        std::function<void(SWUSeedOptionsTest&)> after;
    };
    auto none = [] {};
    auto nothing = [](SWUSeedOptionsTest&) {};
    const Case cases[] = {
        {"Menu abandons the check", none, [](auto& t) { return Steps{[&] { t.menu(); }}; }, false, nothing},
        {"Continue goes on", none, [](auto& t) { return Steps{[&] { t.choose("Continue"); }}; }, true, nothing},
        {"unset values read as such", none,
         [](auto& t) {
             return Steps{[&] {
                 EXPECT_TRUE(t.shown("Manual Software Update Options"));
                 EXPECT_TRUE(t.shown("Update Server: <default>"));
                 EXPECT_TRUE(t.shown("Brain Server: <default>"));
                 EXPECT_TRUE(t.shown("Corvisk ID: <not set>"));
                 EXPECT_FALSE(t.shown("Advanced Settings"));
                 t.choose("Continue");
             }};
         },
         true, nothing},
        {"advanced settings only when more options are on", [] { prefs()->setBoolForKey(true, "SWUMoreOptions"); },
         [](auto& t) {
             return Steps{[&] {
                 EXPECT_TRUE(t.shown("Advanced Settings"));
                 t.choose("Continue");
             }};
         },
         true, nothing},
        {"a host without a scheme gets https, the brain follows while at its default", none,
         [](auto& t) {
             return Steps{[&] { t.choose("Update Server URL"); }, [&] { t.enter("h.example"); },
                          [&] {
                              EXPECT_TRUE(t.shown("Update Server: https://h.example"));
                              t.choose("Continue");
                          }};
         },
         true,
         [](auto&) {
             EXPECT_EQ(serverURL(kASAssetTypeSoftwareUpdate), "https://h.example");
             EXPECT_EQ(serverURL(kASAssetTypeSoftwareUpdateBrain), "https://h.example");
         }},
        {"a brain of its own stays", [] { ASSetAssetServerURLForAssetType("https://b.example/brain", kASAssetTypeSoftwareUpdateBrain); },
         [](auto& t) {
             return Steps{[&] { t.choose("Update Server URL"); }, [&] { t.enter("https://h.example/c"); },
                          [&] { t.choose("Continue"); }};
         },
         true,
         [](auto&) {
             EXPECT_EQ(serverURL(kASAssetTypeSoftwareUpdate), "https://h.example/c");
             EXPECT_EQ(serverURL(kASAssetTypeSoftwareUpdateBrain), "https://b.example/brain");
         }},
        {"a cancelled or unchanged entry leaves the brain at its default",
         [] { ASSetAssetServerURLForAssetType("https://h.example", kASAssetTypeSoftwareUpdate); },
         [](auto& t) {
             return Steps{[&] { t.choose("Update Server URL"); }, [&] { t.menu(); },
                          [&] { t.choose("Update Server URL"); }, [&] { t.enter("https://h.example"); },
                          [&] {
                              EXPECT_TRUE(t.shown("Brain Server: <default>"));
                              t.choose("Continue");
                          }};
         },
         true,
         [](auto& t) {
             EXPECT_EQ(serverURL(kASAssetTypeSoftwareUpdate), "https://h.example");
             EXPECT_EQ(serverURL(kASAssetTypeSoftwareUpdateBrain), "");
             EXPECT_TRUE(t.logged("skipping set of url - equal"));
         }},
        {"an empty entry clears the URL", [] { ASSetAssetServerURLForAssetType("https://h.example", kASAssetTypeSoftwareUpdate); },
         [](auto& t) {
             return Steps{[&] { t.choose("Update Server URL"); }, [&] { t.enter(""); }, [&] { t.choose("Continue"); }};
         },
         true, [](auto&) { EXPECT_EQ(serverURL(kASAssetTypeSoftwareUpdate), ""); }},
        {"file, plain http and other hosts are refused and asked again", none,
         [](auto& t) {
             return Steps{[&] { t.choose("Brain Server URL"); }, [&] { t.enter("file:///x"); },
                          [&] { t.enter("http://h.example"); }, [&] { t.enter("https://elsewhere.example"); },
                          [&] { t.menu(); }, [&] { t.choose("Continue"); }};
         },
         true,
         [](auto& t) {
             EXPECT_EQ(serverURL(kASAssetTypeSoftwareUpdateBrain), "");
             EXPECT_TRUE(t.logged("Refusing server URL file:///x: only https addresses are accepted."));
             EXPECT_TRUE(t.logged("Refusing server URL http://h.example: only https addresses are accepted."));
             EXPECT_TRUE(t.logged(
                 "Refusing server URL https://elsewhere.example: host elsewhere.example is not an update catalogue host."));
         }},
        {"slow-update timeouts beyond four hours remove the override",
         [] {
             prefs()->setBoolForKey(true, "SWUMoreOptions");
             prefs()->setFloatForKey(900, "SWU.SlowUpdateTimeout");
         },
         [](auto& t) {
             return Steps{[&] { t.choose("Advanced Settings"); }, [&] { t.choose("Set Slow Update Timeout"); },
                          [&] { t.enter("20000"); }, [&] { t.choose("Continue"); }, [&] { t.choose("Continue"); }};
         },
         true, [](auto&) { EXPECT_TRUE(prefs()->objectForKey("SWU.SlowUpdateTimeout").isNull()); }},
        {"a slow-update timeout is stored as seconds", [] { prefs()->setBoolForKey(true, "SWUMoreOptions"); },
         [](auto& t) {
             return Steps{[&] { t.choose("Advanced Settings"); },
                          [&] {
                              EXPECT_TRUE(t.shown("Slow Update Timeout: 3600s"));
                              t.choose("Set Slow Update Timeout");
                          },
                          [&] { t.enter("600"); },
                          [&] {
                              EXPECT_TRUE(t.shown("Slow Update Timeout: 600s"));
                              t.menu();  // Menu acts as Continue here
                          },
                          [&] { t.choose("Continue"); }};
         },
         true, [](auto&) { EXPECT_EQ(prefs()->objectForKey("SWU.SlowUpdateTimeout"), Value(600.0)); }},
        {"a normal check interval of 0 removes the override",
         [] {
             prefs()->setBoolForKey(true, "SWUMoreOptions");
             prefs()->setDoubleForKey(1000, "KRXSWUNormalCheckInterval");
         },
         [](auto& t) {
             return Steps{[&] { t.choose("Advanced Settings"); }, [&] { t.choose("Set Normal Check Interval"); },
                          [&] { t.enter("0"); }, [&] { t.choose("Continue"); }, [&] { t.choose("Continue"); }};
         },
         true, [](auto&) { EXPECT_TRUE(prefs()->objectForKey("KRXSWUNormalCheckInterval").isNull()); }},
        {"the logging toggle sets and removes both levels", [] { prefs()->setBoolForKey(true, "SWUMoreOptions"); },
         [](auto& t) {
             return Steps{[&] { t.choose("Advanced Settings"); }, [&] { t.choose("Turn On Asset Logging"); },
                          [&] {
                              EXPECT_EQ(prefs("com.zelto.assets")->integerForKey("ASLogLevel"), 7);
                              EXPECT_EQ(prefs("com.zelto.lumorastored")->integerForKey("StoreDebugLevel"), 3);
                              t.choose("Turn Off Asset Logging");
                          },
                          [&] { t.choose("Continue"); }, [&] { t.choose("Continue"); }};
         },
         true,
         [](auto&) {
             EXPECT_TRUE(prefs("com.zelto.assets")->objectForKey("ASLogLevel").isNull());
             EXPECT_TRUE(prefs("com.zelto.lumorastored")->objectForKey("StoreDebugLevel").isNull());
         }},
        {"an account is entered and stored", none,
         [](auto& t) {
             return Steps{[&] { t.choose("User Personalization"); },
                          [&] {
                              EXPECT_TRUE(t.shown("No Corvisk ID is available for personalizing update."));
                              t.choose("Enter Corvisk ID");
                          },
                          [&] { t.enter("tester"); }, [&] { t.enter("pw"); },
                          [&] {
                              EXPECT_TRUE(t.shown("Corvisk ID: tester"));
                              t.choose("Continue");
                          }};
         },
         true,
         [](auto&) {
             std::string account, password;
             KRXSettingsFacade::sharedInstance()->zeltoConnectIDPassword(&account, &password);
             EXPECT_EQ(account, "tester");
             EXPECT_EQ(password, "pw");
         }},
        {"a dismissed sub-dialog ends the options", none,
         [](auto& t) {
             return Steps{[&] { t.choose("User Personalization"); }, [] { GXDialog::autoDismissAllDialogs(); }};
         },
         false, nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* type : {kASAssetTypeSoftwareUpdate, kASAssetTypeSoftwareUpdateBrain})
            ASSetAssetServerURLForAssetType("", type);
        for (const char* key : {"SWUMoreOptions", "SWU.SlowUpdateTimeout", "KRXSWUNormalCheckInterval"})
            prefs()->setObjectForKey(Value(), key);
        (void)KRXSettingsFacade::sharedInstance()->setZeltoConnectIDPassword(std::string(), std::string());
        c.before();
        EXPECT_EQ(showOptions(c.steps(*this)), c.result);
        c.after(*this);
        EXPECT_FALSE(GXDialog::isInModalLoop());
    }
    EXPECT_TRUE(events.empty());  // the options themselves never start a check
}

TEST_F(SWUSeedOptionsTest, OnlyAnInternalBuildHasTheOptions) {
    KRXSWUInternalOptions::setShared(nullptr);
    KRXDevice::setInternalBuildOverrideForTesting(false);
    KRXSWUpdateDirector::installInternalOptions();
    EXPECT_EQ(KRXSWUInternalOptions::shared(), nullptr);
    // A release build's hidden sequence checks at once.
    answering([&] { director().startManualUpdateCheck(true); }, {});
    EXPECT_TRUE(logged("No maker-internal update options: checking."));
    EXPECT_EQ(events, std::vector<std::string>{"manual-check-fired"});
    KRXDevice::setInternalBuildOverrideForTesting(true);
    KRXSWUpdateDirector::installInternalOptions();
    EXPECT_NE(KRXSWUInternalOptions::shared(), nullptr);
}

TEST_F(SWUSeedOptionsTest, AManualCheckAskedWithOptionsShowsThemFirst) {
    KRXSWUpdateDirector::setSharedForTesting(pf::Ref<KRXSWUpdateDirector>(&director()));
    KRXSWUpdateDirector::installInternalOptions();
    answering([&] { director().startManualUpdateCheck(true); }, {[&] { menu(); }});
    EXPECT_TRUE(events.empty());
    answering([&] { director().startManualUpdateCheck(true); }, {[&] { choose("Continue"); }});
    EXPECT_EQ(events, std::vector<std::string>{"manual-check-fired"});
    KRXSWUpdateDirector::setSharedForTesting(nullptr);
}

TEST_F(SWUSeedOptionsTest, CatalogueAddressesAreHttpsToKnownHostsOnly) {
    struct Case {
        const char* typed;
        std::optional<std::string> stored;
    };
    const Case cases[] = {
        {"h.example", "https://h.example"},
        {"  https://H.example/c.xml ", "https://H.example/c.xml"},
        {"", ""},
        {"file:///x", std::nullopt},
        {"http://h.example", std::nullopt},
        {"https://h.example.evil.test", std::nullopt},
        {"https://user@elsewhere.example", std::nullopt},
        {"h example", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(KRXSWUpdateDirector::acceptedCatalogueURL(c.typed), c.stored) << c.typed;
}

}  // namespace
