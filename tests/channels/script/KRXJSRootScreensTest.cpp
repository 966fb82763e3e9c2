/*
 * Runs `krx` calls in script contexts and checks their effect on the application's controller
 * stack, the audio player and the signed-in account. Test doubles for the document loader, the
 * catalog screen and the catalog agent are installed through static setters before the script
 * runs, and the fixture's destructor takes them out again. Screens carry labels, so the stack can
 * be compared as a list of strings from bottom to top. Wrong arguments raise at once inside the
 * script, while screens change only as the main loop runs, so the tests turn that loop before they
 * look.
 */
#include "channels/script/KRXJSRoot.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/screens/KRXFeedItemDetailControllerTemplateInterface.h"
#include "channels/screens/KRXUpdatable.h"
#include "channels/script/KRXJSContextFactory.h"
#include "channels/script/KRXJSDocumentLoaderInterface.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/store/QVURLRequestProperties.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/controls/GXControl.h"

using namespace vtest;

namespace {

// A screen of the tests, named so the stack can be read back.
class Screen : public GXController {
public:
    explicit Screen(std::string label) : label(std::move(label)) {}
    const std::string label;
};

// Keeps the request it is given as one line of method, URL and merchant identifier, so a single
// comparison covers all three. A merchant without an identifier leaves the last part empty.
class CatalogScreen final : public Screen, public KRXCatalogApplianceControllerInterface {
public:
    CatalogScreen() : Screen("catalog") {}
    void setStoreObjectFromMerchant(const pf::Ref<QVURLRequestProperties>& request, const pf::Ref<GXMerchant>& merchant) override {
        requested = request->httpMethod() + " " + request->url().absoluteString() + " " + merchant->identifier().value_or("");
    }
    std::string requested;
};

// A page's screen: the page document's feed controller, an item-detail screen.
class PageScreen final : public Screen, public KRXUpdatable, public KRXFeedItemDetailControllerTemplateInterface {
public:
    // The two update methods do nothing, since these tests look only at where the screen stands
    // and how often more info was asked for.
    PageScreen() : Screen("page") {}
    void updateWithPropertyList(const pf::Value&) override {}
    void updateWithFeedElement(KRXFeedRootElement&) override {}
    void transitionToMoreInfo() override { ++moreInfo; }
    int moreInfo = 0;
};

// A document load that answers at once with a screen named after the script's first argument.
class Loader final : public pf::Object, public KRXJSDocumentLoaderInterface {
public:
    explicit Loader(std::string label) : _label(std::move(label)) {}
    // The block captures the completion and a copy of the label, not `this`, so it stays valid
    // even if the loader is released before the main loop gets to it. The screen is also created
    // on the main thread.
    void loadDocumentViewByReusingJSContextCompletionHandler(bool, Completion completion) override {
        pf::RunLoop::performOnMainThread([completion, label = _label] { (void)completion(pf::make<Screen>(label), true); });
    }
    // Answers with neither a document nor an error; the tests here look only at loads that end in
    // a screen.
    void loadDocumentByReusingJSContextCompletionHandler(bool, DocumentCompletion completion) override {
        pf::RunLoop::performOnMainThread([completion] { completion(nullptr, nullptr); });
    }

private:
    std::string _label;
};

// Reports a bad call by filling `exception` and returning null. `name` is the script function that
// was called, so `krx.loadXML(5)` reads "loadXML wants a document".
pf::IRef<KRXJSDocumentLoaderInterface> makeLoader(KRXJSContext&, JSContextRef js, const std::string& name, size_t count,
                                                  const JSValueRef arguments[], JSValueRef* exception) {
    // The count is tested first, so arguments[0] is read only when there is one.
    if (count < 1 || !JSValueIsString(js, arguments[0])) {
        *exception = KRXJSExceptionFromFormatString(js, "%@ wants a document", name);
        return nullptr;
    }
    return pf::make<Loader>(KRXYXStringFromJSValue(js, arguments[0]).value_or(""));
}

// Covers the possible outcomes of a plist item: "nothing" gives an object that is no control,
// "screen" a finished screen named after the id, and other types a bare control. Played items are
// recorded by id.
class CatalogAgent final : public KRXFeedCatalogAgentInterface {
public:
    void playItem(const pf::Value& item) override { played.push_back(item["id"].stringValue()); }
    pf::Ref<pf::Object> controlForItem(const pf::Value& item) override {
        if (item["type"].stringValue() == "nothing") return pf::make<pf::Object>();
        if (item["type"].stringValue() == "screen") return pf::make<Screen>(item["id"].stringValue());
        return pf::make<GXControl>();
    }
    std::vector<std::string> played;
};

class KRXJSRootScreensTest : public ScriptContextTest {
protected:
    KRXJSRootScreensTest() { (void)scope.stack(); }
    // The setters hold their values beyond a single test. The agent in particular is a local of
    // its test and is registered by address, so the pointer must not be left for the next test to
    // use.
    ~KRXJSRootScreensTest() override {
        KRXJSDocumentLoaderInterface::setMaker(nullptr);
        KRXCatalogApplianceControllerInterface::setMaker(nullptr);
        KRXFeedCatalogAgentInterface::setShared(nullptr);
    }
    // Lists the stack from bottom to top. A test screen gives its own label, a GXViewController
    // gives "wrapped", and anything else gives "other".
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const auto& controller : scope.stack()->controllers()) {
            auto* screen = dynamic_cast<Screen*>(controller.get());
            auto* wrapper = dynamic_cast<GXViewController*>(controller.get());
            out.push_back(screen ? screen->label : wrapper ? "wrapped" : "other");
        }
        return out;
    }
    // Turns the main loop until the labels match. A stack that already matches passes at once, so
    // a test expecting no change has to run the loop itself first.
    bool stackIs(const std::vector<std::string>& expected) {
        return runMainUntil([&] { return labels() == expected; });
    }
    // Gives the exception's message as JSON, which is why the expected texts carry their own
    // quotes. A statement that raises nothing gives "none" in quotes.
    std::string raised(const pf::Ref<KRXJSContext>& context, const std::string& statement) {
        return json(context, "(function(){ try { " + statement + "; return 'none'; } catch (e) { return e.message; } })()");
    }
    MainStackScope scope;
};

}  // namespace

TEST_F(KRXJSRootScreensTest, XMLPagesArePushedOrSwappedOnTheApplicationStack) {
    KRXJSDocumentLoaderInterface::setMaker(makeLoader);
    scope.stack()->pushController(pf::make<Screen>("root"));
    auto context = make(0);
    ASSERT_TRUE(run(context, "krx.loadXML('first')"));
    EXPECT_TRUE(stackIs({"root", "first"}));
    // Swapping replaces "first" and leaves "root" alone, so the stack still has two entries.
    ASSERT_TRUE(run(context, "krx.loadAndSwapXML('second')"));
    EXPECT_TRUE(stackIs({"root", "second"})) << "without a page the application stack's top is swapped";
    EXPECT_EQ(raised(context, "krx.loadXML(5)"), "\"loadXML wants a document\"");
}

TEST_F(KRXJSRootScreensTest, URLsOpenACatalogScreenAfterTheEvaluation) {
    // Static, so the maker can reach it without a capture. It is cleared at the end of the test,
    // or it would keep the screen alive after the stack has gone.
    static pf::Ref<CatalogScreen> made;
    KRXCatalogApplianceControllerInterface::setMaker([]() -> pf::Ref<GXController> {
        made = pf::make<CatalogScreen>();
        return made;
    });
    auto context = make(1);
    ASSERT_TRUE(run(context, "krx.loadURL({url: 'https://channel.test/page.xml', method: 'post'})"));
    EXPECT_TRUE(stackIs({"catalog"}));
    ASSERT_TRUE(made);
    // The script's lower-case 'post' arrives as POST, and the last word is the identifier of the
    // fixture's merchant.
    EXPECT_EQ(made->requested, "POST https://channel.test/page.xml m");
    // Arguments are checked while the script is still running, so these errors can be caught there
    // although the screen itself opens later.
    EXPECT_EQ(raised(context, "krx.loadURL('ftp://channel.test/x')"), "\"loadURL expected an http or https URL\"");
    EXPECT_EQ(raised(context, "krx.loadAndSwapURL()"), "\"loadAndSwapURL expected 1 URL string or request object argument\"");
    EXPECT_EQ(raised(context, "krx.loadURL({url: 'http://x/', headers: {a: 1}})"), "\"loadURL expected every header to be a string\"");
    made = nullptr;
}

TEST_F(KRXJSRootScreensTest, PlistItemsBecomeScreensOrPlay) {
    CatalogAgent agent;
    KRXFeedCatalogAgentInterface::setShared(&agent);
    auto context = make(0);
    ASSERT_TRUE(run(context, "krx.loadPlist({type: 'screen', id: 's1'})"));
    EXPECT_TRUE(stackIs({"s1"}));
    ASSERT_TRUE(run(context, "krx.loadPlist({type: 'label', id: 'l'})"));
    EXPECT_TRUE(stackIs({"s1", "wrapped"})) << "a control is shown in a plain screen";
    // The stack was s1 and the wrapped control. A video asset brings no screen of its own, so the
    // swap only removes the control, and the item goes to the agent's `playItem`.
    ASSERT_TRUE(run(context, "krx.loadAndSwapPlist({type: 'video-asset', id: 'v1'})"));
    EXPECT_TRUE(stackIs({"s1"})) << "playing by swapping takes the top screen off";
    EXPECT_EQ(agent.played, std::vector<std::string>{"v1"});
    // The call itself succeeds. That the object cannot be shown comes out only afterwards, so it
    // is logged and not raised in the script.
    ASSERT_TRUE(run(context, "krx.loadPlist({type: 'nothing'})"));
    EXPECT_TRUE(runMainUntil([&] {
        return logged(3, "loadPlist could not push control because pf::Object isn't a GXControl sub-class.");
    }));
    EXPECT_EQ(raised(context, "krx.loadPlist()"), "\"loadPlist expected 1 plist string or dictionary argument but got 0 arguments.\"");
    EXPECT_EQ(raised(context, "krx.loadAndSwapPlist(3)"), "\"loadAndSwapPlist expected a string or dictionary but got a integer\"");
}

TEST_F(KRXJSRootScreensTest, APageUnloadsItsOwnScreen) {
    KRXJSDocumentLoaderInterface::setMaker(makeLoader);
    auto pageScreen = pf::make<PageScreen>();
    auto document = pf::make<KRXFeedDocument>();
    // Ties the page document to its screen. The context gets the document below, and this is how
    // `showMoreInfo` and `unloadPage` can find the screen they act on.
    document->setFeedController(pf::IRef<KRXUpdatable>(pageScreen));
    scope.stack()->pushController(pf::make<Screen>("root"));
    scope.stack()->pushController(pageScreen);
    // With another screen on top, an unload that merely popped the top would remove "above" and
    // leave "page", and the check would fail.
    scope.stack()->pushController(pf::make<Screen>("above"));
    ASSERT_TRUE(stackIs({"root", "page", "above"}));
    auto context = KRXJSContext::contextWithConfigurationMerchantFeedDocument(1, merchant, document);
    contexts.push_back(context);
    ASSERT_TRUE(run(context, "var document = {}; krx.showMoreInfo();"));
    // The counter goes up only if the call reaches the feed controller through its item-detail
    // interface.
    EXPECT_TRUE(runMainUntil([&] { return pageScreen->moreInfo == 1; }));
    ASSERT_TRUE(run(context, "krx.unloadPage()"));
    EXPECT_TRUE(stackIs({"root", "above"})) << "the page's own screen goes, wherever it is";
}

TEST_F(KRXJSRootScreensTest, LeavingTheChannelPopsToTheRootUnlessItRunsInTheBackground) {
    auto context = make(0);
    scope.stack()->pushController(pf::make<Screen>("root"));
    scope.stack()->pushController(pf::make<Screen>("a"));
    scope.stack()->pushController(pf::make<Screen>("b"));
    merchant->backgrounded = true;
    ASSERT_TRUE(run(context, "krx.exitApp()"));
    // The expected stack is the one already there, so `stackIs` alone would pass before a pop had
    // its chance. One turn of the loop lets posted work run first.
    pf::RunLoop::main()->runOnce(0);
    EXPECT_TRUE(stackIs({"root", "a", "b"}));
    merchant->backgrounded = false;
    // The same call with only the flag changed now pops both "a" and "b", so it was the flag that
    // held the stack in place.
    ASSERT_TRUE(run(context, "krx.exitApp()"));
    EXPECT_TRUE(stackIs({"root"}));
}

namespace {

// Describes the player class registered below: it takes songs, exists once and shows no video.
struct ChannelAudioTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::song()}; }
    static constexpr bool multiple = false, video = false;
};

}  // namespace

TEST_F(KRXJSRootScreensTest, LeavingTheChannelStopsThePlayerOnlyWhenItPlaysTheChannelsMedia) {
    ManagerScope players;
    // The class has to be registered before the manager is asked for its audio player, which is
    // then an instance of it.
    players.manager->registerPlayerClass<TaggedPlayer<ChannelAudioTag>>();
    auto player = pf::dynamicCast<ScriptedPlayer>(players.manager->audioPlayer());
    ASSERT_TRUE(player);
    scope.stack()->pushController(pf::make<Screen>("root"));
    auto context = make(0);
    pf::Ref<vtest::ScriptTestMerchant> other = vtest::makeScriptMerchant("other");
    // `after` is the player state expected once the channel has been left. Ownership decides it:
    // the channel's own media stops even when the merchant is backgrounded, unlike the screens,
    // which then stay. Media of another merchant, or of none, plays on.
    struct Row {
        const char* name;
        pf::IRef<GXMerchantInterface> owner;
        bool backgrounded;
        int32_t after;
    } rows[] = {
        {"the channel's own media", pf::IRef<GXMerchantInterface>(merchant), false, kGXMediaPlayerStateStopped},
        {"its own media, played on in the background", pf::IRef<GXMerchantInterface>(merchant), true, kGXMediaPlayerStateStopped},
        {"another channel's media", pf::IRef<GXMerchantInterface>(other), false, kGXMediaPlayerStatePlaying},
        {"media of no channel", nullptr, false, kGXMediaPlayerStatePlaying},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto item = pf::make<PlayableAsset>(GXMediaType::song());
        item->channel = row.owner;
        player->item = item;
        // Playing is set anew for each row, because the rows before may have left the player
        // stopped.
        ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
        // The row means something only if the manager regards this player as the active one.
        ASSERT_EQ(players.manager->activePlayer(), player);
        merchant->backgrounded = row.backgrounded;
        ASSERT_TRUE(run(context, "krx.exitApp()"));
        pf::RunLoop::main()->runOnce(0);
        EXPECT_EQ(player->state, row.after);
    }
    merchant->backgrounded = false;
}

namespace {

// Counts sign-outs. It offers no authenticator, as `krx.logout` is judged here only by the calls
// to `removeCurrentAccount`.
class ChannelManager final : public GXAuthenticationManagerInterface {
public:
    pf::IRef<GXAuthenticatorInterface> authenticatorWithAccount(GXAccount*) override { return nullptr; }
    void removeCurrentAccount() override { ++removals; }
    int removals = 0;
};
// The manager and the type are globals because the lookup is a plain function and can capture
// nothing. Account types other than the test channel's get no manager.
ChannelManager gChannelManager;
pf::Ref<GXAccountType> gChannelType;
GXAuthenticationManagerInterface* channelLookup(GXAccountType* type) {
    return type == gChannelType.get() ? &gChannelManager : nullptr;
}

}  // namespace

TEST_F(KRXJSRootScreensTest, LogoutSignsOutThePreferredAccountOnly) {
    gChannelType = GXAccountType::initWithString("com.test.logout-channel");
    GXAuthenticationManagerInterface::setManagerLookup(channelLookup);
    auto accounts = GXAccountManager::sharedInstance();
    accounts->registerClassForType(GXAccountClass::of<GXAccount>(), gChannelType.get());
    // Logging out starts from the merchant's account type, so the merchant must carry the same
    // type object that the lookup compares by address.
    merchant->type = gChannelType;
    auto context = make(0);
    ASSERT_TRUE(run(context, "krx.logout()"));
    // A count of zero is true from the start, so the loop is given a turn before the check;
    // otherwise a late removal would go unnoticed.
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(gChannelManager.removals, 0) << "nobody is signed in";
    auto bob = accounts->accountWithNameOfTypeCreate("bob", gChannelType.get(), true);
    // The account alone is not what the test relies on: it is marked as preferred, and the same
    // call that did nothing before now removes it once.
    accounts->markAsPreferredAccount(bob.get());
    ASSERT_TRUE(run(context, "krx.logout()"));
    EXPECT_TRUE(runMainUntil([&] { return gChannelManager.removals == 1; }));
    // The account manager is a shared instance, so the account and the lookup are taken out again
    // to keep them from later tests.
    accounts->removeAccount(bob.get());
    GXAuthenticationManagerInterface::setManagerLookup(nullptr);
}

TEST_F(KRXJSRootScreensTest, TheShellsScriptContextsAreMadeOnlyForKnownMerchants) {
    // An identifier that belongs to no merchant gives a null context, so callers have to check the
    // result before using it.
    EXPECT_FALSE(KRXJSContextFactory::shared().contextForMerchant("nobody-knows-this-one"));
}
