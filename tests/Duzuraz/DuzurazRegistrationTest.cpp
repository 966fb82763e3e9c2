/*
 * Plays the library's side of device registration: the tests feed events in and record the queries
 * sent out. Requests that take a callback store it until the matching event arrives, while other
 * outcomes are translated into a small dictionary for the listeners of a topic and type. The tests
 * check both routes, the requests that are held back without a current account, and the clearing
 * of an account's stored items on deactivation. They set the accounts first and clear the recorded
 * queries before the step whose queries they compare.
 */
#include "Duzuraz/DuzurazRegistration.h"
#include "Duzuraz/DuzurazStorage.h"
#include "tests/Duzuraz/support/BridgeObjectFixture.h"

#include <string>
#include <vector>

using duzuraztest::BridgeObjectFixture;
using duzuraztest::EventRecorder;

namespace {

class DuzurazRegistrationEvents : public BridgeObjectFixture {
protected:
    // Binds the recorder's record method as the callback, so what the registration passes on can
    // be read back from events().
    DuzurazVazObjectCallback callbackOf(const pf::Ref<EventRecorder>& recorder) {
        return DuzurazVazObjectCallback(recorder, &EventRecorder::record);
    }
    pf::Ref<DuzurazRegistration> registration = DuzurazRegistration::sharedInstance();
};

}  // namespace

TEST_F(DuzurazRegistrationEvents, CallsEachStoredCallbackOnce) {
    setAccounts({"1", "2"}, "1");
    clearQueries();
    auto selected = pf::make<EventRecorder>();
    // The key "9" is not among the accounts, so no query goes out, but the callback is stored all
    // the same and answers the next selectedAccount event.
    registration->selectDeviceAccountCallback("9", callbackOf(selected));
    EXPECT_TRUE(queries().empty()) << "an unknown key sends nothing";
    const pf::Value result = pf::Value::dictionary({{"result", "COMPLETE"}, {"key", "2"}});
    feedEvent("vizo.registration", "selectedAccount", result);
    EXPECT_EQ(selected->events(), (std::vector<pf::Value>{result})) << "the stored callback, with the data";
    // The event itself causes this ping, as nothing had been sent before it.
    EXPECT_EQ(onlyQuery(), "object=vizo.registration&method=ping");

    auto created = pf::make<EventRecorder>();
    registration->createDeviceAccount(callbackOf(created));
    EXPECT_EQ(onlyQuery(), "object=vizo.registration&method=createDeviceAccount");
    feedEvent("vizo.registration", "createdAccount", result);
    // The first event takes the callback out of its field, so the repeat has nothing to call.
    feedEvent("vizo.registration", "createdAccount", result);
    EXPECT_EQ(created->events().size(), 1u) << "a second event finds the field empty";

    // A callback may start the next request of its kind from inside the call.
    auto unselected = pf::make<EventRecorder>();
    // Runs before the event is recorded, so the list is still empty on the first event and a
    // second request is made from inside the callback. On the second event the list holds one
    // entry and no further request follows; the third finds nothing stored. The total of two
    // depends on the field being emptied before the callback is called: emptied afterwards, it
    // would lose the new request and the total would be one.
    unselected->onEvent = [&](const pf::Value&) {
        if (unselected->events().empty()) registration->unselectDeviceAccount(callbackOf(unselected));
    };
    registration->unselectDeviceAccount(callbackOf(unselected));
    feedEvent("vizo.registration", "unselectedAccount");
    feedEvent("vizo.registration", "unselectedAccount");
    feedEvent("vizo.registration", "unselectedAccount");
    ASSERT_EQ(unselected->events().size(), 2u);
    // This callback receives the complete event with its name, while the one for selectedAccount
    // receives just the data.
    EXPECT_EQ(unselected->events()[0]["name"], pf::Value("unselectedAccount")) << "the whole event";

    auto all = pf::make<EventRecorder>();
    registration->deactivateAll(callbackOf(all));
    // The event carries no data, yet the callback is given a result of COMPLETE.
    feedEvent("vizo.registration", "deactivateAll");
    EXPECT_EQ(all->events(), (std::vector<pf::Value>{pf::Value::dictionary({{"result", "COMPLETE"}})}));
    // An event name the registration does not handle is answered with false.
    EXPECT_EQ(registration->handleEvent(pf::Value::dictionary({{"name", "factoryReset"}})), false);
}

TEST_F(DuzurazRegistrationEvents, DeliversOutcomesToListeners) {
    setAccounts({"1"}, "1");
    pf::Ref<EventRecorder> rendezvous = listen("registration", "rendezvous");
    pf::Ref<EventRecorder> activate = listen("registration", "activate");
    pf::Ref<EventRecorder> bind = listen("registration", "bind");
    pf::Ref<EventRecorder> deactivated = listen("registration", "deactivated");
    pf::Ref<EventRecorder> background = listen("vizo", "background");
    const pf::Value cookies = pf::Value::array({"a", "b"});
    // The rows share one registration and run in order, which matters for activation. A failure
    // reported through `activate` makes the next activateComplete silent, and an `activate` with
    // origin "complete" in between does not use that up. So after the failure with action 3, the
    // first activateComplete with cookies delivers nothing and the second delivers COMPLETE.
    const struct {
        const char* name;
        pf::Value data;
        // The value handleEvent returns. It is separate from delivery: a silenced activateComplete
        // is understood, though no listener hears of it. An unknown or absent origin is not
        // understood, and neither is a bindComplete without data, whereas an activateComplete
        // without data is delivered as ERROR.
        bool understood;
        // The recorder expected to hear of the event. It need not share the event's name: a failed
        // ping is delivered under "vizo" and "background".
        pf::Ref<EventRecorder> listener;
        // In `deactivated`, `current` tells whether the key is that of the current account, here
        // "1". Incoming `actionId` is passed on as `actionID`.
        pf::Value delivered;  // null: nothing
    } cases[] = {
        {"rendezvous", pf::Value::dictionary({{"origin", "setRegCode"}, {"code", "AB12"}}), true, rendezvous,
         pf::Value::dictionary({{"type", "rendezvous"}, {"code", "AB12"}, {"registered", false}, {"result", "COMPLETE"}})},
        {"rendezvous", pf::Value::dictionary({{"origin", "success"}, {"cookies", cookies}}), true, rendezvous,
         pf::Value::dictionary({{"type", "rendezvous"}, {"cookies", cookies}, {"registered", true}, {"result", "COMPLETE"}})},
        {"rendezvous", pf::Value::dictionary({{"origin", "failure"}, {"actionId", 5}, {"message", "m"}}), true, rendezvous,
         pf::Value::dictionary({{"type", "rendezvous"}, {"registered", false}, {"result", "ACTION_ID"}, {"actionID", 5}, {"message", "m"}})},
        {"rendezvous", pf::Value::dictionary({{"origin", "networkError"}}), true, rendezvous,
         pf::Value::dictionary({{"type", "rendezvous"}, {"registered", false}, {"result", "NETWORK_ERROR"}})},
        {"rendezvous", pf::Value::dictionary({{"origin", "later"}}), false, rendezvous, pf::Value()},
        {"rendezvous", pf::Value::dictionary(), false, rendezvous, pf::Value()},
        {"activateComplete", pf::Value(), true, activate, pf::Value::dictionary({{"type", "activate"}, {"result", "ERROR"}})},
        {"activateComplete", cookies, true, activate,
         pf::Value::dictionary({{"type", "activate"}, {"result", "COMPLETE"}, {"cookies", cookies}})},
        {"activate", pf::Value::dictionary({{"origin", "reportNetworkingError"}}), true, activate,
         pf::Value::dictionary({{"type", "activate"}, {"result", "NETWORK_ERROR"}})},
        // The library ends that failed activation too: its end is not a second outcome for the
        // next activation's listener. Only the one after that is delivered again.
        {"activateComplete", pf::Value(), true, activate, pf::Value()},
        {"activate", pf::Value::dictionary({{"origin", "handleActionId"}, {"actionId", 3}}), true, activate,
         pf::Value::dictionary({{"type", "activate"}, {"result", "ACTION_ID"}, {"actionID", 3}})},
        {"activate", pf::Value::dictionary({{"origin", "complete"}}), true, activate, pf::Value()},
        {"activateComplete", cookies, true, activate, pf::Value()},
        {"activateComplete", cookies, true, activate,
         pf::Value::dictionary({{"type", "activate"}, {"result", "COMPLETE"}, {"cookies", cookies}})},
        {"activate", pf::Value::dictionary({{"origin", "x"}}), false, activate, pf::Value()},
        {"bindComplete", cookies, true, bind, pf::Value::dictionary({{"type", "bind"}, {"result", "COMPLETE"}, {"cookies", cookies}})},
        {"bindComplete", pf::Value(), false, bind, pf::Value()},
        {"bind", pf::Value::dictionary({{"origin", "handleActionId"}, {"actionId", 2}}), true, bind,
         pf::Value::dictionary({{"type", "bind"}, {"result", "ACTION_ID"}, {"actionID", 2}})},
        {"ping", pf::Value::dictionary({{"origin", "reportNetworkingError"}}), true, background,
         pf::Value::dictionary({{"type", "background"}, {"result", "NETWORK_ERROR"}})},
        {"deactivated", pf::Value::dictionary({{"key", "1"}}), true, deactivated,
         pf::Value::dictionary({{"type", "deactivated"}, {"accountKey", "1"}, {"current", true}})},
        {"deactivated", pf::Value::dictionary({{"key", "2"}}), true, deactivated,
         pf::Value::dictionary({{"type", "deactivated"}, {"accountKey", "2"}, {"current", false}})},
        {"deactivated", "1", false, deactivated, pf::Value()},
    };
    for (const auto& c : cases) {
        // Comparing with the count from before the event proves that exactly one delivery was
        // added, so an equal one left by an earlier row cannot pass for it.
        const size_t before = c.listener->events().size();
        pf::Value event = pf::Value::dictionary({{"type", "Event"}, {"object", "vizo.registration"}, {"name", c.name}});
        // A null in the table means that the event has no `data` key at all, not one with a null
        // value.
        if (!c.data.isNull()) event.setObjectForKey(c.data, "data");
        // Called directly rather than through feedEvent, because the returned value is part of the
        // check.
        EXPECT_EQ(registration->handleEvent(event), c.understood) << c.name << " " << c.data.description();
        const std::vector<pf::Value> events = c.listener->events();
        if (c.delivered.isNull()) {
            EXPECT_EQ(events.size(), before) << c.name << " " << c.data.description();
        } else {
            ASSERT_EQ(events.size(), before + 1) << c.name << " " << c.data.description();
            EXPECT_EQ(events.back(), c.delivered) << c.name;
        }
    }
}

TEST_F(DuzurazRegistrationEvents, SendsAccountRequestsOnlyForKnownAccounts) {
    // The device counts as registered here although no account is current, so the empty query list
    // below results from the missing account, not from the registered state.
    feedProperties("vizo.registration", pf::Value::dictionary({{"registered", true}}));
    EXPECT_TRUE(registration->registered());
    EXPECT_FALSE(registration->currentDeviceAccount());
    EXPECT_FALSE(registration->validateDak(std::nullopt));
    registration->startRendezvous();
    registration->emailActivatePassword("a@b.c", "pw");
    registration->tokenActivate(pf::Value::dictionary({{kDuzurazIdKey, "z"}, {kSecureDuzurazIdKey, "s"}}));
    EXPECT_TRUE(queries().empty()) << "no current account";
    EXPECT_FALSE(registration->activationTokens()) << "the library has no account";

    setAccounts({"1"}, "1");
    clearQueries();
    EXPECT_TRUE(registration->validateDak(std::string("1")));
    EXPECT_FALSE(registration->validateDak(std::string("2")));
    registration->startRendezvous();
    // The extra key `n` does not reach the query; just the two id values do.
    registration->tokenActivate(pf::Value::dictionary({{kDuzurazIdKey, "z"}, {kSecureDuzurazIdKey, "s"}, {"n", 1}}));
    // The kind "device" leads to the method deviceActivate, and null parameters add nothing to the
    // query.
    registration->activateParams("device", pf::Value());
    registration->massDeactivationCheck();
    EXPECT_EQ(queries(), (std::vector<std::string>{"object=vizo.registration&method=startRendezvous",
                                                   "object=vizo.registration&method=tokenActivate&DuzurazId=z&SecureDuzurazId=s",
                                                   "object=vizo.registration&method=deviceActivate",
                                                   "object=vizo.registration&method=massDeactivationCheck"}));
}

TEST_F(DuzurazRegistrationEvents, DeactivationClearsTheStoresWhateverTheOutcome) {
    setAccounts({"1", "2"}, "1");
    pf::Ref<DuzurazStorage> storage = DuzurazStorage::sharedInstance();
    // Items are kept per account, so a second account shows that the clearing stops at the
    // deactivated one.
    storage->setItemKeyValue(std::string("1"), "k", "v");
    storage->setItemKeyValue(std::string("2"), "k", "w");
    clearQueries();
    auto done = pf::make<EventRecorder>();
    registration->deactivateCallback("1", callbackOf(done));
    // The storage is written before the deactivation is sent. Decoded, its value is
    // {"1":{},"2":{"k":"w"}}: account 1 keeps an empty entry and account 2 its item.
    EXPECT_EQ(queries(), (std::vector<std::string>{
                             "object=vizo.storage&property=data&value=%7B%221%22%3A%7B%7D%2C%222%22%3A%7B%22k%22%3A%22w%22%7D%7D",
                             "object=vizo.registration&method=deactivate&key=1"}));
    // An ERROR answer still reaches the callback, as the whole event, so the caller learns of the
    // failure. The items were cleared before this answer came, and it does not bring them back.
    feedEvent("vizo.registration", "deactivate", pf::Value::dictionary({{"result", "ERROR"}, {"code", 3}}));
    ASSERT_EQ(done->events().size(), 1u);
    EXPECT_EQ(done->events()[0]["data"]["result"], pf::Value("ERROR"));
    EXPECT_EQ(storage->length(std::string("1")), 0u) << "cleared although the bridge failed";
    EXPECT_EQ(storage->getItemKey(std::string("2"), "k"), pf::Value("w"));
}
