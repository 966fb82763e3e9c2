#include "accounts/GXAuthenticationErrorResolutionController.h"

#include "tests/accounts/SignInScreenSupport.h"

#include <gmock/gmock.h>

using signintest::Ending;
using testing::ElementsAre;

namespace {

class GXAuthenticationErrorResolutionControllerTest : public signintest::SignInScreenTest {
protected:
    void SetUp() override {
        signintest::SignInScreenTest::SetUp();
        GXAuthenticationErrorResolutionController::installAsPresenter();
    }
    void TearDown() override {
        GXAuthenticator::setErrorResolutionPresenter(nullptr);
        signintest::SignInScreenTest::TearDown();
    }

    // A background sign-in of a set-up account whose credentials the service refuses.
    void refuseInTheBackground() {
        auto anna = storedAccount("anna", true);
        accounts->markAsPreferredAccount(anna.get());
        nextScript = {Ending::FailRejected, Ending::Never};
        authManager->selectAuthenticator(anna.get())->authenticate();
    }
};

TEST_F(GXAuthenticationErrorResolutionControllerTest, ARefusedBackgroundSignInOffersANewOneForTheType) {
    struct Case {
        const char* name;
        int32_t button;
        bool signsInAgain;
    };
    const Case cases[] = {{"OK", kGXRemotePlayPauseSelectButton, true}, {"Menu", kGXRemoteMenuButton, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        answerDialogWith(c.button);
        refuseInTheBackground();
        ui().runUntilIdle();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].title, "AccountAuthentictionErrorResolutionTitle");
        EXPECT_EQ(dialogs[0].primary, "AccountAuthentictionErrorResolutionInstructions");
        EXPECT_THAT(dialogs[0].options, ElementsAre("OK", "Cancel"));
        GXController* top = ui().stack().peekController();
        EXPECT_FALSE(dynamic_cast<GXAuthenticationErrorResolutionController*>(top));
        if (!c.signsInAgain) {
            EXPECT_EQ(top, rootScreen.get());
            continue;
        }
        ASSERT_NE(signInScreen(), nullptr);
        // The account signed in before: only its password is asked again.
        ui().advance(0.02);
        ASSERT_NE(entry(), nullptr);
        EXPECT_TRUE(entry()->isSecureTextEntry());
        ui().stack().removeController(pf::Ref<GXController>(signInScreen()));
        ui().runUntilIdle();
    }
}

TEST_F(GXAuthenticationErrorResolutionControllerTest, AFailureThatDoesNotRefuseTheCredentialsShowsNothing) {
    auto anna = storedAccount("anna", true);
    accounts->markAsPreferredAccount(anna.get());
    nextScript = {Ending::FailNetwork};
    authManager->selectAuthenticator(anna.get())->authenticate();
    ui().runUntilIdle();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(ui().stack().peekController(), rootScreen.get());
}

}  // namespace
