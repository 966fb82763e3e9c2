/*
 * Runs script statements against the `krx.duzuraz` object in a script context and checks what
 * reaches the facade and what comes back to the script's callbacks. A statement is evaluated
 * through `json()`, which returns its value and then waits for the contexts' unfinished work.
 * Answers arrive later, as notifications posted by the facade or by the test, or through the
 * replaceable media function, and `record` appends them to the script array `calls`. That array,
 * the facade's identity values, the merchant coordinator and the media function are shared state,
 * so the destructor resets what lives outside the script. The last test calls the value conversion
 * directly, without a context.
 */
#include "Duzuraz/KRXJSDuzuraz.h"

#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/KRXCarrowMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "platform/base/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "tests/Duzuraz/support/CoordinatorCarrow.h"
#include "tests/Duzuraz/support/FacadeFixture.h"
#include "tests/Duzuraz/support/ScriptedAccountBridge.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace duzuraztest {
namespace {

// What a script sees of a raised exception: its message, or "none".
std::string raised(const std::string& statement) {
    // The function wrapper keeps variables of the statement local and lets one string hold several
    // statements, as the self-referring `loop` case does. A thrown value without a `message`, such
    // as a plain string, is reported through `String(e)`.
    return "(function(){ try { " + statement + "; return 'none'; } catch (e) { return e.message !== undefined ? e.message : String(e); } })()";
}

// A native object no script value stands for.
class Opaque final : public pf::Object {};

// The Duzuraz channel's application context over the facade, whose notifications the fixture
// records; the script keeps what its callbacks got in `calls`.
class KRXJSDuzurazTest : public FacadeFixture {
protected:
    // The merchant has to exist before `make()`, which builds the context from it. The last line
    // creates `calls` and `record` as globals by assigning undeclared names, so later statements
    // of the same context can reach them. `record` stores its first two arguments as a pair; a
    // missing one shows as null once the array is written as JSON.
    KRXJSDuzurazTest() {
        KRXJSInstallDuzurazObject();
        carrow = coordinatorsCarrowMerchant(pf::Value::dictionary({{"menu-title", "Duzuraz"}}));
        EXPECT_TRUE(carrow);
        context = make(carrow);
        EXPECT_EQ(json("(calls = [], record = function(n, i) { calls.push([n, i]); }, typeof record)"), "\"function\"");
    }
    // The media function goes first: a test may have installed a lambda that refers to locals of
    // its body, and those are gone by now.
    ~KRXJSDuzurazTest() override {
        KRXJSDuzurazSetMediaAsyncForTesting(nullptr);
        for (const pf::Ref<KRXJSContext>& made : contexts) {
            bool gone = false;
            // Destruction reports its end through a callback that writes to the local `gone`, so
            // the loop waits for it before that variable leaves its scope.
            made->destroy([&] { gone = true; });
            EXPECT_TRUE(runUntil([&] { return gone; }));
        }
        // Cleared so that the next test again reads null for values it has not set. `carrow` is
        // released before the coordinator singleton is dropped.
        facade->setEsn(std::nullopt);
        facade->setDuzurazIdValue(std::nullopt);
        facade->setSecureDuzurazIdValue(std::nullopt);
        carrow = nullptr;
        KRXMerchantCoordinator::setSingleton(nullptr);
    }

    // The context is also kept in `contexts`, so the destructor tears down extra contexts made for
    // other merchants and not just the main one.
    pf::Ref<KRXJSContext> make(const pf::Ref<KRXMerchant>& merchant) {
        pf::Ref<KRXJSContext> made = KRXJSContext::contextWithConfigurationMerchant(0, merchant);
        EXPECT_TRUE(made);
        contexts.push_back(made);
        return made;
    }
    // The expression's value as JSON, read in the context; then what it left for the main thread
    // (the facade's calls) has run.
    std::string json(const std::string& expression, const pf::Ref<KRXJSContext>& in = nullptr) {
        // The text is taken before the wait below. Effects of work the expression started are
        // therefore not in this result and show in a later `json()` or `calls()`.
        std::string text = vtest::scriptJSON(in ? in : context, expression);
        EXPECT_TRUE(runUntil([] { return !KRXJavaScriptContext::anyContextHasUnfinishedWork(); }));
        return text;
    }
    std::string calls() { return json("calls"); }
    // Polls with `scriptJSON` directly, because `json()` would start a second `runUntil` inside
    // this one. The comparison is on the exact JSON text, so an extra or reordered entry makes it
    // time out.
    bool callsBecome(const std::string& expected) {
        return runUntil([&] { return vtest::scriptJSON(context, "calls") == expected; });
    }
    // Posts with the facade as the sender, so a listener cannot tell it from the facade's own
    // notification.
    void postFromFacade(const std::string& name, pf::Value userInfo = pf::Value()) {
        facade->postNotificationNameObjectUserInfo(name, facade, std::move(userInfo));
    }

    // Captures both components, since one test needs to prove that a value appears in neither of
    // them.
    LogCapture log{kKRXJSLogComponent, kKRXSystemLog};
    pf::Ref<KRXCarrowMerchant> carrow;
    pf::Ref<KRXJSContext> context;
    std::vector<pf::Ref<KRXJSContext>> contexts;
};

}  // namespace

TEST_F(KRXJSDuzurazTest, WrongArgumentsRaiseBeforeAnythingReachesTheFacade) {
    // The right side is the exact message, so a change of wording in one function shows up here.
    // Callback arguments fail in two ways: `5` and `'x'` are not objects at all, while `{}` and
    // `[]` are objects that cannot be called. `mediaAsyncWithParams(null, 5)` complains about the
    // second argument because null is accepted as the first.
    const std::pair<const char*, const char*> cases[] = {
        {"krx.duzuraz.loginWithTokens('x', record)", "loginWithTokens expected argument 1 to be a dictionary but got a string"},
        {"krx.duzuraz.loginWithTokens({})", "loginWithTokens expected 2 arguments but got 1"},
        {"krx.duzuraz.loginWithTokens({}, 5)", "loginWithTokens expected argument be a callback function but it's not even an object."},
        {"krx.duzuraz.loginWithTokens({}, {})", "loginWithTokens expected argument to be a callback function but it's not."},
        {"krx.duzuraz.loginWithCredentials('ann', 5, record)", "loginWithCredentials expected argument 2 to be a string but got a integer"},
        {"krx.duzuraz.loginWithCredentials(null, 'pw', record)", "loginWithCredentials expected argument 1 to be a string but got a null"},
        {"krx.duzuraz.loginWithCredentials('ann', 'pw')", "loginWithCredentials expected 3 arguments but got 2"},
        {"krx.duzuraz.loginWithCredentials('ann', 'pw', 'f')", "loginWithCredentials expected argument be a callback function but it's not even an object."},
        {"krx.duzuraz.loginRequired()", "loginRequired expected 1 argument but got 0"},
        {"krx.duzuraz.loginRequired([])", "loginRequired expected argument to be a callback function but it's not."},
        {"krx.duzuraz.logout('x')", "logout expected argument be a callback function but it's not even an object."},
        {"krx.duzuraz.logout(record, record)", "logout expected 1 argument but got 2"},
        {"krx.duzuraz.audioSelect([], record)", "audioSelect expected argument 1 to be dictionary but got array"},
        {"krx.duzuraz.audioSelect({})", "audioSelect expected 2 arguments but got 1"},
        {"krx.duzuraz.audioSelect({}, 1)", "audioSelect expected argument be a callback function but it's not even an object."},
        {"krx.duzuraz.subtitleSelect({}, 1)", "subtitleSelect expected 1 argument but got 2"},
        {"krx.duzuraz.subtitleSelect('en')", "subtitleSelect expected argument 1 to be dictionary but got string"},
        {"krx.duzuraz.log(3)", "log expected argument to be dictionary but got integer"},
        {"krx.duzuraz.log()", "log expected 1 argument but got 0"},
        {"krx.duzuraz.mediaAsyncWithParams(5, record)", "mediaAsyncWithParams expected args[0] to be a dictionary"},
        {"krx.duzuraz.mediaAsyncWithParams(null, 5)", "mediaAsyncWithParams expected args[1] to be a callback"},
        {"krx.duzuraz.mediaAsyncWithParams(null)", "mediaAsyncWithParams expected 2 arguments but got 1"},
        // A conversion's own exception stands.
        {"var loop = {}; loop.self = loop; krx.duzuraz.audioSelect(loop, record)", "KRXYXObjectFromJSValue exceeded the maximum nesting depth"},
    };
    for (const auto& [statement, message] : cases) {
        SCOPED_TRACE(statement);
        const std::string got = json(raised(statement));
        // `rfind` at position 0 is a prefix test. For the conversion's own exception the check is
        // merely that something was raised; the other rows must match word for word, including the
        // quotes JSON puts around a string.
        if (std::string(message).rfind("KRXYXObjectFromJSValue", 0) == 0)
            EXPECT_NE(got, "\"none\"");
        else
            EXPECT_EQ(got, "\"" + std::string(message) + "\"");
    }
    // Lets queued main-loop work run first; otherwise a call still on its way to the facade would
    // be missed by the check for posted names.
    drainMainLoop();
    EXPECT_TRUE(names().empty()) << "the facade was called";
    EXPECT_EQ(calls(), "[]");
}

TEST_F(KRXJSDuzurazTest, TheFirstNotificationEndsASignIn) {
    // A started facade whose bridge never answers: the sign-in waits until its time-out.
    ManualClockScope clock;
    auto bridge = std::make_shared<ScriptedAccountBridge>();
    DuzurazAccountBridge::setShared(bridge);
    facade->setVimmera(true);
    facade->setRuntimeState(2);
    EXPECT_EQ(json("krx.duzuraz.loginWithCredentials('ann', 'pw', record)"), "undefined");
    drainMainLoop();
    // Nothing has been posted after the drain, so the request is still pending and the
    // notification below is the first one its listener sees.
    EXPECT_TRUE(names().empty());

    // The user id doubles as the marker that the log check below searches for.
    postFromFacade(DuzurazDidLoginNotification, pf::Value::dictionary({{"DuzurazUserId", "u-secret"}}));
    ASSERT_TRUE(callsBecome(R"([["DuzurazDidLoginNotification",{"DuzurazUserId":"u-secret"}]])")) << calls();
    // The facade's own failure comes after: nobody listens any more.
    clock.advance(kDuzurazAccountFlowTimeout + 1);
    // Waiting for the failure proves that the time-out really fired. Without it the unchanged
    // `calls` would say nothing about whether the listener had been removed.
    ASSERT_TRUE(waitFor(DuzurazDidFailLoginNotification));
    drainMainLoop();
    EXPECT_EQ(calls(), R"([["DuzurazDidLoginNotification",{"DuzurazUserId":"u-secret"}]])");
    EXPECT_TRUE(log.contains(3, kKRXSystemLog, "Duzuraz executing loginWithCredentials callback. DuzurazDidLoginNotification"));
    // The script receives the user id, but the log may carry the notification's name alone; both
    // captured components are searched line by line.
    for (const std::string& component : {std::string(kKRXSystemLog), std::string(kKRXJSLogComponent)})
        for (const std::string& line : log.linesOf(component)) EXPECT_EQ(line.find("u-secret"), std::string::npos) << line;

    // The fixture's destructor does not touch the runtime state, the purged identity or the shared
    // bridge, so this test puts them back itself.
    facade->setRuntimeState(0);
    facade->purgeIdentity();
    DuzurazAccountBridge::setShared(nullptr);
}

TEST_F(KRXJSDuzurazTest, AFailureReachesTheScriptWithItsError) {
    // Not started: each request fails at once, with the facade's error as a dictionary.
    struct Case {
        // One request with the notification that must end it and the opposite one, which is posted
        // afterwards to show that a single answer removes both listeners.
        const char* call;
        const char* failure;
        const char* success;
    };
    const Case cases[] = {
        {"krx.duzuraz.logout(record)", DuzurazDidFailLogoutNotification, DuzurazDidLogoutNotification},
        {"krx.duzuraz.loginWithTokens({token: 't'}, record)", DuzurazDidFailLoginWithTokensNotification,
         DuzurazDidLoginWithTokensNotification},
        {"krx.duzuraz.loginWithCredentials('ann', 'pw', record)", DuzurazDidFailLoginNotification, DuzurazDidLoginNotification},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The fixture's record and the script's array are both emptied for each request, so that
        // `first()` and `calls[0]` below belong to this one.
        clearPosted();
        json("calls = []");
        json(c.call);
        ASSERT_TRUE(waitFor(c.failure));
        // A separate wait, because the fixture can see the notification before the script's
        // callback has run.
        ASSERT_TRUE(runUntil([&] { return vtest::scriptJSON(context, "calls.length") == "1"; }));
        // A late success of the same request reaches nobody.
        postFromFacade(c.success);
        drainMainLoop();
        EXPECT_EQ(json("calls.length"), "1");
        // The error the fixture recorded supplies the expected values, so the test checks that
        // domain, code and description survive the conversion without fixing their contents.
        const pf::Ref<pf::Error> error = errorOf(first(c.failure));
        ASSERT_TRUE(error);
        EXPECT_EQ(json("[calls[0][0], calls[0][1].error.domain, calls[0][1].error.code, calls[0][1].error.localizedDescription]"),
                  pf::format(R"(["%@","%@",%ld,"%@"])", c.failure, error->domain(), static_cast<long>(error->code()),
                             error->localizedDescription()));
    }
}

TEST_F(KRXJSDuzurazTest, SelectionsAndMediaPreparation) {
    // The playback manager answers audio selections, not the facade: any sender counts.
    EXPECT_EQ(json("krx.duzuraz.audioSelect({AudioBcp47: 'de'}, record)"), "undefined");
    drainMainLoop();
    // Sent with a null sender and no user info. The listener must accept it all the same, and the
    // missing user info reaches the callback as null.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(DuzurazDidMediaSelectAudioNotification, nullptr,
                                                                                pf::Value());
    EXPECT_TRUE(callsBecome(R"([["DuzurazDidMediaSelectAudioNotification",null]])")) << calls();

    // Subtitles give no answer.
    EXPECT_EQ(json("krx.duzuraz.subtitleSelect({SubtitleBcp47: 'fr'})"), "undefined");
    drainMainLoop();
    // Still the one entry from the audio selection: `subtitleSelect` takes no callback and adds
    // nothing.
    EXPECT_EQ(json("calls.length"), "1");

    // Null parameters are taken; the facade answers neither result nor error.
    EXPECT_EQ(json("(calls = [], krx.duzuraz.mediaAsyncWithParams(null, record))"), "null");
    // One call with two nulls, which differs from no call at all: the callback is answered even
    // when there is neither a result nor an error.
    EXPECT_TRUE(callsBecome("[[null,null]]")) << calls();

    // An empty `expected` marks the case where the script gets an error text whose wording is not
    // fixed. An error object arrives as one string made of code and description, so code 42 with
    // "No title" becomes "42: No title".
    struct Case {
        const char* name;
        pf::Value result;
        pf::Value error;
        std::string expected;
    };
    const Case cases[] = {
        {"result", pf::Value::dictionary({{"cached", 1}}), pf::Value(), R"([[{"cached":1},null]])"},
        {"error", pf::Value(), pf::Value(pf::Ref<pf::Object>(pf::Error::withDescription("DuzurazErrorDomain", 42, "No title"))),
         R"([[null,"42: No title"]])"},
        {"unconvertible result", pf::Value(pf::Ref<pf::Object>(pf::make<Opaque>())), pf::Value(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Value params;
        // The lambda refers to this round's `params` and `c`, so it must not be called once the
        // round is over. The next round replaces it, and the fixture's destructor removes the last
        // one.
        KRXJSDuzurazSetMediaAsyncForTesting([&](const pf::Value& given, auto completion) {
            params = given;
            completion(c.result, c.error);
            completion(c.result, c.error);  // a second answer is dropped
        });
        EXPECT_EQ(json("(calls = [], krx.duzuraz.mediaAsyncWithParams({preCacheItems: [{movieid: 7}]}, record))"), "null");
        ASSERT_TRUE(runUntil([&] { return vtest::scriptJSON(context, "calls.length") == "1"; }));
        drainMainLoop();
        // Shows that nested script values arrive intact on the native side: an array holding a
        // dictionary holding the number 7.
        EXPECT_EQ(params["preCacheItems"][0]["movieid"].intValue(), 7);
        if (!c.expected.empty()) {
            EXPECT_EQ(calls(), c.expected);
        } else {
            // A result that cannot be turned into a script value becomes an error: the first
            // argument is null and the second a string.
            EXPECT_EQ(json("[calls[0][0], typeof calls[0][1]]"), R"([null,"string"])");
        }
        // Checked after the drain, so a second answer would have had its chance to arrive.
        EXPECT_EQ(json("calls.length"), "1");
    }
}

TEST_F(KRXJSDuzurazTest, ValuesAndWhoGetsTheObject) {
    facade->setEsn(std::string("VMR-ESN-1"));
    facade->setDuzurazIdValue(std::string("id-1"));
    // An identity value that was not set reads as null in the script, as the third one does here.
    EXPECT_EQ(json("[krx.duzuraz.esn, krx.duzuraz.duzurazIdValue, krx.duzuraz.secureDuzurazIdValue]"),
              R"(["VMR-ESN-1","id-1",null])");
    facade->setSecureDuzurazIdValue(std::string("sid-2"));
    EXPECT_EQ(json("krx.duzuraz.secureDuzurazIdValue"), "\"sid-2\"") << "read at each access";
    // `delete` answers false and the object keeps working, so a script cannot remove
    // `krx.duzuraz`.
    EXPECT_EQ(json("[delete krx.duzuraz, typeof krx.duzuraz.logout, String(krx.duzuraz)]"),
              R"([false,"function","[object KRXPlayer]"])");
    // The channel sets its relay on the object.
    EXPECT_EQ(json("(krx.duzuraz.onSDKNotification = function() {}, typeof krx.duzuraz.onSDKNotification)"), "\"function\"");

    // The object was installed once for all contexts, yet a context of another merchant does not
    // see it: access depends on the merchant the context was made with.
    pf::Ref<vtest::ScriptTestMerchant> other = vtest::makeScriptMerchant("other");
    EXPECT_EQ(json("typeof krx.duzuraz", make(other)), "\"undefined\"");
}

TEST_F(KRXJSDuzurazTest, ACallbackThatRaisesIsLogged) {
    // The facade is not started, so the logout fails at once and its callback is called without
    // further help.
    json("krx.duzuraz.logout(function() { throw new Error('broken'); })");
    ASSERT_TRUE(waitFor(DuzurazDidFailLogoutNotification));
    // Polled, as the log line may come after the notification. Both the fixed beginning and the
    // script's own message have to be in the same line.
    ASSERT_TRUE(runUntil([&] {
        for (const std::string& line : log.linesOf(kKRXJSLogComponent))
            if (line.rfind("Exception calling logout callback. ", 0) == 0 && line.find("broken") != std::string::npos) return true;
        return false;
    }));
}

TEST(DuzurazScriptValue, ErrorsBecomeDictionaries) {
    const pf::Value error(pf::Ref<pf::Object>(pf::Error::withDescription("D", 3, "Three")));
    // An error is placed directly in the dictionary and again inside a list, to show that the
    // conversion goes into nested containers while plain numbers pass unchanged.
    const pf::Value converted = DuzurazScriptValueFromUserInfo(
        pf::Value::dictionary({{"error", error}, {"list", pf::Value::array({error, 1})}, {"n", 2}}));
    const pf::Value expected = pf::Value::dictionary({{"domain", "D"}, {"code", 3}, {"localizedDescription", "Three"}});
    EXPECT_EQ(converted["error"], expected);
    EXPECT_EQ(converted["list"][0], expected);
    EXPECT_EQ(converted["list"][1].intValue(), 1);
    EXPECT_EQ(converted["n"].intValue(), 2);
    // Null user info stays null rather than becoming an empty dictionary.
    EXPECT_TRUE(DuzurazScriptValueFromUserInfo(pf::Value()).isNull());
}

}  // namespace duzuraztest
