/*
 * Drives the feed actions from their dictionaries to their effects: items played, states toggled,
 * requests sent, preferences stored and lines logged. The fixture installs a recording store agent
 * and copies the action table into the harness's bundle, so that actions can be looked up by name.
 * Actions are either built directly and given parameters, merchant and control before invoke(), or
 * reached through an event delegate made from a handlers dictionary. Failures are mostly checked
 * through the captured log, because invoke() returns nothing.
 */
#include "channels/pages/KRXAction.h"

#include "channels/pages/KRXCatalogAgent.h"
#include "channels/pages/KRXFeedItemEventDelegate.h"
#include "channels/pages/KRXFeedUtils.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "platform/foundation/Bundle.h"
#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXVendorBag.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "platform/graphics/AttributedString.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Stands in for the store agent. Only playItem() leaves a trace, so played shows which play
// actions ran and in what order.
class PlayingAgent final : public KRXCatalogAgent {
public:
    pf::Ref<pf::Object> controlForObjectMerchant(const pf::Value&, const pf::Ref<GXMerchant>&) override { return nullptr; }
    void processResponseDocument(const pf::Ref<KRXURLDocument>&) override {}
    void playStoreItem(const pf::Value&) override {}
    void playItem(const pf::Value& item) override { played.push_back(item); }
    std::vector<pf::Value> played;
};

class KRXActionTest : public vtest::UIHarnessTest {
protected:
    KRXActionTest() {
        KRXCatalogAgent::setStoreAgent(&agent);
        // The call to ui() brings up the harness and with it the bundle that the copy below writes
        // into. Capturing starts here, so messages logged from now on can be checked.
        ui().captureLog({"FEED_PARSER", "GXLog"});
        // The program's table, in the bundle the harness made.
        std::filesystem::copy_file(VIMMERA_SOURCE_RESOURCES "/Actions.plist",
                                   pf::Bundle::mainBundle()->bundlePath() + "/Actions.plist",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The shared agent points at a member of this fixture, so it is cleared before the member is
    // destroyed.
    ~KRXActionTest() override { KRXCatalogAgent::setStoreAgent(nullptr); }

    // A merchant that has nothing but an identifier, for tests that need a channel other than the
    // store.
    static pf::Ref<GXMerchant> channel(const std::string& identifier) {
        return pf::make<GXMerchant>(GXMerchantInfo::infoWithVendorBag(
            pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", identifier}}), false)));
    }
    std::vector<std::string> messages() {
        std::vector<std::string> lines;
        for (const auto& line : ui().logLines()) lines.push_back(line.message);
        return lines;
    }
    // Matches a whole message exactly. The lines are not cleared between checks, so a message from
    // earlier in the same test also counts.
    bool logged(const std::string& message) {
        for (const auto& line : messages())
            if (line == message) return true;
        return false;
    }
    // The smallest play action there is, with n in its item so that a test can tell from the
    // agent's list which action ran.
    static pf::Value playAction(int n) {
        return pf::Value::dictionary({{"action", "play-item"},
                                      {"parameters", pf::Value::dictionary({{"item", pf::Value::dictionary({{"n", n}})}})}});
    }
    // Sends one remote action with the value 1 and returns whether the delegate handled it.
    static bool send(GXEventDelegate& delegate, int32_t action, GXControl& control) {
        pf::Ref<GXEvent> event = GXEvent::eventWithActionValue(action, 1);
        return delegate.gxEventActionWithControl(*event, control);
    }

    PlayingAgent agent;
};

TEST_F(KRXActionTest, EventHandlersRunEveryActionOfTheirEventInOrder) {
    auto control = pf::make<GXControl>();
    // The three handlers cover a list of actions, a single dictionary and an action name that the
    // table does not have.
    auto delegate = KRXFeedItemEventDelegate::feedItemDelegateWithEventHandlers(pf::Value::dictionary({
        {"select", pf::Value::array({playAction(1), playAction(2)})},
        {"play", playAction(3)},
        {"hold-select", pf::Value::dictionary({{"action", "nope"}})},
    }));
    ASSERT_TRUE(delegate);
    delegate->setMerchant(GXMerchant::lmrs());

    EXPECT_TRUE(send(*delegate, kGXRemotePlayPauseSelectButton, *control));
    // One select event runs both actions of its list, and the values of n below prove their order.
    ASSERT_EQ(agent.played.size(), 2u);
    EXPECT_EQ(agent.played[0]["n"].intValue(), 1);
    EXPECT_EQ(agent.played[1]["n"].intValue(), 2);
    EXPECT_EQ(agent.played[0]["GXMerchantID"].stringValue(), "lmrs") << "the item is marked with its channel";

    EXPECT_TRUE(delegate->handlePlayForControl(*control)) << "one dictionary is a list of one";
    EXPECT_EQ(agent.played.size(), 3u);

    // The context menu action leads to the "hold-select" entry. Its name cannot be turned into an
    // action, so the event counts as not handled and the failure is logged.
    EXPECT_FALSE(send(*delegate, kGXRemoteContextMenu, *control));
    EXPECT_TRUE(logged("Tried to create an action out of a class that is not the right type. nope"));
    EXPECT_FALSE(send(*delegate, kGXRemoteMenuButton, *control)) << "items react to three actions only";
    EXPECT_EQ(agent.played.size(), 3u);

    // Handlers have to be a dictionary, so an array makes no delegate at all. A dictionary with a
    // value of the wrong kind does make one, and the error shows only when that event is handled.
    EXPECT_FALSE(KRXFeedItemEventDelegate::feedItemDelegateWithEventHandlers(pf::Value::array()));
    auto wrongKind = KRXFeedItemEventDelegate::feedItemDelegateWithEventHandlers(pf::Value::dictionary({{"select", "load"}}));
    EXPECT_FALSE(wrongKind->handleSelectionForControl(*control));
    EXPECT_TRUE(logged("Expected array or dictionary for event handler action."));
}

TEST_F(KRXActionTest, TheActionTableNamesEightActions) {
    for (const char* name : {"load-url", "ping", "toggle", "more-info", "play-item", "set-preference", "js-invoke",
                             "handle-store-offer"})
        EXPECT_TRUE(KRXAction::actionWithName(std::string(name))) << name;
    EXPECT_FALSE(KRXAction::actionWithName(std::nullopt));
    // Covers the whole log, so it also shows that the eight successful lookups above wrote
    // nothing.
    EXPECT_TRUE(messages().empty()) << "no name is silent";
    // The base class has no behaviour of its own to run; invoking it directly is a programming
    // error that throws.
    EXPECT_THROW(pf::make<KRXAction>()->invoke(), std::logic_error);
}

TEST_F(KRXActionTest, TogglesStepThroughTheirStatesAndKeepTheIndexInTheItem) {
    const pf::Value states = pf::Value::array({pf::Value::dictionary(), pf::Value::dictionary(), pf::Value::dictionary()});
    struct Case {
        pf::Value startState;
        std::vector<int64_t> steps;
    };
    // Without a start state the count begins at 0, so three states step 1, 2, 0. A start state of
    // 2 steps to (2 + 1) % 3 = 0. The next step gives 1 although the parameters still say 2, so
    // the index kept in the item wins over the start state.
    for (const Case& c : {Case{pf::Value(), {1, 2, 0}}, Case{pf::Value(2), {0, 1}}}) {
        auto control = pf::make<GXControl>();
        control->setObject(pf::Value::dictionary({{"title", "t"}}));
        for (int64_t expected : c.steps) {
            // A new action for each step, so the position cannot be remembered in the action and
            // has to come from the control's object.
            auto toggle = pf::make<KRXToggleAction>();
            pf::Value parameters = pf::Value::dictionary({{"states", states}});
            if (!c.startState.isNull()) parameters.setObjectForKey(c.startState, "start-state");
            toggle->setParameters(parameters);
            toggle->setControl(control);
            toggle->invoke();
            // The default of -1 tells a missing index from a stored 0.
            EXPECT_EQ(control->object()[KRXToggleAction::kStateKey].intValue(-1), expected);
        }
        // The index is added to the item, and its other keys must survive.
        EXPECT_EQ(control->object()["title"].stringValue(), "t");
    }
    // A state's action runs on the same control with the toggle's channel.
    auto control = pf::make<GXControl>();
    auto toggle = pf::make<KRXToggleAction>();
    // The first step goes from state 0 to state 1, so the second entry's action is the one that
    // plays 7.
    toggle->setParameters(pf::Value::dictionary({{"states", pf::Value::array({pf::Value::dictionary(), playAction(7)})}}));
    toggle->setControl(control);
    toggle->setMerchant(GXMerchant::lmrs());
    toggle->invoke();
    ASSERT_EQ(agent.played.size(), 1u);
    EXPECT_EQ(agent.played[0]["n"].intValue(), 7);

    // States that carry only an item redraw the same control with it, and the index follows.
    auto button = KRXFeedControlFactory::controlForDictionaryMerchant(
        pf::Value::dictionary({{"type", "action-button"}, {"title", "Follow"}}), GXMerchant::lmrs());
    ASSERT_TRUE(button);
    const pf::Value drawn = pf::Value::array(
        {pf::Value::dictionary({{"item", pf::Value::dictionary({{"type", "action-button"}, {"title", "Follow"}})}}),
         pf::Value::dictionary({{"item", pf::Value::dictionary({{"type", "action-button"}, {"title", "Following"}})}})});
    // The button starts out as state 0, so the first step shows "Following" with index 1 and the
    // second wraps round to "Follow" with index 0.
    for (const auto& [title, index] : std::vector<std::pair<std::string, int64_t>>{{"Following", 1}, {"Follow", 0}}) {
        auto step = pf::make<KRXToggleAction>();
        step->setParameters(pf::Value::dictionary({{"states", drawn}}));
        step->setControl(button);
        step->setMerchant(GXMerchant::lmrs());
        step->invoke();
        auto* shown = dynamic_cast<GXButtonControl*>(button.get());
        ASSERT_TRUE(shown && shown->subtitle());
        EXPECT_EQ(shown->subtitle()->string(), title);
        EXPECT_EQ(button->object()[KRXToggleAction::kStateKey].intValue(-1), index);
    }
    // The toggle depends on the factory updating the control it was given. This line in the log
    // would mean that a different one came back.
    EXPECT_FALSE(logged("Toggle action failed because we received a new control instance from the factory."));

    // With neither control nor parameters, the missing control is logged and invoke() returns
    // without throwing.
    pf::make<KRXToggleAction>()->invoke();
    EXPECT_TRUE(logged("Toggle action has no control to toggle."));
}

TEST_F(KRXActionTest, StoreOffersBecomeStoreItemsOnlyOnTheStoreChannel) {
    struct Case {
        const char* type;
        // Empty when the offer type has no action type. The key must then be absent from the item,
        // while the rest of the conversion still takes place.
        std::optional<int64_t> kind;
    };
    const Case cases[] = {{"SDVOD", 2}, {"HDBUY", 3}, {"HDRDL", 4}, {"XYZ", std::nullopt}};
    for (const Case& c : cases) {
        auto action = pf::make<KRXHandleStoreOfferAction>();
        const pf::Value offer = pf::Value::dictionary({{"type", c.type}, {"title", "Film"}, {"item-id", "42"}});
        action->setParameters(pf::Value::dictionary({{"offer", offer}, {"description", "About"}}));
        const pf::Value item = action->_convertedParams();
        ASSERT_TRUE(item.isDictionary()) << c.type;
        EXPECT_EQ(item.containsKey("KRXMusicStoreItemActionType"), c.kind.has_value()) << c.type;
        // Both sides fall back to -1, so the unknown type "XYZ" goes through the same comparison
        // as the known ones.
        EXPECT_EQ(item["KRXMusicStoreItemActionType"].intValue(-1), c.kind.value_or(-1)) << c.type;
        EXPECT_EQ(item["KRXMusicStoreItemActionStoreOffer"].stringValue(), c.type);
        // The whole offer is kept in the parent reference, filed under its own type.
        EXPECT_EQ(item["KRXMusicStoreParentRef"]["store-offers"][c.type], offer);
        EXPECT_EQ(item["KRXMusicStoreParentRef"]["description"].stringValue(), "About");
    }

    auto incomplete = pf::make<KRXHandleStoreOfferAction>();
    // Title and item-id are missing. The conversion then gives a null value and one message that
    // lists all the required parts.
    incomplete->setParameters(pf::Value::dictionary({{"offer", pf::Value::dictionary({{"type", "SDVOD"}})}}));
    EXPECT_TRUE(incomplete->_convertedParams().isNull());
    EXPECT_TRUE(logged("Invalid store offer: Missing offer, type, title, or item-id"));

    auto elsewhere = pf::make<KRXHandleStoreOfferAction>();
    elsewhere->setParameters(pf::Value::dictionary(
        {{"offer", pf::Value::dictionary({{"type", "SDVOD"}, {"title", "Film"}, {"item-id", "42"}})}}));
    // The offer is complete here, so the channel is the only reason left to refuse it.
    elsewhere->setMerchant(channel("ch1"));
    elsewhere->invoke();
    EXPECT_TRUE(logged("handle-store-offer is not meant for ch1"));
}

TEST_F(KRXActionTest, MissingParametersAreLoggedAndNothingRuns) {
    struct Case {
        pf::Ref<KRXAction> action;
        pf::Value parameters;
        std::string message;
    };
    // Each row is one action with one thing wrong. A null value and an empty dictionary are
    // different inputs: js-invoke objects to having no parameters at all, while load-url objects
    // to the missing key. The js-invoke row with a function gets past the parameter check and
    // stops at the plain merchant.
    const Case cases[] = {
        {pf::make<KRXLoadURLAction>(), pf::Value::dictionary(), "Missing url parameter for URL load action"},
        {pf::make<KRXPingAction>(), pf::Value::dictionary(), "Missing pings array parameter for ping action"},
        {pf::make<KRXPlayItemAction>(), pf::Value::dictionary(), "Missing item parameter for play action"},
        {pf::make<KRXPlayItemAction>(), pf::Value::dictionary({{"item", "x"}}),
         "Expected item to be a dictionary but got a string for play-url action"},
        {pf::make<KRXJSInvokeAction>(), pf::Value(), "Missing parameters dictionary for js-invoke action"},
        {pf::make<KRXJSInvokeAction>(), pf::Value::dictionary({{"function", "f"}}), "Merchant ch1 is not an KRXFeedMerchant"},
        {pf::make<KRXHandleStoreOfferAction>(), pf::Value::dictionary(), "Missing offer dictionary for handle-store-offer action"},
        {pf::make<KRXMoreInfoAction>(), pf::Value(), "More Info action has no control to use."},
    };
    for (const Case& c : cases) {
        c.action->setParameters(c.parameters);
        // All rows get the same plain channel, which is where the "ch1" in the merchant message
        // comes from.
        c.action->setMerchant(channel("ch1"));
        c.action->invoke();
        EXPECT_TRUE(logged(c.message)) << c.message;
    }
    // Neither of the two faulty play actions may reach the agent.
    EXPECT_TRUE(agent.played.empty());
}

TEST_F(KRXActionTest, PingsReachTheirHostsAndPreferencesReachTheChannel) {
    // Answers any request with a default reply, since only the arrival of the pings matters.
    vtest::LoopbackHTTPServer server([](const vtest::HTTPRequestRecord&) { return vtest::HTTPReply{}; });
    auto ping = pf::make<KRXPingAction>();
    // Only texts are addresses: the number between them is passed over.
    ping->setParameters(pf::Value::dictionary(
        {{"pings", pf::Value::array({pf::Value(server.url("/seen?at=12")), pf::Value(5), pf::Value(server.url("/again"))})}}));
    ping->setMerchant(channel("ch1"));
    ping->invoke();
    // The pings go out asynchronously, so the main thread is run until both have been recorded.
    ASSERT_TRUE(spinMainUntil([&] { return server.requestCount() == 2; }));
    std::vector<std::string> targets;
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.method, "GET");
        targets.push_back(request.target);
    }
    // The two requests may arrive in either order, so the targets are sorted before they are
    // compared.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"/again", "/seen?at=12"}));

    // Storing a preference needs a scripted merchant, whose named feed resources can be read back
    // here.
    auto scripted = vtest::makeScriptMerchant("ch2");
    auto set = pf::make<KRXSetPreferenceAction>();
    set->setParameters(pf::Value::dictionary({{"name", "quality"}, {"value", pf::Value::dictionary({{"hd", true}})}}));
    set->setMerchant(scripted);
    set->invoke();
    EXPECT_EQ(scripted->feedResourceNamed("quality"), pf::Value::dictionary({{"hd", true}}));
    // Without a value nothing is stored over what was there.
    auto empty = pf::make<KRXSetPreferenceAction>();
    // The name matches the stored preference but the value is missing, and the dictionary from
    // before must still be there afterwards.
    empty->setParameters(pf::Value::dictionary({{"name", "quality"}}));
    empty->setMerchant(scripted);
    empty->invoke();
    EXPECT_EQ(scripted->feedResourceNamed("quality"), pf::Value::dictionary({{"hd", true}}));
}

TEST_F(KRXActionTest, AlignmentWordsAreExact) {
    struct Case {
        std::optional<std::string> word;
        int64_t alignment;
    };
    // The fallback of 9 lies outside the four real results, so a fallback cannot be mistaken for a
    // match. Case and spelling both count, and an empty word is treated like a missing one.
    const Case cases[] = {{"left", 0}, {"right", 1}, {"center", 2}, {"justified", 3},
                          {"Center", 9}, {"centre", 9}, {"", 9}, {std::nullopt, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(KRXFeedUtils::textAlignmentFromFeedAlignmentDefaultTextAlignment(c.word, 9), c.alignment)
            << c.word.value_or("(none)");
}

TEST_F(KRXActionTest, ConfiguringAControlGivesItTheItemsHandlersAndLabel) {
    auto control = pf::make<GXControl>();
    KRXFeedUtils::configureControlWithFeedDictionaryWithMerchant(
        *control, pf::Value::dictionary({{"event-handlers", pf::Value::dictionary({{"select", playAction(5)}})},
                                         {"accessibility-label", "Film"}}),
        GXMerchant::lmrs());
    EXPECT_EQ(control->accessibilityLabel(), "Film");
    // The selection handler is the delegate made from the item's "event-handlers", so calling it
    // runs the same path as a real selection, down to the agent.
    ASSERT_TRUE(control->selectionHandler());
    EXPECT_TRUE(control->selectionHandler()->handleSelectionForControl(*control));
    ASSERT_EQ(agent.played.size(), 1u);
    EXPECT_EQ(agent.played[0]["n"].intValue(), 5);
}

}  // namespace
