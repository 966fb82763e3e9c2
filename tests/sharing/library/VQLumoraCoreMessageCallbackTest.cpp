/*
 * Feeds hand-built notification records to the callback that takes the media core's messages, and
 * checks what reaches the shell: posted notifications, dialogs, a server request's answer or a
 * radio client's deliveries. A record holds its kind in words[1] and its payload from words[2] on,
 * and the fixture passes its address to the callback. The dialog doubles note the calls and supply
 * the user's choice or typed text, while a notification log made before the delivery collects what
 * is posted. Ownership of the payload differs by kind, so the tests build it from owned values,
 * borrowed addresses or freshly created lists.
 */
#include "sharing/library/VQLumoraCoreMessageCallback.h"

#include "mediacore/radiotuner/LMTunerLists.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "platform/services/KRXDataServer.h"
#include "sharing/server/KRXServerRequestHandler.h"
#include "tests/mediacore/support/MediaCoreDoubles.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/TestRoot.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/textentry/GXRemotePromptNotifications.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The first payload word lands in words[2], so record(12, {s}) puts the status right after the
// kind. words[0] and the words past the payload stay zero. The payload must fit in the words
// array, as nothing here checks its length.
LMAppNotification record(uintptr_t kind, std::initializer_list<uintptr_t> payload = {}) {
    LMAppNotification n{};
    n.words[1] = kind;
    size_t w = 2;
    for (uintptr_t word : payload) n.words[w++] = word;
    return n;
}

// For kinds whose payload carries values of its own. Store dialogs do not use this: they pass the
// addresses of values that stay with the sender.
uintptr_t owned(const pf::Value& value) { return LMAppNotificationMakeValue(value); }

class VQLumoraCoreMessageCallbackTest : public testing::Test {
protected:
    // The record is a local copy, so its address is good only until the callback returns. The
    // callback runs on the calling thread, which the prompt test uses to deliver from a second
    // one.
    void deliver(LMAppNotification n) { VQLumoraCoreMessageCallback(&n); }

    vtest::TestRoot root;
    shtest::DialogDoubles dialogs;
};

// The words of a store dialog as the media core posts them: pointers to its values.
struct StoreDialog {
    // The three members without text start null and become zero words, which is how the record
    // says that a text or button is absent.
    pf::Value protocol, title = "Title", message = "Message", explanation, ok = "OK", cancel = "Cancel", other;
    int32_t defaultButton = 1;
    // The callback writes the result through a pointer to this member. Starting at -1 lets a test
    // tell a written choice such as 2 from an untouched answer.
    int32_t answer = -1;
    // The words point into this object, so it must stay alive and in place until the delivery is
    // over. Set the members first: whether a word is zero is decided here, and a value filled in
    // later would still be sent as absent.
    LMAppNotification notification() {
        auto word = [](const pf::Value& v) { return v.isNull() ? uintptr_t(0) : reinterpret_cast<uintptr_t>(&v); };
        // The order is the record's layout: protocol in words[2], the texts and buttons in
        // words[3] to words[8], the default button in words[9] and the answer's address in
        // words[10].
        return record(kLMAppNotificationStoreDialog,
                      {word(protocol), word(title), word(message), word(explanation), word(ok), word(cancel), word(other),
                       uintptr_t(defaultButton), reinterpret_cast<uintptr_t>(&answer)});
    }
};

}  // namespace

TEST_F(VQLumoraCoreMessageCallbackTest, KindsTheShellDoesNotActOnPostNothing) {
    shtest::NotificationLog log({""});
    // The payload words are small integers and not addresses, so a callback that read one of these
    // kinds as carrying a value would most likely crash here instead of passing quietly.
    for (uintptr_t kind : {0, 2, 13, 14, 27}) deliver(record(kind, {1, 2, 3}));
    VQLumoraCoreMessageCallback(nullptr);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(VQLumoraCoreMessageCallbackTest, SignInResultsPostTheirNotificationWithTheDetails) {
    struct Case {
        int32_t status;
        const char* posted;
        bool logged;
    };
    const pf::Value details = pf::Value::dictionary({{"reason", "nope"}});
    // -128 means the user cancelled and 0 means success; -5000 stands for the remaining statuses,
    // which count as failures and are the ones that get logged.
    for (const Case& c : {Case{-128, VQLumoraAuthenticationCancelledNotification, false},
                          Case{0, VQLumoraAuthenticationSucceededNotification, false},
                          Case{-5000, VQLumoraAuthenticationFailedNotification, true}}) {
        SCOPED_TRACE(c.status);
        shtest::LogCapture capture(3);
        shtest::NotificationLog log({VQLumoraAuthenticationCancelledNotification, VQLumoraAuthenticationSucceededNotification,
                                     VQLumoraAuthenticationFailedNotification});
        // The status travels as an unsigned 32-bit number in a wider word: -128 is sent as
        // 4294967168. The callback has to narrow it to 32 signed bits, or neither the cancel case
        // nor the logged -5000 would match.
        deliver(record(1, {uintptr_t(uint32_t(c.status)), owned(details), owned(pf::Value("extra"))}));
        auto entries = log.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, c.posted);
        // Only the first value becomes the user info. The second one, "extra", must not be merged
        // into it.
        EXPECT_EQ(entries[0].userInfo, details);
        EXPECT_FALSE(entries[0].object);
        // Compared with the flag and not just expected true, so the cancelled and successful cases
        // also prove that they log no failure.
        EXPECT_EQ(capture.contains("User authentication failed with status [-5000]"), c.logged);
        EXPECT_EQ(capture.contains("Authentication failure dictionary"), c.logged);
    }
}

TEST_F(VQLumoraCoreMessageCallbackTest, ANetworkLogEndPostsItsStatus) {
    shtest::NotificationLog log({VQLumoraNetworkLogFinishedNotification});
    // On a 64-bit platform the word holds 4294967260; the expected user info has -36, so the sign
    // must survive the trip.
    deliver(record(12, {uintptr_t(uint32_t(-36))}));
    auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].userInfo, pf::Value::dictionary({{"status", -36}}));
    EXPECT_FALSE(entries[0].object);
}

TEST_F(VQLumoraCoreMessageCallbackTest, StoreDialogsChooseTheAlertOrTheScrollingTextByLength) {
    struct Case {
        size_t explanationLength;
        pf::Value message;
        const char* which;
        std::string text;  // for the scrolling dialog
    };
    // These two lengths sit on either side of the limit: an explanation of 1024 characters still
    // fits the alert, and one more moves the dialog to scrolling text.
    const std::string at1024(1024, 'x'), at1025(1025, 'x');
    // In the scrolling dialog the message and the explanation become one text with a blank line
    // between them. With an empty message the explanation stands alone, without leading line
    // breaks.
    const Case cases[] = {
        {0, "Message", "alert", ""},
        {1024, "Message", "alert", ""},
        {1025, "Message", "scrolling", "Message\n\n" + at1025},
        {1025, "", "scrolling", at1025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.explanationLength);
        dialogs.calls.clear();
        // The double answers with this button number, which has to come back through the answer
        // pointer. It differs from both the default button 1 and the initial -1, so a mix-up would
        // show.
        dialogs.choice = 2;
        StoreDialog dialog;
        dialog.message = c.message;
        dialog.other = "Other";
        // Length 0 leaves the explanation null, so the record carries a zero word and not the
        // address of an empty string.
        if (c.explanationLength) dialog.explanation = std::string(c.explanationLength, 'x');
        deliver(dialog.notification());
        ASSERT_EQ(dialogs.calls.size(), 1u);
        const shtest::DialogCall& call = dialogs.calls[0];
        EXPECT_EQ(call.which, std::string(c.which));
        EXPECT_EQ(call.identifier, "LumoraContextModalIdentifier");
        EXPECT_EQ(call.title, std::optional<std::string>("Title"));
        EXPECT_EQ(call.first, std::optional<std::string>("OK"));
        EXPECT_EQ(call.second, std::optional<std::string>("Cancel"));
        EXPECT_EQ(call.third, std::optional<std::string>("Other"));
        EXPECT_EQ(call.defaultFocus, 1);
        EXPECT_EQ(dialog.answer, 2);  // the chosen button lands in the answer
        if (call.which == "scrolling") {
            EXPECT_EQ(call.text, c.text);
            EXPECT_TRUE(call.allowAutodismiss);
        } else {
            EXPECT_EQ(call.primary, std::optional<std::string>("Message"));
            if (c.explanationLength) {
                EXPECT_EQ(call.secondary, std::optional<std::string>(at1024));
            } else {
                EXPECT_EQ(call.secondary, std::nullopt);  // equal to the message: the media core sends none
            }
        }
    }
}

TEST_F(VQLumoraCoreMessageCallbackTest, ACardVerificationAsksForTheCodeWithTheStoresTexts) {
    struct Case {
        pf::Value title;
        std::string expectedTitle;
        bool autoDismiss;
    };
    // Without a title, or with an empty one, the localized text is used and the dialog must not
    // dismiss itself. A title from the store replaces the text and also allows automatic
    // dismissal.
    for (const Case& c : {Case{pf::Value(), GXLocalizedString("VerifyCVVCode"), false},
                          Case{pf::Value(""), GXLocalizedString("VerifyCVVCode"), false},
                          Case{pf::Value("Security code"), "Security code", true}}) {
        SCOPED_TRACE(c.expectedTitle);
        dialogs.calls.clear();
        dialogs.typed = "12";
        StoreDialog dialog;
        dialog.protocol = pf::Value::dictionary({{"failureType", "machineVerificationFailed"},
                                                 {"nextActionUrl", "https://127.0.0.1/verify"},
                                                 {"customerMessage", "On the back of the card"}});
        // A null title leaves the key out altogether, while the second case stores an empty string
        // under it. Both have to end in the same fallback.
        if (!c.title.isNull()) dialog.protocol.setObjectForKey(c.title, "customerTitleMessage");
        deliver(dialog.notification());
        ASSERT_EQ(dialogs.calls.size(), 1u);
        const GXTextEntryDialogSettings& settings = dialogs.calls[0].settings;
        EXPECT_EQ(dialogs.calls[0].which, "text");
        EXPECT_EQ(settings.textEntryStyle, 3);
        EXPECT_EQ(settings.title, c.expectedTitle);
        EXPECT_EQ(settings.allowAutoDismiss, c.autoDismiss);
        if (!c.autoDismiss) {
            EXPECT_EQ(settings.autoDismissResult, -1);
        }
        EXPECT_FALSE(settings.displayTextEntryHistory);
        EXPECT_EQ(settings.supplementaryText, "On the back of the card");
        EXPECT_EQ(settings.backgroundColor, GXColorBlack());
        // The typed "12" is not taken for a button number: the answer still reads -1 after the
        // dialog.
        EXPECT_EQ(dialog.answer, -1);
    }
}

TEST_F(VQLumoraCoreMessageCallbackTest, RemoteMessagesPostTheirNamesAsObjects) {
    shtest::NotificationLog log({GXRemoteReadyForPairingNotification, GXRemotePairingSucceededNotification,
                                 GXRemotePairingFailedNotification, GXRemotePairingRemovedNotification,
                                 GXRemoteLoggedNotification, GXRemoteLoggedOutNotification});
    deliver(record(15, {owned("service-1"), owned("Living room"), 0}));
    deliver(record(16, {owned("service-1")}));
    // A zero word where the service name would be: the failure is still posted, only without an
    // object.
    deliver(record(17, {0}));
    deliver(record(18, {owned("service-1")}));
    // The same kind a second time without a name, so entries 3 and 4 show a removal with and
    // without its service.
    deliver(record(18, {0}));
    deliver(record(19, {7}));
    deliver(record(20, {8}));
    auto entries = log.entries();
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[0].objectValue(), pf::Value::dictionary({{"GXTapdeckServiceNameKey", "service-1"},
                                                               {"GXTapdeckDisplayNameKey", "Living room"}}));
    EXPECT_TRUE(entries[0].userInfo.isNull());
    EXPECT_EQ(entries[1].name, GXRemotePairingSucceededNotification);
    // A successful pairing posts the bare service name as its object, while the ready and removed
    // messages wrap it in a dictionary. Observers have to read the two forms differently.
    EXPECT_EQ(entries[1].objectValue(), pf::Value("service-1"));
    EXPECT_EQ(entries[2].name, GXRemotePairingFailedNotification);
    EXPECT_FALSE(entries[2].object);
    EXPECT_EQ(entries[3].objectValue(), pf::Value::dictionary({{"GXTapdeckServiceNameKey", "service-1"}}));
    EXPECT_EQ(entries[4].name, GXRemotePairingRemovedNotification);
    EXPECT_FALSE(entries[4].object);
    // The session number is a plain integer word, not an owned value, and goes into the user info
    // instead of the object.
    EXPECT_EQ(entries[5].userInfo, pf::Value::dictionary({{"sessionID", 7}}));
    EXPECT_EQ(entries[6].name, GXRemoteLoggedOutNotification);
    EXPECT_EQ(entries[6].userInfo, pf::Value::dictionary({{"sessionID", 8}}));
}

TEST_F(VQLumoraCoreMessageCallbackTest, APromptFromAnotherThreadArrivesOnTheMainThread) {
    shtest::NotificationLog log({GXRemotePromptReceivedNotification});
    const pf::Value prompt = pf::Value::dictionary({{"1668113765", "search"}});
    std::thread poster([&] { deliver(record(21, {5, owned(prompt)})); });
    // Joining first means the callback has returned before the main loop runs, and that the
    // references captured by the thread are no longer in use.
    poster.join();
    vtest::runMainLoopUntil([&] { return !log.entries().empty(); });
    auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].onMainThread);
    EXPECT_EQ(entries[0].objectValue(), prompt);
}

TEST_F(VQLumoraCoreMessageCallbackTest, APromptsPairingGUIDTravelsApartFromItsFields) {
    shtest::NotificationLog log({GXRemotePromptReceivedNotification});
    const pf::Value fields = pf::Value::dictionary({{"1668113765", "abc"}, {"1668113766", "PromptUpdate"}});
    pf::Value prompt = fields;
    prompt.setObjectForKey(pf::Value("PAIRING-GUID"), "0");
    deliver(record(21, {5, owned(prompt)}));
    // Read without running the main loop: a prompt delivered on the main thread must already be
    // posted when the callback returns.
    auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    // The fields alone in the object; the user info adds the remote, under its own key only.
    EXPECT_EQ(entries[0].objectValue(), fields);
    // The identifier arrives under "0" and must leave under the peer key, so the expected user
    // info is built from the fields and not from the prompt that was sent.
    pf::Value expected = fields;
    expected.setObjectForKey(pf::Value("PAIRING-GUID"), GXRemotePromptPeerKey);
    EXPECT_EQ(entries[0].userInfo, expected);
    EXPECT_TRUE(entries[0].userInfo["0"].isNull());
}

TEST_F(VQLumoraCoreMessageCallbackTest, AServerRequestIsHandledThenReleasedOnce) {
    std::atomic<int> alive{0};
    auto request = std::make_shared<mctest::KRXServerRequestDouble>(&alive);
    request->setSelfReference(request);
    request->properties[2] = {kKRXPropertyRequestKind, 431};
    request->properties[1] = {kKRXPropertyString, 0, pf::Value("/x")};
    LMServerRequestRetain(request.get());  // the media core's reference for the delivery
    ASSERT_EQ(request->keepAliveCount(), 1u);
    deliver(record(22, {reinterpret_cast<uintptr_t>(request.get())}));
    // The count goes from 1 to 0. Still 1 would mean that the delivery's reference was kept.
    EXPECT_EQ(request->keepAliveCount(), 0u);  // released once
    ASSERT_EQ(request->completions.size(), 1u);  // answered once
    EXPECT_EQ(request->completions[0].status, 404);
    // After the reset a strong reference left behind by the handler, or by the request to itself,
    // would keep this from expiring.
    std::weak_ptr<KRXServerRequest> watch = request;
    request.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(alive.load(), 0);  // made once, gone once
    deliver(record(22, {0}));    // a missing request is ignored
}

TEST_F(VQLumoraCoreMessageCallbackTest, RadioResultsGoToTheInternetRadioClientOrAreFreed) {
    // A new list for each delivery, because the receiver takes it over. Sending the same pointer
    // twice would hand on a list that may already be freed.
    auto list = [] {
        LMTunerCategoryList* categories = LMTunerCategoryListCreate();
        EXPECT_TRUE(LMTunerCategoryListAppend(categories, 1, "Jazz"));
        EXPECT_TRUE(LMTunerCategoryListAppend(categories, 2, "Talk"));
        return categories;
    };
    auto stations = [] {
        // The station count expected further down is 1, the number appended, and not the 4 passed
        // here.
        LMTunerStationList* list = LMTunerStationListCreate(4);
        EXPECT_TRUE(LMTunerStationListAppend(list, "KJZZ", "jazz", pf::Value::array({"http://127.0.0.1/a"})));
        return list;
    };
    // With no client the lists are freed here (the sanitizer build shows a leak otherwise).
    deliver(record(23, {reinterpret_cast<uintptr_t>(list())}));
    deliver(record(25, {reinterpret_cast<uintptr_t>(stations())}));

    auto client = pf::make<shtest::InternetRadioClientDouble>();
    auto server = KRXDataServer::defaultServer();
    server->registerDataClient(client);
    deliver(record(23, {reinterpret_cast<uintptr_t>(list())}));
    deliver(record(24, {uintptr_t(uint32_t(-43))}));
    deliver(record(25, {reinterpret_cast<uintptr_t>(stations())}));
    // The status of a station failure is in the second payload word, after the 4, whereas a
    // category failure has it in the first.
    deliver(record(26, {4, uintptr_t(uint32_t(-50))}));
    // Unregistered before the assertions, since a failing ASSERT leaves the test at once and the
    // shared default server would keep the client for later tests.
    server->unregisterDataClient(client);
    ASSERT_EQ(client->deliveries.size(), 4u);
    struct Expected {
        const char* what;
        bool hadList;
        uint32_t count;
        OSStatus status;
    };
    // Results and failures come through the same two deliveries: a list with status 0, or no list
    // with a count of 0 and the error.
    const Expected expected[] = {{"categories", true, 2, 0}, {"categories", false, 0, -43},
                                 {"stations", true, 1, 0}, {"stations", false, 0, -50}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(client->deliveries[i].what, std::string(expected[i].what));
        EXPECT_EQ(client->deliveries[i].hadList, expected[i].hadList);
        EXPECT_EQ(client->deliveries[i].count, expected[i].count);
        EXPECT_EQ(client->deliveries[i].status, expected[i].status);
    }
}
