#pragma once

#include "accounts/KRXOAuth2Account.h"
#include "accounts/KRXOAuth2DPAuthenticationController.h"
#include "accounts/KRXOAuth2DPAuthenticator.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/prefs/Keychain.h"
#include "tests/accounts/SignInScreenSupport.h"
#include "tests/support/FakeOAuth.h"
#include "ui/controls/GXAlertControl.h"

#include <chrono>
#include <functional>
#include <thread>

namespace oauthtest {

// Resources as a channel supplies them: a table of values by key.
class TableResources final : public pf::Object, public GXAuthenticationResources {
public:
    explicit TableResources(pf::Value table) : table(std::move(table)) {}
    std::optional<pf::Value> valueForKey(const std::string& key) const override {
        if (!table.containsKey(key)) return std::nullopt;
        return table[key];
    }
    pf::Value table;
};

// The device sign-in against the stand-in service, on the harness's manual clock, with the
// type "com.example.oauth" served by a default manager of device-flow authenticators.
class OAuthScreenTest : public signintest::SignInScreenTest {
protected:
    void SetUp() override {
        signintest::SignInScreenTest::SetUp();
        ASSERT_TRUE(service.isRunning());
        accounts->registerClassForType(GXAccountClass::of<KRXOAuth2Account>(), oauthType.get());
        oauthManager = makeManager(accounts);
        ui().captureLog({"GXLog"});
    }
    void TearDown() override {
        service.release();
        signintest::SignInScreenTest::TearDown();
    }

    pf::Value resourceTable() const {
        return pf::Value::dictionary({{"clientIDOAuth2", "dev client"},
                                      {"scopeOAuth2DP", "a/b"},
                                      {"tokenEndpointOAuth2", service.url("/token")},
                                      {"deviceEndpointOAuth2DP", service.url("/device/code")},
                                      {"codeInstructionsFormatOAuth2DP", "Go to %@"}});
    }
    pf::Ref<GXDefaultAuthenticationManager> makeManager(pf::Ref<GXAccountManager> store) {
        return pf::make<GXDefaultAuthenticationManager>(
            oauthType,
            [this](const pf::Ref<GXAccount>& account) {
                auto made = pf::make<KRXOAuth2DPAuthenticator>(account);
                made->setResources(pf::IRef<GXAuthenticationResources>(pf::make<TableResources>(resources)));
                oauthAuthenticators.push_back(made);
                return pf::Ref<GXAuthenticator>(made);
            },
            std::move(store));
    }

    // Pushes a screen that needs the OAuth account, which brings up the code screen.
    void pushOAuthScreen() {
        auto screen = pf::make<signintest::SecureScreen>([this]() -> pf::IRef<GXAuthenticatorInterface> {
            if (signedIn) return {};
            return pf::IRef<GXAuthenticatorInterface>(oauthManager->selectAuthenticator(nullptr));
        });
        ui().pushController(screen);
        ui().runUntilIdle();
    }
    KRXOAuth2DPAuthenticationController* codeScreen() {
        return dynamic_cast<KRXOAuth2DPAuthenticationController*>(ui().stack().peekController());
    }
    KRXOAuth2DPAuthenticator* oauth() const {
        return oauthAuthenticators.empty() ? nullptr : oauthAuthenticators.back().get();
    }
    bool codeShown() {
        auto* screen = codeScreen();
        return screen && !screen->alertControl()->isHidden();
    }
    std::string userCode() { return codeScreen() ? codeScreen()->alertControl()->secondaryText() : std::string(); }
    size_t tokenRequests() const { return service.requestsTo("/token").size(); }
    size_t codeRequests() const { return service.requestsTo("/device/code").size(); }

    // Runs the main thread (the clock standing still) until the condition holds, for answers
    // the service sends over the loopback; false when it never does.
    bool spinUntil(const std::function<bool()>& condition) {
        if (!vtest::runHarnessUntil(ui(), condition)) return false;
        ui().runUntilIdle();
        return true;
    }
    // Waits until the attempt under way (a poll) has been answered and delivered.
    bool pollAnswered() {
        return spinUntil([this] { return oauth() && !oauth()->isAuthenticating(); });
    }
    // Pushes the screen and waits for the code to show.
    void showCode() {
        pushOAuthScreen();
        ui().advance(0.01);
        ASSERT_TRUE(spinUntil([this] { return codeShown(); }));
    }

    // A set-up account holding a refresh token, preferred for the type.
    pf::Ref<KRXOAuth2Account> storedOAuthAccount(const std::string& refreshToken) {
        auto account = pf::dynamicCast<KRXOAuth2Account>(accounts->accountWithNameOfTypeCreate("", oauthType.get(), true));
        account->setRefreshToken(refreshToken);
        account->setMetadataValueForKey(true, GXAccountHasEverAuthenticated);
        account->markAccountOptionsAsSet();
        accounts->markAsPreferredAccount(account.get());
        return account;
    }
    // The decoded keychain value of the account, and its file's bytes as text.
    pf::Value keychainValue(const GXAccount& account) {
        const std::string name = account.accountName() + "_" + account._assignedGUID();
        for (const auto& item : pf::Keychain::sharedInstance()->findItems(pf::KeychainQuery()).value_or(
                 std::vector<pf::KeychainItem>()))
            if (item.account == name) return pf::KeyedUnarchiver::unarchiveDictionaryWithData(item.secret);
        return {};
    }
    std::string accountFile(const GXAccount& account) {
        auto bytes = pf::readFile(accounts->dataPath() + "/" + account._assignedGUID() + ".acct");
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    std::string allLogText() {
        std::string text;
        for (const auto& line : ui().logLines()) text += line.component + ": " + line.message + "\n";
        return text;
    }

    vtest::FakeOAuth service;
    pf::Ref<GXAccountType> oauthType = GXAccountType::initWithString("com.example.oauth");
    pf::Value resources = resourceTable();
    pf::Ref<GXDefaultAuthenticationManager> oauthManager;
    std::vector<pf::Ref<KRXOAuth2DPAuthenticator>> oauthAuthenticators;
};

}  // namespace oauthtest
