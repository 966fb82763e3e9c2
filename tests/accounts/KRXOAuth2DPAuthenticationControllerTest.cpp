// The code screen of the device sign-in against the stand-in service, on the manual clock: the
// connecting prompt, the code, polling at the service's pace, approval, refusal, expiry,
// refresh, and endpoints that may not be used.
#include "tests/accounts/KRXOAuth2TestSupport.h"

#include <gtest/gtest.h>

namespace {

using pf::Value;

// Builds a script with a single entry: rule("device", x) gives {"device": x}, which changes how
// the service answers device requests.
Value rule(const char* kind, Value value) { return Value::dictionary({{kind, std::move(value)}}); }

class KRXOAuth2CodeScreen : public oauthtest::OAuthScreenTest {
protected:
    // Moves the clock to the next poll and waits for its answer to be delivered.
    void poll(double seconds) {
        // The count is taken before the clock moves, because the answer could otherwise arrive
        // first and the wait would look for one request too many.
        const size_t before = tokenRequests();
        ui().advance(seconds);
        // A request seen by the service is not enough, since its answer may still be on the way.
        // The authenticator must also have finished, so that the screen has dealt with the result.
        ASSERT_TRUE(spinUntil([&] { return tokenRequests() > before && oauth() && !oauth()->isAuthenticating(); }));
    }
    bool onRoot() { return ui().stack().peekController() == rootScreen.get(); }
};

}  // namespace

TEST_F(KRXOAuth2CodeScreen, PromptThenCodeThenApprovalEndsTheSignIn) {
    // Holding the device answer back keeps the screen in its connecting state until release(),
    // which gives the test time to watch the prompt.
    service.setScript(rule("device", Value::dictionary({{"hold", true}})));
    pushOAuthScreen();
    ASSERT_NE(codeScreen(), nullptr);
    // The prompt is still hidden at exactly 2 seconds and visible at 2.01, so a quick answer shows
    // the code without the prompt flashing up first.
    ui().advance(2.0);
    EXPECT_TRUE(codeScreen()->waitPrompt()->isHidden());
    ui().advance(0.01);
    EXPECT_FALSE(codeScreen()->waitPrompt()->isHidden());
    EXPECT_EQ(codeScreen()->waitPrompt()->promptText(), "AccountConnecting");

    service.release();
    ASSERT_TRUE(spinUntil([&] { return codeShown(); }));
    EXPECT_TRUE(codeScreen()->waitPrompt()->isHidden());
    EXPECT_EQ(codeScreen()->alertControl()->title(), "AccountCodeTitleOAuth2DP");
    EXPECT_EQ(codeScreen()->alertControl()->primaryText(), "Go to " + service.url("/device"));
    const std::string code = userCode();
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the rest of the code open.
    EXPECT_EQ(code.rfind("WDJB-", 0), 0u) << code;
    ASSERT_EQ(codeRequests(), 1u);
    EXPECT_EQ(service.requestsTo("/device/code")[0].body, "client_id=dev%20client&scope=a%2Fb");
    EXPECT_EQ(service.requestsTo("/device/code")[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(codeScreen()->retryInterval(), 5);

    // The code has not been decided yet, and the service's pending answer must leave both the code
    // and the polling in place.
    poll(5);  // still pending
    EXPECT_TRUE(codeShown());
    EXPECT_TRUE(codeScreen()->isPolling());
    ASSERT_TRUE(service.decide(code, true));
    // The approval alone changes nothing on the screen. At 4.9 seconds the count is still the 1
    // from the first poll; the remaining 0.1 completes the 5-second interval and brings the
    // second.
    ui().advance(4.9);
    ui().runUntilIdle();
    EXPECT_EQ(tokenRequests(), 1u);
    ui().advance(0.1);
    ASSERT_TRUE(spinUntil([&] { return signedIn; }));
    EXPECT_EQ(tokenRequests(), 2u);
    EXPECT_EQ(oauth()->accountChangedState(), 1);
    // The finished sign-in leaves the next screen on top of the stack in place of the code screen.
    EXPECT_NE(dynamic_cast<signintest::SecureScreen*>(ui().stack().peekController()), nullptr);

    // Nothing secret went into a log line or the account file.
    auto account = pf::Ref<KRXOAuth2Account>(oauth()->oauthAccount());
    const std::string refresh = account->refreshToken().value_or("?");
    const std::string access = account->accessToken().value_or("?");
    const std::string logText = allLogText();
    const std::string file = accountFile(*account);
    EXPECT_FALSE(file.empty());
    // The codes count as secrets beside the tokens: the device code with the client identifier is
    // enough to ask for tokens once the user has approved.
    for (const std::string& secret : {refresh, access, code, std::string("DC1")}) {
        EXPECT_EQ(logText.find(secret), std::string::npos) << secret;
        EXPECT_EQ(file.find(secret), std::string::npos) << secret;
    }
    EXPECT_EQ(keychainValue(*account)[kKRXOAuth2RefreshTokenKey].stringValue(), refresh);
}

TEST_F(KRXOAuth2CodeScreen, IntervalIsAtLeastFiveSecondsAndSlowDownStretchesIt) {
    // Both values are below the minimum, 3 as too short and 0 as no interval at all, and both must
    // become 5 seconds.
    for (int interval : {3, 0}) {
        SCOPED_TRACE(interval);
        // The token entry is a list, so the first poll gets its first answer and the second poll
        // the next one.
        service.setScript(Value::dictionary(
            {{"device", Value::dictionary({{"merge", Value::dictionary({{"interval", interval}})}})},
             {"token", Value::array({Value::dictionary({{"json", Value::dictionary({{"error", "slow_down"}})}}),
                                     Value::dictionary({{"json", Value::dictionary({{"error", "slow_down"}})}})})}}));
        showCode();
        EXPECT_EQ(codeScreen()->retryInterval(), 5);
        // For 3 only the raised minimum is checked. The screen is left before its first poll, so
        // the next round starts from the root screen with no token request counted.
        if (interval == 3) {
            ui().press(kGXRemoteMenuButton);
            ui().runUntilIdle();
            ASSERT_TRUE(onRoot());
            continue;
        }
        poll(5);
        // Each slow_down multiplies the interval by 1.5: 5 becomes 7.5, and the second one makes
        // it 11.25.
        EXPECT_EQ(codeScreen()->retryInterval(), 7.5);
        // At 7.4 seconds the old interval of 5 would already have brought another request, so the
        // unchanged count proves the longer one is in use; 0.1 more completes it.
        ui().advance(7.4);
        ui().runUntilIdle();
        EXPECT_EQ(tokenRequests(), 1u);
        poll(0.1);
        EXPECT_EQ(codeScreen()->retryInterval(), 11.25);
        EXPECT_TRUE(codeScreen()->isPolling());
    }
}

TEST_F(KRXOAuth2CodeScreen, RefusalClearsTheCodeAndOKAsksForANewOne) {
    showCode();
    ASSERT_TRUE(service.decide(userCode(), false));
    // Starts with a text so that a dialog that never opened is not mistaken for a code that was
    // cleared.
    std::optional<std::string> codeAtDialog = std::string("unset");
    answerDialog([&] {
        // The code must be read while the dialog is open. After OK a new one is fetched, and the
        // gap would no longer be visible.
        codeAtDialog = oauth()->code();
        ui().press(kGXRemotePlayPauseSelectButton);
    });
    poll(5);
    // The second device request together with a visible code shows that OK started over and did
    // not bring the old code back.
    ASSERT_TRUE(spinUntil([&] { return codeRequests() == 2 && codeShown(); }));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "AccountCodeAuthorizationFailureTitle2DP");
    EXPECT_EQ(dialogs[0].options, std::vector<std::string>{"OK"});
    EXPECT_FALSE(codeAtDialog.has_value());
    EXPECT_TRUE(oauth()->code().has_value());
}

TEST_F(KRXOAuth2CodeScreen, AnExpiredCodeMakesNoRequestAndMenuEndsTheSignIn) {
    // With a lifetime of 600 and an interval of 300 seconds, the first poll falls inside the
    // lifetime and the second is due just as the code expires.
    service.setScript(rule("device", Value::dictionary({{"merge", Value::dictionary({{"expires_in", 600}, {"interval", 300}})}})));
    showCode();
    EXPECT_EQ(oauth()->codeExpiresIn(), 600);
    poll(300);
    EXPECT_TRUE(codeScreen()->isPolling());
    // The answer is set up before the clock moves, as the expiry opens the dialog during that
    // step.
    answerDialogWith(kGXRemoteMenuButton);
    ui().advance(300);
    ASSERT_TRUE(spinUntil([&] { return onRoot(); }));
    // Only the poll at 300 seconds reached the service; at 600 the expiry was noticed without
    // asking it.
    EXPECT_EQ(tokenRequests(), 1u);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].primary, "AccountCodeAuthorizationFailureInstructions2DP");
    // Leaving the failure dialog with Menu reports a failure. Leaving the code screen itself with
    // Menu counts as a cancellation instead.
    EXPECT_EQ(outcomes.back(), GXAccountAuthenticationFailedNotification);
    EXPECT_FALSE(oauth()->code());
}

TEST_F(KRXOAuth2CodeScreen, CodeLifetimeComesFromTheAnswerOr1800) {
    // A lifetime of 0 and a missing one are treated alike and become 1800 seconds; 600 is taken
    // over unchanged.
    struct Case {
        Value rule;
        double lifetime;
    } cases[] = {
        {Value::dictionary({{"merge", Value::dictionary({{"expires_in", 600}})}}), 600},
        {Value::dictionary({{"merge", Value::dictionary({{"expires_in", 0}})}}), 1800},
        {Value::dictionary({{"omit", Value::array({"expires_in"})}}), 1800},
    };
    for (const auto& c : cases) {
        service.setScript(rule("device", c.rule));
        showCode();
        EXPECT_EQ(oauth()->codeExpiresIn(), c.lifetime);
        // Menu returns to the root screen, so each row begins with a new screen and a new code.
        ui().press(kGXRemoteMenuButton);
        ui().runUntilIdle();
        ASSERT_TRUE(onRoot());
    }
}

TEST_F(KRXOAuth2CodeScreen, PoppingWhileAPollIsPendingStopsPolling) {
    service.setScript(rule("token", Value::dictionary({{"hold", true}})));
    showCode();
    ui().advance(5);
    // Makes sure the poll is really under way before the screen is left, which is the case this
    // test is about.
    ASSERT_TRUE(spinUntil([&] { return tokenRequests() == 1; }));
    ui().press(kGXRemoteMenuButton);
    ui().runUntilIdle();
    EXPECT_TRUE(onRoot());
    EXPECT_EQ(outcomes.back(), GXAccountAuthenticationCancelledNotification);
    // Lets the held answer arrive after the screen has gone.
    service.release();
    ASSERT_TRUE(spinUntil([&] { return !oauth()->isAuthenticating(); }));
    // A minute is twelve times the 5-second interval, so a timer that was still running would show
    // up as further requests.
    ui().advance(60);
    ui().runUntilIdle();
    EXPECT_EQ(tokenRequests(), 1u);
    // The late answer must not add a second outcome to the cancellation already reported.
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(KRXOAuth2CodeScreen, AStoredAccountRefreshesWithoutACode) {
    storedOAuthAccount("RT1");
    pushOAuthScreen();
    ui().advance(0.01);
    ASSERT_TRUE(spinUntil([&] { return signedIn; }));
    // The stored refresh token is tried first, so the device endpoint is not contacted at all.
    EXPECT_EQ(codeRequests(), 0u);
    ASSERT_EQ(tokenRequests(), 1u);
    EXPECT_EQ(service.requestsTo("/token")[0].body, "refresh_token=RT1&client_id=dev%20client&grant_type=refresh_token");
    EXPECT_EQ(oauth()->accountChangedState(), 2);
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(KRXOAuth2CodeScreen, ARefusedRefreshIsNotRetriedAndOKStartsOverWithACode) {
    // The service refuses the stored token with invalid_grant, an answer that repeating the same
    // request could not improve.
    service.setScript(rule("refresh", Value::dictionary({{"status", 400}, {"json", Value::dictionary({{"error", "invalid_grant"}})}})));
    storedOAuthAccount("RT1");
    answerDialogWith(kGXRemotePlayPauseSelectButton);
    pushOAuthScreen();
    ui().advance(0.01);
    ASSERT_TRUE(spinUntil([&] { return codeShown(); }));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "AccountCodeAuthorizationFailureTitle2DP");
    // One token request and one code request: the refused refresh was not repeated, and OK led to
    // the device code path although an account is stored.
    EXPECT_EQ(tokenRequests(), 1u);
    EXPECT_EQ(codeRequests(), 1u);
}

TEST_F(KRXOAuth2CodeScreen, EndpointsThatMayNotCarrySecretsMakeNoRequest) {
    // With a stored account the sign-in would begin by sending the refresh token, so these
    // endpoints must be rejected before that request is made.
    storedOAuthAccount("RT1");
    for (const char* endpoint : {"http://example.test/token", "ftp://127.0.0.1/token"}) {
        SCOPED_TRACE(endpoint);
        resources.setObjectForKey(endpoint, "tokenEndpointOAuth2");
        // The manager is made again after the table has changed, so that the sign-in runs with the
        // new endpoint.
        oauthManager = makeManager(accounts);
        // The dialogs are collected over all rounds, so each round looks for one more than it
        // found at its start.
        const size_t seen = dialogs.size();
        answerDialogWith(kGXRemoteMenuButton);
        pushOAuthScreen();
        ui().advance(0.01);
        ASSERT_TRUE(spinUntil([&] { return onRoot() && dialogs.size() == seen + 1; }));
        EXPECT_EQ(dialogs.back().primary, "AccountCodeAuthorizationFailureInstructions2DP");
        EXPECT_EQ(outcomes.back(), GXAccountAuthenticationFailedNotification);
    }
    // Counts requests to any address, so neither the refresh nor a device request went out as a
    // fallback.
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(KRXOAuth2CodeScreen, CodeAnswersThatFail) {
    struct Case {
        const char* name;
        Value rule;
        // True means that the dialog shows the general instructions, as there is no error to
        // describe. The rows with an error, unreadable JSON or access_denied, must show some other
        // text.
        bool instructions;  // failed without an error
    } cases[] = {
        {"not JSON", Value::dictionary({{"body", "<html>"}}), false},
        {"refused", Value::dictionary({{"status", 400}, {"json", Value::dictionary({{"error", "access_denied"}})}}), false},
        {"no user code", Value::dictionary({{"omit", Value::array({"user_code"})}}), true},
        {"empty device code", Value::dictionary({{"merge", Value::dictionary({{"device_code", ""}})}}), true},
        {"status 500", Value::dictionary({{"status", 500}}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.setScript(rule("device", c.rule));
        const size_t seen = dialogs.size();
        answerDialogWith(kGXRemoteMenuButton);
        pushOAuthScreen();
        ui().advance(0.01);
        ASSERT_TRUE(spinUntil([&] { return onRoot() && dialogs.size() == seen + 1; }));
        // Comparing two truth values checks both directions: the general text must appear where it
        // is expected and must be absent from the other rows.
        EXPECT_EQ(dialogs.back().primary == "AccountCodeAuthorizationFailureInstructions2DP", c.instructions)
            << dialogs.back().primary;
    }
    // Without a usable device code there is nothing to exchange, so polling never begins in any of
    // the rows.
    EXPECT_EQ(tokenRequests(), 0u);
}
