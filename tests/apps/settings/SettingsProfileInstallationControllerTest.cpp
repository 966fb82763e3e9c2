/*
 * Takes the profile installation screen from a typed address to an installed profile or a failure
 * alert, against an https server on the loopback address. A test puts replies into routes or files
 * into the import folder, then arms its answers with answerAddress and answerAlert, and then calls
 * attempt, which opens the screen and runs the main loop until it leaves or has an error. Answers
 * must be armed first, because the dialogs are answered while the attempt is running. Results are
 * read from the screen, the profile service, the preferences and the server's record of requests,
 * before clearStack makes room for the next attempt.
 */
#include "apps/settings/SettingsProfileInstallationController.h"

#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URLError.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/SystemApplicationService.h"
#include "platform/store/QVStoreConfiguration.h"
#include "apps/settings/SettingsProfileViewController.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsSystemScreens.h"
#include "settings/network/GXProfileManager.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/parental/GXParentalControlsPasscodeController.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/softwareupdate/KRXSWUpdateDirector.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/settings/network/ProfileSigningSupport.h"
#include "tests/support/LoopbackCertificate.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/textentry/GXTextEntryDialog.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "ui/textentry/GXTextEntryHistory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace {

using namespace settingstest;
namespace profiles = KRXConfigurationProfileService;

// Fills in only status, body and headers. A test that has to decide the exact bytes on the wire
// sets raw itself.
vtest::HTTPReply reply(int status, std::string body, std::vector<std::pair<std::string, std::string>> headers = {}) {
    vtest::HTTPReply made;
    made.status = status;
    made.body = std::move(body);
    made.headers = std::move(headers);
    return made;
}

// The installation screen as General's profile list opens it, against an https server on
// 127.0.0.1 whose certificate the test trusts, the real profile service in the test's box root
// and profiles signed by the test's own authority.
class SettingsProfileInstallationControllerTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        GXTextEntryHistory::sharedInstance()->reopenForTesting();
        // Profiles signed under this name pass verification. The failure test signs under another
        // name that is not announced here, and expects a refusal.
        signing.trust("trusted");
        certificate = root().pathFor("loopback-ca.pem");
        key = root().pathFor("loopback-key.pem");
        ASSERT_TRUE(vtest::makeLoopbackCertificate(certificate, key));
        // The server's own certificate serves as the trust anchor. Without this, requests to it
        // would end like the untrusted certificate row of the failure table.
        QVStoreConfiguration::setExtraTrustAnchorFile(certificate);
        server = std::make_unique<vtest::LoopbackHTTPServer>(
            [this](const vtest::HTTPRequestRecord& request) {
                std::lock_guard lock(routesLock);
                // The reply is copied out while the lock is held, so a test may replace a route at
                // the same time. A path without a route answers 404, and tests ask for /missing to
                // get just that.
                auto found = routes.find(request.target);
                return found == routes.end() ? reply(404, "no such profile") : found->second;
            },
            certificate, key);
        // Shutdowns are recorded instead of carried out, one entry for each request, so a test can
        // compare the whole list.
        pf::SystemApplicationService::setShutDownHandler([this](bool reboot) { shutDowns.push_back(reboot); });
        // The shared update director is replaced by one whose hooks do nothing or answer false, so
        // no test sets off work through them.
        KRXSWUpdateDirector::setSharedForTesting(KRXSWUpdateDirector::makeForTesting(
            {[](const std::string&) {}, [] { return false; }, [] { return false; }, [] { return false; },
             [](const std::string&) {}}));
        // The screens are made by name from the registry, so they must be registered before
        // attempt is called; TearDown takes the two names used here out again.
        SettingsSystemScreens::registerAll();
        GXProfileManager::sharedInstance()->startWatchingForConfigurationChanges();
    }
    void TearDown() override {
        // Open dialogs go before the screen is released, and the screen before the server that it
        // talks to.
        GXDialog::autoDismissAllDialogs();
        screen = nullptr;
        server.reset();
        QVStoreConfiguration::setExtraTrustAnchorFile("");
        SettingsScreens::registerScreen("SettingsProfileInstallationController", nullptr);
        SettingsScreens::registerScreen("SettingsProfileViewController", nullptr);
        KRXSWUpdateDirector::setSharedForTesting(nullptr);
        pf::SystemApplicationService::setShutDownHandler(nullptr);
        GXProfileManager::sharedInstance()->resetForTesting();
        SettingsScreenTest::TearDown();
    }

    // May be called while the server is running, hence the lock. A second call for the same path
    // replaces the first reply.
    void serve(const std::string& path, vtest::HTTPReply reply) {
        std::lock_guard lock(routesLock);
        routes[path] = std::move(reply);
    }
    void serveProfile(const std::string& path, const pf::Bytes& data) {
        serve(path, reply(200, std::string(data.begin(), data.end()), {{"Content-Type", "application/octet-stream"}}));
    }
    // The restart flag sits on the single payload inside, not on the profile, so the screen can
    // only learn of it from the content.
    pf::Bytes signedProfile(const char* uuid, const char* name, bool needsRestart = false) {
        pf::Value payload = pf::Value::dictionary({{"PayloadType", "wifi"}, {"PayloadDisplayName", "Office"},
                                                   {"SSID_STR", "Office"}, {"PayloadRequiresRestart", needsRestart}});
        return signing.sign(pf::Value::dictionary({{"PayloadUUID", uuid}, {"PayloadDisplayName", name},
                                                   {"PayloadContent", pf::Value::array({payload})}}),
                            "trusted");
    }
    // Files are written below the test's root, while the addresses typed into the prompt name the
    // folder from / without that root.
    std::string importPath(const std::string& name) { return root().pathFor(std::string(kSettingsProfileImportFolder) + "/" + name); }
    void placeImport(const std::string& name, const pf::Bytes& data) {
        std::filesystem::create_directories(std::filesystem::path(importPath(name)).parent_path());
        ASSERT_TRUE(pf::writeFileAtomically(importPath(name), data));
    }

    static GXTextEntryDialog* textDialog(vtest::UIHarness& harness) {
        GXTextEntryDialog* dialog = nullptr;
        // Walks the whole focus chain and keeps the last match, so with nested dialogs the one
        // further along wins. Null means that no prompt is open, which answerAddress uses as its
        // waiting condition.
        for (GXControl* control : harness.focusChain())
            if (auto* found = dynamic_cast<GXTextEntryDialog*>(control)) dialog = found;
        return dialog;
    }
    // Answers the address prompt the screen opens next: the text (none: the initial text as it
    // stands), or Menu when `leave`.
    void answerAddress(std::optional<std::string> typed, bool leave = false) {
        // The first function says when to act, the second is the answer. Both run after this
        // method has returned, so the text and the flag are captured by value.
        onceModalWhen([this] { return textDialog(ui()) != nullptr; }, [this, typed, leave] {
            GXTextEntryDialog* dialog = textDialog(ui());
            ASSERT_TRUE(dialog);
            // Read before any text is put in, so it is what the screen itself proposed.
            shownInitialText = dialog->textField()->stringValue();
            if (leave) {
                ui().press(kGXRemoteMenuButton);
                return;
            }
            if (typed) dialog->setInitialTextEntryText(*typed);
            // Select acts on the focused key, so the focus has to be on Done for the press to
            // confirm the text.
            dialog->setFocusToGlyphNamed("Done");
            ui().press(kGXRemoteSelectButton);
        });
    }
    // Answers the option alert of that identifier: the second button, or Menu.
    void answerAlert(const char* identifier, bool secondButton, std::string* shownText = nullptr) {
        // The identifier and shownText are kept as pointers until the alert appears, so both must
        // live until attempt has returned. Callers pass a literal and a local of the running test.
        onceModalWhen([identifier] { return GXDialog::isDialogPostedWithIdentifier(identifier); },
                      [this, secondButton, shownText] {
                          // The screen's text is taken before any press, since the press closes
                          // the alert.
                          if (shownText) *shownText = ui().dump();
                          if (!secondButton) {
                              ui().press(kGXRemoteMenuButton);
                              return;
                          }
                          // The focus starts on the first button, so one step down reaches the
                          // second; it has to settle there before Select.
                          ui().press(kGXRemoteDownButton);
                          ui().settle();
                          ui().press(kGXRemoteSelectButton);
                      });
    }
    // Opens the screen as the list's add row does and waits until it has left or shows a failure.
    void attempt() {
        // Goes through the registry as the list does, so whatever guards the registered screen
        // applies here too. With restrictions on, the result would be the passcode screen and the
        // cast below would give null.
        pf::Ref<GXController> made = SettingsScreens::makeScreen("SettingsProfileInstallationController");
        screen = pf::dynamicCast<SettingsProfileInstallationController>(made);
        ASSERT_TRUE(screen);
        open(screen);
        EXPECT_TRUE(vtest::runMainLoopUntil([this] {
            // Settling at each poll lets a finished download or a dialog's answer take effect.
            // After that, another controller on top means the screen has left, and an error means
            // it stayed to show it.
            ui().settle();
            return top() != screen.get() || screen->error();
        }));
    }
    std::string failureCode() {
        // No screen, no error and a screen that is no longer on top all read as "(none)".
        // Otherwise the result is the alert's whole second text, so it is compared with codeText,
        // which formats a number into the same localized sentence.
        if (!screen || !screen->error() || top() != screen.get()) return "(none)";
        return screen->error()->secondaryText();
    }
    static std::string codeText(int64_t code) { return pf::format(text("WQUSettingsProfileFailedSubtext"), std::to_string(code)); }
    std::string url(const std::string& path) const { return server->url(path); }
    // Reads the stored preference itself and not the screen's idea of it; no value means that no
    // address has been stored.
    static std::optional<std::string> lastURL() { return sharedDorvanePreferences()->stringForKey(kSettingsProfileLastURLKey); }
    void clearStack() {
        // Brings the stack back to the controller that screens are opened from. It also lets go of
        // the screen, so checks on its error have to come before this call.
        GXDialog::autoDismissAllDialogs();
        for (auto& controller : ui().stack().controllers())
            if (controller != opener) ui().stack().removeController(controller);
        ui().settle();
        screen = nullptr;
    }

    vtest::ProfileSigner signing{root()};
    std::string certificate, key;
    // Guards routes, which tests write and the server's handler reads. Both are declared before
    // the server, so they outlive it even if it is only destroyed with the fixture.
    std::mutex routesLock;
    std::map<std::string, vtest::HTTPReply> routes;
    std::unique_ptr<vtest::LoopbackHTTPServer> server;
    pf::Ref<SettingsProfileInstallationController> screen;
    std::string shownInitialText;
    std::vector<bool> shutDowns;
};

TEST_F(SettingsProfileInstallationControllerTest, ATypedAddressIsHTTPSUnlessItNamesAnotherScheme) {
    struct Case {
        const char* typed;
        std::optional<std::string> url;
        int64_t code;  // 0: no error
    };
    // The port in the second row brings a colon that must not be taken for the end of a scheme,
    // and the blanks around it are dropped. HTTPS in capitals is accepted and keeps its spelling.
    // A blank inside the text is an error, while nothing but blanks counts as nothing typed and
    // gives neither an address nor an error.
    const Case cases[] = {
        {"example.test/p.profile", "https://example.test/p.profile", 0},
        {"  example.test:8443/p  ", "https://example.test:8443/p", 0},
        {"HTTPS://example.test/p", "HTTPS://example.test/p", 0},
        {"file:///var/db/ConfigurationProfiles/Import/p", "file:///var/db/ConfigurationProfiles/Import/p", 0},
        {"http://example.test/p", std::nullopt, pf::PFURLErrorUnsupportedURL},
        {"ftp://example.test/p", std::nullopt, pf::PFURLErrorUnsupportedURL},
        {"example test", std::nullopt, pf::PFURLErrorBadURL},
        {"   ", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        pf::Ref<pf::Error> error;
        // Address and error are compared separately, because the blank row has neither and a
        // single check would not tell it from a refusal.
        std::optional<pf::URL> made = SettingsProfileInstallationController::_URLForText(c.typed, &error);
        EXPECT_EQ(made ? std::optional<std::string>(made->absoluteString()) : std::nullopt, c.url);
        EXPECT_EQ(error ? error->code() : 0, c.code);
    }
}

// Every way an attempt can fail ends on the screen's failure alert with the code, installs
// nothing, and (where no request may go out) sends none.
TEST_F(SettingsProfileInstallationControllerTest, FailuresShowTheirCodeAndInstallNothing) {
    serve("/empty", reply(200, ""));
    serveProfile("/unsigned", signing.sign(pf::Value::dictionary({{"PayloadUUID", "U-1"}, {"PayloadContent", pf::Value::array()}}), ""));
    // Nobody has announced this authority as trusted, so its signature counts no more than a
    // missing one, and the table expects the same code for both.
    serveProfile("/stranger", signing.sign(pf::Value::dictionary({{"PayloadUUID", "S-1"}, {"PayloadContent", pf::Value::array()}}), "stranger"));
    serve("/garbage", reply(200, "<plist><dict>"));
    // 100 bytes over the limit, so the size alone decides; the content is never valid and must not
    // get as far as the signature check, which would give another code.
    serve("/huge", reply(200, std::string(profiles::kKRXMaxProfileBytes + 100, 'x')));
    // The same without a length announced: the body runs until the server closes.
    vtest::HTTPReply unannounced;
    unannounced.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(profiles::kKRXMaxProfileBytes + 100, 'x');
    serve("/huge-unannounced", unannounced);
    // A trusted profile that a redirect sends over plain http, where anyone could have swapped it.
    const pf::Bytes trusted = signedProfile("H-1", "Over Plain HTTP");
    // Made without a certificate, so it speaks plain http. What it hands out is correctly signed,
    // which leaves the redirect's scheme as the only reason to refuse it.
    vtest::LoopbackHTTPServer plainServer([&](const vtest::HTTPRequestRecord&) {
        return reply(200, std::string(trusted.begin(), trusted.end()));
    });
    serve("/elsewhere", reply(302, "", {{"Location", plainServer.url("/p")}}));
    placeImport("empty", {});
    std::filesystem::create_directories(root().pathFor("var/tmp"));
    // The file outside is a correctly signed profile, so a refusal can only come from where it
    // lies. The link inside the import folder leads to it and shows that the target counts, not
    // the place of the link.
    ASSERT_TRUE(pf::writeFileAtomically(root().pathFor("var/tmp/outside"), signedProfile("O-1", "Outside")));
    std::filesystem::create_symlink(root().pathFor("var/tmp/outside"), importPath("link"));
    std::filesystem::permissions(root().pathFor(kSettingsProfileImportFolder), std::filesystem::perms::owner_all);
    // A second server whose certificate nobody trusts.
    const std::string strangerCertificate = root().pathFor("stranger.pem"), strangerKey = root().pathFor("stranger-key.pem");
    ASSERT_TRUE(vtest::makeLoopbackCertificate(strangerCertificate, strangerKey));
    // This server too would hand out a trusted profile, so the attempt has to fail at the
    // connection and not at the content.
    vtest::LoopbackHTTPServer untrusted([&](const vtest::HTTPRequestRecord&) {
        return reply(200, std::string(trusted.begin(), trusted.end()));
    }, strangerCertificate, strangerKey);

    struct Case {
        const char* name;
        std::string typed;
        int64_t code;
        // Only false is checked, and it means that the main server's count must not move. The
        // untrusted certificate row is false because its address belongs to the other server,
        // whose own record is checked after the loop.
        bool requested;
    };
    const std::string plain = "http://127.0.0.1:" + std::to_string(server->port()) + "/unsigned";
    // A 404 from the server is shown as it came, while a 200 without a body becomes 507. An empty
    // import file and a missing one share -43. The last row climbs three levels from the import
    // folder and then goes down to tmp/outside, so its path reaches the signed file from above
    // without ever using the link.
    const Case cases[] = {
        {"plain http is refused before any request", plain, pf::PFURLErrorUnsupportedURL, false},
        {"another scheme", "gopher://127.0.0.1/p", pf::PFURLErrorUnsupportedURL, false},
        {"not found", url("/missing"), 404, true},
        {"200 and nothing", url("/empty"), 507, true},
        {"not signed", url("/unsigned"), profiles::kKRXProfileErrorUnsigned, true},
        {"signed by a stranger", url("/stranger"), profiles::kKRXProfileErrorUnsigned, true},
        {"not a profile at all", url("/garbage"), profiles::kKRXProfileErrorUnsigned, true},
        {"larger than any profile", url("/huge"), pf::PFURLErrorDataLengthExceedsMaximum, true},
        {"larger, not announced", url("/huge-unannounced"), pf::PFURLErrorDataLengthExceedsMaximum, true},
        {"redirected off https", url("/elsewhere"), pf::PFURLErrorUnsupportedURL, true},
        {"untrusted certificate", untrusted.url("/p"), pf::PFURLErrorServerCertificateUntrusted, false},
        {"empty file in the import folder", "file:///" + std::string(kSettingsProfileImportFolder) + "/empty", -43, false},
        {"missing file in the import folder", "file:///" + std::string(kSettingsProfileImportFolder) + "/none", -43, false},
        {"file elsewhere", "file:///var/tmp/outside", pf::PFURLErrorUnsupportedURL, false},
        {"link out of the import folder", "file:///" + std::string(kSettingsProfileImportFolder) + "/link",
         pf::PFURLErrorUnsupportedURL, false},
        {"climbing out of the import folder",
         "file:///" + std::string(kSettingsProfileImportFolder) + "/../../../tmp/outside", pf::PFURLErrorUnsupportedURL,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server counts over all rows, so each pass compares with the count at its own start.
        size_t before = server->requestCount();
        answerAddress(c.typed);
        attempt();
        EXPECT_EQ(failureCode(), codeText(c.code));
        EXPECT_EQ(screen->error()->title(), text("WQUSettingsProfileFailedTitle"));
        EXPECT_EQ(screen->error()->primaryText(), text("WQUSettingsProfileFailedText"));
        // The failure takes the place of the waiting prompt; both must not be visible together.
        EXPECT_TRUE(screen->prompt()->isHidden());
        // Checked in each pass, so a profile that slipped through is reported under the row that
        // let it in.
        EXPECT_TRUE(profiles::installedProfiles(profiles::kKRXProfileFilterInstalled).empty());
        if (!c.requested) {
            // A request still on its way would be counted late, so the server gets up to five
            // seconds to fall quiet before the count is compared.
            EXPECT_TRUE(server->waitUntilQuiet(std::chrono::seconds(5)));
            EXPECT_EQ(server->requestCount(), before);
        }
        clearStack();
    }
    EXPECT_TRUE(untrusted.requests().empty()) << "no request may pass an unverified connection";
}

// Asked first, installed only on OK; the list below then names it under its divider; a profile
// that needs a restart offers one, which only the first answer takes.
TEST_F(SettingsProfileInstallationControllerTest, AVerifiedProfileIsInstalledOnlyWhenConfirmed) {
    struct Case {
        const char* name;
        bool confirm;
        bool needsRestart;
        // Unset means that no restart question may come. True answers with Select and expects one
        // recorded reboot; false leaves with Menu and expects none.
        std::optional<bool> restartNow;  // how the restart alert is answered
        std::string typed;
        std::vector<bool> shutDowns;
    };
    serveProfile("/p.profile", signedProfile("P-1", "Office Network"));
    serveProfile("/r.profile", signedProfile("R-1", "Needs Restart", true));
    placeImport("imported", signedProfile("I-1", "Imported"));
    // Typed without a scheme, this has to become an https address, because the server behind the
    // port speaks nothing else.
    const std::string hostAndPort = "127.0.0.1:" + std::to_string(server->port());
    const Case cases[] = {
        {"cancelled", false, false, std::nullopt, url("/p.profile"), {}},
        {"confirmed, typed without a scheme", true, false, std::nullopt, hostAndPort + "/p.profile", {}},
        {"from the import folder", true, false, std::nullopt, "file:///" + std::string(kSettingsProfileImportFolder) + "/imported", {}},
        {"restart now", true, true, true, url("/r.profile"), {true}},
        {"restart later (Menu)", true, true, false, url("/r.profile"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is opened first, so that it lies under the installation screen: it must be on
        // top again afterwards, and its rows can then be checked.
        auto list = pf::dynamicCast<SettingsProfileViewController>(SettingsScreens::makeScreen("SettingsProfileViewController"));
        open(list);
        // SetUp's handler keeps adding to the same list, so each row starts it afresh.
        shutDowns.clear();
        std::string confirmation;
        // The answers are armed in the order in which the dialogs come: address, confirmation and,
        // where expected, restart. The locals they write to last for the whole pass, and attempt
        // returns within it.
        answerAddress(c.typed);
        answerAlert("ProfileInstallConfirm", c.confirm, &confirmation);
        bool askedRestart = false;
        if (c.restartNow) {
            onceModalWhen([] { return GXDialog::isDialogPostedWithIdentifier("ProfileAddConfirm"); },
                          [this, &askedRestart, &c] {
                              // The identifier alone does not show what is being asked, so the
                              // screen's text is searched for the restart title before the press
                              // closes the alert.
                              askedRestart = ui().dump().find(text("WQUSettingsProfileRestartTitle")) != std::string::npos;
                              ui().press(*c.restartNow ? kGXRemoteSelectButton : kGXRemoteMenuButton);
                          });
        }
        attempt();
        EXPECT_EQ(failureCode(), "(none)");
        EXPECT_EQ(top(), list.get()) << "the screen leaves by itself";
        // The question has to name the signing authority even when it is then declined; the
        // profile's own name is compared further down, where an installed profile gives it.
        EXPECT_NE(confirmation.find("trusted"), std::string::npos) << confirmation;
        std::vector<profiles::Profile> installed = profiles::installedProfiles(profiles::kKRXProfileFilterInstalled);
        EXPECT_EQ(installed.size(), c.confirm ? 1u : 0u);
        if (c.confirm) {
            EXPECT_NE(confirmation.find(installed[0].displayName), std::string::npos) << confirmation;
            // The profile is installed by now, but the list may hear of it later, so the loop runs
            // until it counts one.
            EXPECT_TRUE(vtest::runMainLoopUntil([&] {
                ui().settle();
                return list->installedProfiles().size() == 1;
            }));
            GXListView& rows = *list->menuView()->list();
            // Installed profiles stand in section 1. Each pass begins with none, so row 0 is the
            // one just added.
            auto* row = dynamic_cast<GXMenuItem*>(rows.visibleRowAtIndexPath(*pf::IndexPath::make(1, 0)));
            ASSERT_TRUE(row);
            EXPECT_EQ(row->text(), installed[0].displayName);
            auto header = list->listSectionHeaderForSection(rows, 1);
            EXPECT_TRUE(header && dynamic_cast<GXHorizontalDividerControl*>(header->get()));
            // Removed again so that the next row finds nothing installed; the size check above
            // counts on exactly one.
            ASSERT_TRUE(profiles::removeProfileWithUUID(installed[0].uuid));
        }
        // Compares whether the question came, not how it was answered: a restart put off with Menu
        // was asked all the same.
        EXPECT_EQ(askedRestart, c.restartNow.has_value());
        EXPECT_EQ(shutDowns, c.shutDowns);
        clearStack();
    }
}

// The address prompt: the last typed address, else the default https folder; a text left as it
// was is not stored again; leaving the prompt pops the screen without a request.
TEST_F(SettingsProfileInstallationControllerTest, ThePromptRemembersWhatWasTypedAndLeavingEndsTheAttempt) {
    // Nothing has been stored yet, so the prompt has to propose the default address. The second
    // argument leaves with Menu.
    answerAddress(std::nullopt, true);
    attempt();
    EXPECT_EQ(shownInitialText, SettingsProfileInstallationController::defaultURL());
    EXPECT_TRUE(pf::URL::URLWithString(shownInitialText).isHTTPSURL());
    EXPECT_EQ(top(), opener.get()) << "leaving the prompt pops the screen";
    // The proposed address was never accepted, so it must not count as typed.
    EXPECT_FALSE(lastURL());
    clearStack();

    // The download fails with 404 and the address is stored nevertheless, so a mistyped one can be
    // corrected next time instead of being typed again.
    const std::string typed = url("/missing");
    answerAddress(typed);
    attempt();
    EXPECT_EQ(lastURL(), typed);
    clearStack();

    // The same text again, accepted as it stands: a changed preference would show the new value.
    sharedDorvanePreferences()->setObjectForKey(pf::Value(typed), kSettingsProfileLastURLKey);
    // No text is given, so the stored address goes through exactly as the prompt proposes it; the
    // request for /missing below confirms it.
    answerAddress(std::nullopt);
    attempt();
    EXPECT_EQ(shownInitialText, typed);
    EXPECT_EQ(failureCode(), codeText(404));
    EXPECT_EQ(server->requests().back().target, "/missing");
    clearStack();
    // One request for each of the two accepted prompts and none for the one that was left.
    EXPECT_EQ(server->requestCount(), 2u);
}

// A member of the pre-release programme finds its profile offered among the typed addresses, once.
TEST_F(SettingsProfileInstallationControllerTest, APreReleaseMemberIsOfferedTheProgrammeProfile) {
    auto history = GXTextEntryHistory::sharedInstance();
    // Reads the history afresh at each call. A missing history counts as an empty list, so the
    // comparisons need no case of their own for it.
    auto offered = [&] {
        auto items = history->historyForClients({kSettingsProfileHistoryClient}, {kSettingsProfileHistoryBehavior});
        return items ? *items : std::vector<std::string>();
    };
    (void)pf::make<SettingsProfileInstallationController>();
    // Making the controller is enough to offer the address; it need not be shown. Without a
    // member's sign-in nothing is offered.
    EXPECT_EQ(offered(), std::vector<std::string>{});
    ASSERT_TRUE(KRXSettingsFacade::sharedInstance()->setZeltoConnectIDPassword(std::string("member"), std::string("secret")));
    (void)pf::make<SettingsProfileInstallationController>();
    (void)pf::make<SettingsProfileInstallationController>();
    // Two controllers were made since the sign-in, yet the address appears once, so making the
    // screen again must not add it a second time.
    EXPECT_EQ(offered(), std::vector<std::string>{SettingsProfileInstallationController::seedProfileURL()});
    // The sign-in is kept by a shared object, so it is taken back before the next test.
    ASSERT_TRUE(KRXSettingsFacade::sharedInstance()->setZeltoConnectIDPassword(std::nullopt, std::nullopt));
}

// With restrictions on, the screen opens only behind the passcode, and not at all without a
// passcode screen.
TEST_F(SettingsProfileInstallationControllerTest, WithRestrictionsOnThePasscodeComesFirst) {
    GXParentalControlManager::installStartupService();
    auto manager = GXParentalControlManager::sharedInstance();
    // The passcode is set before the restrictions are switched on, so there is one to ask for by
    // the time a screen is made.
    ASSERT_TRUE(manager->setPin("1234"));
    manager->setAccessControlEnabled(true);
    pf::Ref<GXController> made = SettingsScreens::makeScreen("SettingsProfileInstallationController");
    // The registry hands out the passcode screen in place of the one asked for; the caller gets no
    // installation screen at this point.
    EXPECT_NE(dynamic_cast<GXParentalControlsPasscodeController*>(made.get()), nullptr);
    // With no passcode screen to be had, the registry must give nothing at all. Falling back to
    // the installation screen would open it without the question.
    GXParentalControlsPasscodeControllerInterface::setShared(nullptr);
    EXPECT_FALSE(SettingsScreens::makeScreen("SettingsProfileInstallationController"));
    (void)manager->setPin(std::nullopt);
    // Without the restrictions manager the same name gives the installation screen itself, which
    // shows that the two results above came from the restrictions and not from the registration.
    GXParentalControlManagerInterface::setShared(nullptr);
    EXPECT_TRUE(dynamic_cast<SettingsProfileInstallationController*>(
        SettingsScreens::makeScreen("SettingsProfileInstallationController").get()));
}

}  // namespace
