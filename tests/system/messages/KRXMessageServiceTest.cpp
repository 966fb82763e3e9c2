/*
 * Drives the message service from bag load to delivery against a local store server, with a
 * recording delegate at the end of the path. A bag load or a push posts a fetch request, which
 * waits while delivery is paused. Starting delivery fetches the list, filters it and hands over
 * messages one at a time, each followed by the next once its user-saw block has run. The tests
 * follow this through the state name, the server's request counts and the delegate's records. As
 * work runs on the service's own queue, they wait for states or drain that queue before checking
 * that something did not happen.
 */
#include "system/messages/KRXMessageService.h"

#include "platform/base/Date.h"
#include "platform/foundation/Clock.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXLMRSPushNotificationRegistrar.h"
#include "platform/services/KRXPushNotificationServer.h"
#include "ui/core/foundation/GXStateMachine.h"

#include "tests/support/RefusingPort.h"
#include "tests/system/messages/MessagesFixture.h"

#include <gtest/gtest.h>

namespace {

using messagestest::MessagesTest;
using messagestest::QueueGate;
using V = pf::Value;

class KRXMessageServiceTest : public MessagesTest {};

TEST_F(KRXMessageServiceTest, MovesBetweenStatesAsTheTableSays) {
    // `reach` is replayed on a fresh service to bring it to the starting state, so an empty list
    // means the event is posted while "Paused".
    struct Case {
        std::vector<const char*> reach;  // events from "Paused" that lead to the state
        const char* event;
        const char* next;
    };
    // For example, FetchNotification, Start and ReceivedMessage lead through FetchOnStart and
    // Fetching to Dispatching. A Pause there gives FetchOnStart, so the list is fetched again at
    // the next start, while a Pause from WaitingForFetchNotification gives plain Paused.
    const Case cases[] = {
        {{"FetchNotification", "Start"}, "Pause", "FetchOnStart"},
        {{"Start"}, "Pause", "Paused"},
        {{"FetchNotification", "Start", "ReceivedMessage"}, "Failed", "WaitingForFetchNotification"},
        {{}, "FetchNotification", "FetchOnStart"},
        {{"FetchNotification"}, "Start", "Fetching"},
        {{"FetchNotification", "Start"}, "ReceivedMessage", "Dispatching"},
        {{"FetchNotification", "Start", "ReceivedMessage"}, "DispatchComplete", "WaitingForFetchNotification"},
        {{"FetchNotification", "Start", "ReceivedMessage"}, "Pause", "FetchOnStart"},
        {{"Start"}, "FetchNotification", "Fetching"},
        {{"FetchNotification", "Start", "ReceivedMessage"}, "FetchNotification", "Fetching"},
        // Ignored: already delivering, already paused, late answers.
        {{"Start"}, "Start", "WaitingForFetchNotification"},
        {{}, "Pause", "Paused"},
        {{"Start"}, "Failed", "WaitingForFetchNotification"},
        {{}, "DispatchComplete", "Paused"},
        {{"Start"}, "ReceivedMessage", "WaitingForFetchNotification"},
    };
    for (const auto& c : cases) {
        makeService();
        {
            // Nothing queued by the handlers runs until the state is read.
            QueueGate gate(service->workQueueForTesting());
            // The state is read with the queue still blocked, so posting an event has to move the
            // machine before it returns.
            for (const char* event : c.reach) service->stateMachine().postEvent(event);
            service->stateMachine().postEvent(c.event);
            EXPECT_EQ(service->currentState(), c.next) << c.event << " after " << c.reach.size() << " events";
        }
        // With the gate gone, the handlers' queued work runs now and is finished before the
        // service is released.
        service->workQueueForTesting().sync([] {});
        service = nullptr;
    }
}

TEST_F(KRXMessageServiceTest, ABagLoadWhilePausedFetchesOnlyOnceDeliveryStarts) {
    makeService();
    loadBag(V::dictionary({{"messages", listAnswer(V::array())}}));
    EXPECT_EQ(service->currentState(), "FetchOnStart");
    // Without draining the queue, a count of zero could just mean that the request had not been
    // sent yet.
    service->workQueueForTesting().sync([] {});
    EXPECT_EQ(listRequests(), 0u);
    service->startMessageDelivery();
    // An empty list is a valid answer: the machine goes back to waiting and the delegate hears
    // nothing.
    ASSERT_TRUE(waitForState("WaitingForFetchNotification"));
    EXPECT_EQ(listRequests(), 1u);
    EXPECT_TRUE(delegate->messages.empty());
}

TEST_F(KRXMessageServiceTest, APauseDuringAFetchCancelsItAndTheNextStartFetchesAgain) {
    // The first list is held until after the pause; its answer would be a message.
    makeService();
    loadBag(V::dictionary({{"messages", V::dictionary({{"hold", "list"}, {"status", 200},
                                                       {"body", V::dictionary({{"messages", V::array({message("m")})}})}})}}));
    service->startMessageDelivery();
    // The pause has to hit a fetch under way, so the test waits until the server has the request,
    // whose answer is held back.
    ASSERT_TRUE(spinMainUntil([&] { return listRequests() == 1; }));
    service->pauseMessageDelivery();
    // The cancelled fetch is remembered, so the state is FetchOnStart and not Paused.
    EXPECT_EQ(service->currentState(), "FetchOnStart");
    // Released before the second start, so the late answer of the cancelled fetch is free to
    // arrive. If it were still accepted, the message would be delivered twice.
    store.release("list");
    service->startMessageDelivery();
    ASSERT_TRUE(spinMainUntil([&] { return listRequests() == 2; }));
    ASSERT_TRUE(spinMainUntil([&] { return delegate->messages.size() == 1; }));
    // Only the fetch after the start delivered it.
    pf::RunLoop::main()->runOnce(0.2);
    EXPECT_EQ(delegate->messages.size(), 1u);
}

TEST_F(KRXMessageServiceTest, AFailedFetchWaitsForTheNextNotificationWithoutALogLine) {
    // Refuses connections on a local port, which yields a request that ends without an HTTP
    // status.
    vtest::RefusingPort refusing;
    struct Case {
        const char* name;
        V bag;
    };
    // The first case sets what the server answers for the list, while the second changes the bag's
    // own "messages" address so that the request goes to the refusing port.
    const Case cases[] = {
        {"status 404", V::dictionary({{"messages", V::dictionary({{"status", 404}, {"body", "{}"}})}})},
        {"no answer (status 0)",
         V::dictionary({{"bag", V::dictionary({{"messages", "http://127.0.0.1:" + std::to_string(refusing.port()) + "/m"}})}})},
    };
    for (const auto& c : cases) {
        makeService();
        loadBag(c.bag);
        service->startMessageDelivery();
        // The bag was loaded before the start, so the machine goes through Fetching, and arriving
        // here means the failed fetch has been dealt with.
        ASSERT_TRUE(waitForState("WaitingForFetchNotification")) << c.name;
        service->workQueueForTesting().sync([] {});
        // This log line belongs to answers that arrived but could not be used, as the next test
        // shows. A failed request must not produce it.
        EXPECT_EQ(allLogText().find("Invalid message data"), std::string::npos) << c.name;
        EXPECT_TRUE(delegate->messages.empty());
    }
}

TEST_F(KRXMessageServiceTest, AListThatIsNoListIsLoggedAndFails) {
    // This is well-formed JSON with an acceptable empty list. The padding alone is 1,048,576
    // characters, so with the text around it the body passes 1 MiB and size is the one ground for
    // rejecting it.
    const std::string big = "{\"messages\": [], \"padding\": \"" + std::string(1024 * 1024, 'x') + "\"}";
    const std::pair<const char*, V> cases[] = {
        {"empty", V("")},
        {"not JSON", V("messages, please")},
        {"a root array", V("[{\"messages\": []}]")},
        {"no messages", V(R"({"news": []})")},
        {"messages not an array", V(R"({"messages": {"id": "m"}})")},
        {"over 1 MiB", V(big)},
    };
    for (const auto& [name, body] : cases) {
        makeService();
        {
            // Log lines can arrive from other threads, hence the lock. They are cleared so that
            // the line from an earlier case cannot satisfy the wait below.
            std::lock_guard lock(logMutex);
            logLines.clear();
        }
        loadBag(V::dictionary({{"messages", V::dictionary({{"status", 200}, {"body", body}})}}));
        service->startMessageDelivery();
        ASSERT_TRUE(spinMainUntil([&] { return allLogText().find("Invalid message data. Content empty") != std::string::npos; }))
            << name;
        ASSERT_TRUE(waitForState("WaitingForFetchNotification")) << name;
    }
}

TEST_F(KRXMessageServiceTest, TheListURLFromTheBaseRunsStraightIntoTheLanguage) {
    // The language becomes the folder name in the list's path, "fr.lproj" here.
    ASSERT_TRUE(pf::setSystemLanguage("fr"));
    // The base and the language folder are joined with no separator added. "/m/" gives
    // "/m/fr.lproj/messages.json", while "/m" gives "/mfr.lproj/messages.json".
    const std::pair<std::string, std::string> cases[] = {
        {"/m/", "/m/fr.lproj/messages.json"},
        {"/m", "/mfr.lproj/messages.json"},
    };
    for (const auto& [base, path] : cases) {
        makeService();
        // The direct "messages" address is taken out of the bag, so the service has to build the
        // list's address from the base instead.
        loadBag(V::dictionary({{"bag", V::dictionary({{"messages-not-lmrs", store.url(base)}})}, {"bagRemove", V::array({"messages"})}}));
        // Counted before the start, so the check below sees just the request made by this round.
        const size_t before = store.requestsTo(path).size();
        service->startMessageDelivery();
        ASSERT_TRUE(waitForState("WaitingForFetchNotification")) << base;
        EXPECT_EQ(store.requestsTo(path).size(), before + 1) << base;
    }
}

TEST_F(KRXMessageServiceTest, WithoutAListTheWhatsNewBaseIsOfferedOnce) {
    makeService();
    // With neither a list address nor a base for one in this setup, the what's-new base from the
    // store metadata is what remains to be offered.
    loadBag(V::dictionary({{"bagRemove", V::array({"messages"})}}));
    setStoreMetadata(V::dictionary({{"messages-whats-new", "https://127.0.0.1/whatsnew/"}}));
    service->startMessageDelivery();

    ASSERT_TRUE(spinMainUntil([&] { return delegate->urlBases.size() == 1; }));
    EXPECT_EQ(delegate->urlBases[0], "https://127.0.0.1/whatsnew/");
    // Reached before the user-saw block is run, so an offered base does not hold up the machine
    // the way an unread message does.
    ASSERT_TRUE(waitForState("WaitingForFetchNotification"));
    // Running the block is what records the base as seen. The second bag load below depends on it.
    delegate->blocks[0]();
    // The next bag load finds it seen: nothing is offered, and the machine does not stay fetching.
    loadBag(V::dictionary({{"bagRemove", V::array({"messages"})}}));
    service->workQueueForTesting().sync([] {});
    ASSERT_TRUE(waitForState("WaitingForFetchNotification"));
    // Leaves time for a late second offer to show up before the count is checked.
    pf::RunLoop::main()->runOnce(0.05);
    EXPECT_EQ(delegate->urlBases.size(), 1u);
}

TEST_F(KRXMessageServiceTest, APushOnItsTopicAsksForAFetchAndTheTokenIsRegistered) {
    // The registrar's state is static and would otherwise still hold an address from an earlier
    // test.
    KRXLMRSPushNotificationRegistrar::resetForTesting();
    // Loaded before the service exists, so the service has to pick up the registration address
    // from a bag that is already there.
    loadBag(V::dictionary({{"bag", V::dictionary({{"messages-tolm-registration", store.url("/register")}})}}));
    makeService();
    EXPECT_EQ(KRXLMRSPushNotificationRegistrar::registeredTokenURL(), store.url("/register"));
    auto push = KRXPushNotificationServer::sharedInstance();
    push->start(false);
    // Succeeds only if something listens on the topic, which the service must have arranged by the
    // time makeService() returns.
    ASSERT_TRUE(push->deliverMessageForTopicUserInfo(kKRXMessageServicePushTopic, V::dictionary()));
    // Delivery was not started, so the push is kept as a request to fetch on start instead of
    // causing a fetch.
    ASSERT_TRUE(waitForState("FetchOnStart"));
    // The push server is a shared instance, so it is stopped here and not left running for later
    // tests.
    push->stop();
}

// The filters, with the box running 4.2.1: each case is one message of the list.
TEST_F(KRXMessageServiceTest, KeepsOnlyTheMessagesMeantForThisBox) {
    setRunningVersion("4.2.1");
    // An hour on either side of now leaves ample distance, so the time the test takes cannot turn
    // a future date into a past one.
    const std::string past = pf::Date(pf::Clock::currentDate().timeIntervalSinceReferenceDate() - 3600).iso8601String();
    const std::string future = pf::Date(pf::Clock::currentDate().timeIntervalSinceReferenceDate() + 3600).iso8601String();
    struct Case {
        const char* id;
        V filters;
        bool kept;
    };
    // Both version limits include the running version: 4.2.1 passes as minimum and as maximum,
    // while a minimum of 4.2.2 or a maximum of 4.2.0 drops the message. An empty list of machines
    // matches none, and an end date that cannot be read counts as no end. Four of the nine are
    // kept.
    const Case cases[] = {
        {"min-equal", V::dictionary({{"min-os-ver", "4.2.1"}}), true},
        {"min-newer", V::dictionary({{"min-os-ver", "4.2.2"}}), false},
        {"max-equal", V::dictionary({{"max-os-ver", "4.2.1"}}), true},
        {"max-older", V::dictionary({{"max-os-ver", "4.2.0"}}), false},
        {"no-machines", V::dictionary({{"hw-names", V::array()}}), false},
        {"begins-later", V::dictionary({{"begin-date", future}}), false},
        {"began", V::dictionary({{"begin-date", past}}), true},
        {"ended", V::dictionary({{"end-date", past}}), false},
        {"end-unreadable", V::dictionary({{"end-date", "next week"}}), true},
    };
    V list = V::array();
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        list.append(message(c.id, c.filters));
        // The expected identifiers are gathered in list order, so the final comparison checks the
        // order of delivery as well as the selection.
        if (c.kept) expected.push_back(c.id);
    }
    makeService();
    loadBag(V::dictionary({{"messages", listAnswer(list)}}));
    service->startMessageDelivery();
    // Counts from 1 because the first message comes without any acknowledgement.
    for (size_t shown = 1; shown <= expected.size(); ++shown) {
        ASSERT_TRUE(spinMainUntil([&] { return delegate->messages.size() == shown; })) << "message " << shown;
        // The next comes only once the user saw this one.
        pf::RunLoop::main()->runOnce(0.05);
        EXPECT_EQ(delegate->messages.size(), shown);
        // Reports the newest message as seen, which releases the next one. After the last, it lets
        // the machine go back to waiting.
        delegate->blocks.back()();
    }
    ASSERT_TRUE(waitForState("WaitingForFetchNotification"));
    EXPECT_EQ(delegate->identifiers(), expected);
}

TEST_F(KRXMessageServiceTest, SeenAndRepeatedMessagesAreDeliveredOnce) {
    makeService();
    // Marked before the list is fetched, so the message is dropped on the strength of the database
    // alone.
    db->markMessageAsDisplayedWithID(std::string("seen"));
    loadBag(V::dictionary({{"messages", listAnswer(V::array({message("seen"), message("twice"), message("twice")}))}}));
    service->startMessageDelivery();
    ASSERT_TRUE(spinMainUntil([&] { return delegate->messages.size() == 1; }));
    // A single block is run, and the machine then returns to waiting. The second "twice" is
    // therefore passed over without needing an acknowledgement of its own.
    delegate->blocks.back()();
    ASSERT_TRUE(waitForState("WaitingForFetchNotification"));
    EXPECT_EQ(delegate->identifiers(), std::vector<std::string>{"twice"});
}

TEST_F(KRXMessageServiceTest, AllDroppedCompletesWithoutTheDelegate) {
    makeService();
    db->markMessageAsDisplayedWithID(std::string("seen"));
    // The two messages are dropped for different reasons, one as already seen and the other by a
    // machine list that matches nothing.
    loadBag(V::dictionary({{"messages", listAnswer(V::array({message("seen"), message("old", V::dictionary({{"hw-names", V::array()}}))}))}}));
    service->startMessageDelivery();
    ASSERT_TRUE(waitForState("WaitingForFetchNotification"));
    EXPECT_TRUE(delegate->messages.empty());
    // The picture server was not asked for anything, so messages are sorted out before their
    // pictures are loaded.
    EXPECT_EQ(art.requestsFor("/a.png"), 0u);
}

TEST_F(KRXMessageServiceTest, ANewListWhileAMessageIsBuiltStartsFromItsBeginning) {
    // Held for the whole test, so the first message cannot be completed by its picture arriving.
    art.hold("/slow.png");
    V first = message("first");
    // Replaces the entries that message() supplied, so that the build depends on the held picture
    // alone.
    first.setObjectForKey(V::array({entry("first", "/slow.png")}), "entries");
    makeService();
    loadBag(V::dictionary({{"messages", listAnswer(V::array({first}))}}));
    service->startMessageDelivery();
    // Makes sure the first message is being built when the new list arrives. Loaded sooner, the
    // second bag might replace the first list before any building began.
    ASSERT_TRUE(spinMainUntil([&] { return art.requestsFor("/slow.png") == 1; }));
    // A new list arrives while the first message waits for its picture.
    loadBag(V::dictionary({{"messages", listAnswer(V::array({message("second")}))}}));
    ASSERT_TRUE(spinMainUntil([&] { return delegate->messages.size() == 1; }));
    // The unfinished first message is given up without being delivered, and the new list does not
    // wait for its picture.
    EXPECT_EQ(delegate->identifiers(), std::vector<std::string>{"second"});
}

}  // namespace
