/*
 * Checks the `lmrs` object that a store channel's script sees: who gets it, what it reads from
 * accounts, settings and restrictions, and how it hands out media tokens. Tests set native state
 * through shared singletons, then read the script's view as JSON; in the other direction, script
 * assignments are checked on the native side. Changes reach the script through posted
 * notifications and callbacks, so these tests wait on a script variable before they compare. State
 * put into a shared object has to be taken back or replaced, since it outlives the single test.
 */
#include "channels/script/KRXJSLumoraStore.h"
#include "channels/script/KRXJSWatchListSettingsInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXStoreURLBag.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVDevice.h"
#include "media/model/GXMediaType.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/channels/script/StoreScriptTestSupport.h"

namespace {

class KRXJSLumoraStoreTest : public vtest::StoreScriptTest {
protected:
    // The account becomes active last, so whoever reacts to that change finds the identifier and
    // profile already set. Calling it again with the same name and another profile replaces what
    // the script reads for that account.
    pf::Ref<QVAccount> signIn(const std::string& name, int64_t identifier, QVAccount::Profile profile = {}) {
        pf::Ref<QVAccount> account = QVAccountStore::defaultStore()->accountWithName(name);
        account->setUniqueIdentifier(identifier);
        account->setProfile(std::move(profile));
        QVAccountStore::defaultStore()->setActiveAccount(account);
        return account;
    }
    // Searches the whole log collected so far, so the text looked for must be specific enough that
    // no earlier step could have written it.
    bool logContains(const std::string& text) { return allLogText().find(text) != std::string::npos; }
};

// Replaces the watch list's answer with a fixed yes, so the private mode flag can be tested
// without any real watch list.
class PrivateModeOn final : public KRXJSWatchListSettingsInterface {
public:
    bool privateModeEnabled() override { return true; }
};

}  // namespace

TEST_F(KRXJSLumoraStoreTest, OnlyTheStoreChannelGetsTheStoreObject) {
    EXPECT_EQ(json("[typeof lmrs, typeof lmrs.URLBag, typeof lmrs.MediaToken, typeof lmrs.MediaTokenService,"
                   " typeof lmrs.QVURLRequestProperties, typeof lmrs.QVURLConnectionRequest]"),
              "[\"object\",\"object\",\"object\",\"object\",\"object\",\"object\"]");
    // `delete` yields false for a property that cannot be removed, so a script cannot drop the
    // store object.
    EXPECT_EQ(json("delete lmrs"), "false");
    // The comma expression first tries to delete the function and then asks for its type;
    // `function` shows that the member survived.
    EXPECT_EQ(json("[lmrs.makeStoreXMLHttpRequest() instanceof XMLHttpRequest, (delete lmrs.makeStoreXMLHttpRequest, typeof lmrs.makeStoreXMLHttpRequest)]"),
              "[true,\"function\"]");
    pf::Ref<KRXJSContext> other = make(vtest::makeScriptMerchant("other"));
    ASSERT_TRUE(other);
    EXPECT_EQ(vtest::scriptJSON(other, "typeof lmrs"), "\"undefined\"");
    // The store object itself refuses a context of another channel, whoever asks.
    std::atomic<bool> refused{false};
    // The flag turns true only when the initialiser returns nothing. Had it made an object, the
    // flag would stay false and the wait below would fail. It is atomic because the lambda may run
    // on another thread than the one waiting.
    other->evaluate([&](JSContextRef js) { refused = !KRXJSLumoraStore::initWithContextJsContext(*other, js); });
    ASSERT_TRUE(spinMainUntil([&] { return refused.load(); }));
    EXPECT_TRUE(logContains("Unauthorized attempt to load lmrs object for merchant other")) << allLogText();
}

TEST_F(KRXJSLumoraStoreTest, AccountChangesReachTheScriptOnlyWhenTheAccountDiffers) {
    // Alice signs in before the context is made, so the new context starts out knowing her and the
    // first notification brings no difference. The count then goes 0 for alice again, 1 for
    // nobody, still 1 for nobody a second time, and 2 for bob.
    pf::Ref<QVAccount> alice = signIn("alice", 1001);
    pf::Ref<KRXJSContext> fresh = make(storeMerchant);
    // The helpers `run`, `json` and `waitFor` work on this member, so the fresh context has to
    // take its place before the callback is set.
    context = fresh;
    ASSERT_TRUE(run("var changes = 0; lmrs.onAccountChange = function() { changes++; };"));
    // The same account still active: nothing to tell.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(QVAccountStoreChangedNotification,
                                                                       QVAccountStore::defaultStore().get());
    QVAccountStore::defaultStore()->setActiveAccount(nullptr);
    ASSERT_TRUE(waitFor("changes == 1"));
    QVAccountStore::defaultStore()->setActiveAccount(nullptr);
    signIn("bob", 1002);
    ASSERT_TRUE(waitFor("changes == 2"));
    // A marker through the same queue: every notification before it has been handled.
    ASSERT_TRUE(run("var marker = true;"));
    // Comparing only after the marker matters: the wait above ends as soon as the count is 2 and
    // would not notice a third call still on its way.
    EXPECT_EQ(json("[changes, lmrs.DSID]"), "[2,\"1002\"]");
}

TEST_F(KRXJSLumoraStoreTest, AccountInfoNamesOnlyWhatTheAccountHas) {
    // Nobody signed in: no store front either, whatever store front the box itself was given.
    const std::optional<std::string> boxStoreFront = QVDevice::currentDevice()->storeFrontIdentifier();
    // The device object is shared, so its own value was saved above and is put back right after
    // the check. The script must answer null although the box has a store front.
    QVDevice::currentDevice()->setStoreFrontIdentifier("143455-1,29");
    EXPECT_EQ(json("[lmrs.accountInfo, lmrs.DSID, lmrs.storefront]"), "[{},null,null]");
    QVDevice::currentDevice()->setStoreFrontIdentifier(boxStoreFront);
    struct Case {
        QVAccount::Profile profile;
        const char* info;
    };
    // The last profile number selects the scope: 0 reads as `production`, 1 as `sandbox`, and 2
    // leaves the member out. A name or credit text that is not set is missing from the object too,
    // not present as null.
    const Case cases[] = {
        {{"Ann", "Lee", "$5.00", 0},
         R"({"DSID":"1001","creditsString":"$5.00","firstName":"Ann","lastName":"Lee","scope":"production","storefront":"143441-1,29","zeltoId":"alice"})"},
        {{"Ann", std::nullopt, std::nullopt, 1},
         R"({"DSID":"1001","firstName":"Ann","scope":"sandbox","storefront":"143441-1,29","zeltoId":"alice"})"},
        {{std::nullopt, std::nullopt, std::nullopt, 2}, R"({"DSID":"1001","storefront":"143441-1,29","zeltoId":"alice"})"},
    };
    for (const Case& c : cases) {
        pf::Ref<QVAccount> account = signIn("alice", 1001, c.profile);
        account->setStoreFrontIdentifier("143441-1,29");
        // Sorted keys, so the comparison does not depend on the order they were set in.
        EXPECT_EQ(json("(function() { var i = lmrs.accountInfo, o = {}; Object.keys(i).sort().forEach(function(k) { o[k] = i[k]; }); return o; })()"),
                  c.info);
    }
    // The loop's last account is still active, so the single properties must agree with the object
    // read in that round.
    EXPECT_EQ(json("[lmrs.DSID, lmrs.storefront]"), "[\"1001\",\"143441-1,29\"]");
    EXPECT_EQ(json("lmrs.userAgent"), "\"" + QVDevice::currentDevice()->userAgent() + "\"");
    EXPECT_EQ(json("typeof lmrs.storeHeaders"), "\"object\"");
}

TEST_F(KRXJSLumoraStoreTest, SettingsAndRestrictionsReadThroughAndWriteOnlyChanges) {
    pf::Ref<KRXSettingsFacade> settings = KRXSettingsFacade::sharedInstance();
    // The test needs a setting nobody has written yet; otherwise the next check could not tell an
    // ignored assignment from a stored one.
    ASSERT_FALSE(settings->hasSetLocationLookup());
    // The setting already reads as false, so assigning false is no change and must not mark it as
    // set. The later assignment of 1 counts as true, differs, and is written.
    ASSERT_TRUE(run("lmrs.allowLocationLookup = false;"));
    EXPECT_FALSE(settings->hasSetLocationLookup()) << "assigning the current value wrote it";
    ASSERT_TRUE(run("lmrs.allowLocationLookup = 1;"));
    EXPECT_TRUE(settings->allowLocationLookup());
    EXPECT_EQ(json("[lmrs.hasSetLocationLookup, lmrs.allowLocationLookup, lmrs.privateModeEnabled]"), "[true,true,false]");

    PrivateModeOn privateMode;
    // The interface takes the address of a local object, so it is set back to null before the test
    // ends and the object goes away.
    KRXJSWatchListSettingsInterface::setShared(&privateMode);
    EXPECT_EQ(json("lmrs.privateModeEnabled"), "true");
    KRXJSWatchListSettingsInterface::setShared(nullptr);

    pf::Ref<GXParentalControlManager> parental = GXParentalControlManager::sharedInstance();
    ASSERT_FALSE(parental->accessControlEnabled());
    EXPECT_EQ(json("[lmrs.restrictionsMoviesRank, lmrs.restrictionsTVShowsRank]"), "[0,0]");
    ASSERT_TRUE(parental->setPin("1234"));
    // The movie threshold of 300 is stored while parental control is still off, and both ranks
    // keep reading 0. Once control is on, movies give 300 and TV shows, for which no threshold was
    // set, give -1.
    parental->setAccessModeForMediaTypeWithRatingSystemIDWithThresholdRank(1, *GXMediaType::movie(), parental->defaultRatingSystemID(), 300);
    EXPECT_EQ(json("[lmrs.restrictionsMoviesRank, lmrs.restrictionsTVShowsRank]"), "[0,0]") << "parental control is off";
    parental->setAccessControlEnabled(true);
    EXPECT_EQ(json("[lmrs.restrictionsMoviesRank, lmrs.restrictionsTVShowsRank]"), "[300,-1]");
    // The manager is shared, so control is switched off again for whatever runs next in this
    // process.
    parental->setAccessControlEnabled(false);
}

TEST_F(KRXJSLumoraStoreTest, WrongCallsThrowTheirMessages) {
    struct Case {
        const char* call;
        const char* message;
    };
    // The texts are compared in full, so their uneven wording is part of what scripts see:
    // `getValue` counts its arguments from 1 while the constructors count from 0. The count is
    // checked before the types, as `new lmrs.MediaToken('t', new Date())` shows by complaining of
    // 2 arguments.
    const Case cases[] = {
        {"lmrs.URLBag.getValue()", "getValue called with incorrect number of arguments. Expected 1 but got 0"},
        {"lmrs.URLBag.getValue(null)", "getValue couldn't convert argument 1 to string"},
        {"lmrs.URLBag.reload(1)", "reload called with incorrect number of arguments. Expected 0 but got 1"},
        {"new lmrs.MediaToken('t', new Date())", "MediaToken constructor expected 3 argument but got 2."},
        {"new lmrs.MediaToken(1, new Date(), 5)", "MediaToken constructor expected string argument[0] but got integer"},
        {"new lmrs.MediaToken('t', 'soon', 5)", "MediaToken constructor expected Date argument[1] but got string"},
        {"new lmrs.MediaToken('t', new Date(), 'long')", "MediaToken constructor expected number argument[2] but got string"},
        {"new lmrs.MediaToken('t', new Date(), 5).invalidCopy(1)", ".invalidCopy() expected 0 arguments but got 1."},
        {"new lmrs.MediaToken('t', new Date(), 5).willExpireWithin()", ".willExpireWithin() expected 1 argument but got 0."},
        {"new lmrs.MediaTokenService('c')", "MediaTokenService constructor expected 2 argument but got 1."},
        {"new lmrs.MediaTokenService(1, 'v')", "MediaTokenService constructor expected string argument[0] but got integer"},
        {"new lmrs.MediaTokenService('c', {})", "MediaTokenService constructor expected string argument[1] but got dictionary"},
        {"new lmrs.MediaTokenService('c', 'v').requestMediaToken()",
         "requestMediaToken called with incorrect number of arguments. Expected 1 but got 0"},
        {"new lmrs.MediaTokenService('c', 'v').requestMediaToken(5)", "requestMediaToken expected argument to be callback function"},
    };
    for (const Case& c : cases) EXPECT_EQ(thrown(c.call), c.message) << c.call;
    // The last two calls concern a token request, and both must be turned down before anything is
    // sent.
    EXPECT_TRUE(store.requestsTo("/mediaToken").empty()) << "a refused request reached the store";
}

TEST_F(KRXJSLumoraStoreTest, TheURLBagReadsTheStoresBagAndTellsOfReloads) {
    // A key the bag does not hold gives null and no exception, so a script can probe for optional
    // entries.
    EXPECT_EQ(json("[lmrs.URLBag.isValid, lmrs.URLBag.getValue('mediaToken'), lmrs.URLBag.getValue('no-such-key')]"),
              "[true,\"" + store.url("/mediaToken") + "\",null]");
    ASSERT_TRUE(run("var loads = 0; lmrs.onURLBagDidLoad = function() { loads++; };"));
    // The notification is posted by hand with the shared bag as its sender, so the callback is
    // tested without loading a bag again.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXURLBagDidLoadNotification,
                                                                       KRXStoreURLBag::sharedInstance().get());
    ASSERT_TRUE(waitFor("loads == 1"));
}

TEST_F(KRXJSLumoraStoreTest, TokensComeFromTheStoreAsTokenObjects) {
    // The error goes through `String` because a bare undefined would not survive as such in a JSON
    // array. The remaining percentage is only compared with 99, as a little of the 3600 seconds
    // has already passed when the callback runs.
    ASSERT_TRUE(run("var got = null; var s = new lmrs.MediaTokenService('client', '1.0');"
                    "s.requestMediaToken(function(token, error) { got = [token instanceof lmrs.MediaToken, token.tokenString,"
                    " token.isValid, token.isExpired, token.lifetime, token.percentageOfLifetimeRemaining > 99, String(error)]; });"));
    ASSERT_TRUE(waitFor("got !== null"));
    EXPECT_EQ(json("got"), "[true,\"MT-1\",true,false,3600,true,\"undefined\"]");
    EXPECT_EQ(json("[s.clientIdentifier, s.clientVersion, s.cachedMediaToken.tokenString]"), "[\"client\",\"1.0\",\"MT-1\"]");
    // The copy keeps the token's text but counts as invalid, and it expires within 10 seconds
    // although the original was given 3600.
    EXPECT_EQ(json("(function() { var c = s.cachedMediaToken.invalidCopy(); return [c.tokenString, c.isValid, c.willExpireWithin(10)]; })()"),
              "[\"MT-1\",false,true]");
    // Empties the service's cache, so the next request cannot be answered with the token obtained
    // above.
    ASSERT_TRUE(run("s.invalidateMediaToken();"));
    EXPECT_EQ(json("s.cachedMediaToken"), "null");

    // A callback that throws is logged; the exception goes no further.
    ASSERT_TRUE(run("var called = false; s.requestMediaToken(function() { called = true; throw new Error('boom'); });"));
    ASSERT_TRUE(waitFor("called"));
    // The callback sets `called` before it throws and the log entry follows later, so the log
    // needs a wait of its own.
    ASSERT_TRUE(spinMainUntil([&] { return logContains("Exception calling requestApiToken callback: Error: boom"); })) << allLogText();
}
