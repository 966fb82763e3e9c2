#include "accounts/KRXPFUserNotificationCenter.h"
#include "accounts/KRXPFUserNotificationViewController.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/foundation/JSON.h"
#include "platform/store/KRXUserNotificationCenter.h"
#include "platform/store/QVURLBag.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"
#include "tests/support/fakestore/FakeStore.h"
#include "ui/textentry/GXTextEntryButtonsDialogInterface.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "tests/accounts/SignInScreenSupport.h"
#include "tests/ui/doubles/LogCapture.h"
#include "ui/textentry/GXTextEntryDialog.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace signintest {
namespace {

// The store's service straight on the centre's socket, for what the stand-in's one question a
// request cannot do (ask one question twice, go away): a question a line, the answer a line back.
class StoreService {
public:
    // The centre must already be listening, which SetUp sees to. A failed connect is only
    // recorded, and the tests assert connected() before they send anything.
    StoreService() {
        _fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = KRXUserNotificationCenter::socketPath();
        // The address was zero-filled above, so the copied path ends in a null without one being
        // copied.
        std::copy(path.begin(), path.end(), address.sun_path);
        _connected = connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~StoreService() { close(_fd); }
    // The service goes away: what it asked is no longer asked.
    void hangUp() { shutdown(_fd, SHUT_RDWR); }
    bool connected() const { return _connected; }

    // The sender's name is filled in only when the message has none, so a question can still name
    // another source. The newline ends the question.
    void send(pf::Value message) {
        if (!message.containsKey("source")) message.setObjectForKey("lumorastored", "source");
        std::string line = *pf::JSONStringWithObject(message) + "\n";
        // MSG_NOSIGNAL makes a write to a closed connection return an error, which the size check
        // reports, instead of raising SIGPIPE and ending the whole test process.
        EXPECT_EQ(::send(_fd, line.data(), line.size(), MSG_NOSIGNAL), ssize_t(line.size()));
    }
    // Sends the question; the future holds the next answer once it comes.
    std::shared_future<pf::Value> ask(pf::Value message) {
        send(std::move(message));
        // The thread gets its own copy of the descriptor and does not touch the object. The last
        // copy of a std::async future waits for its thread when it is destroyed, so it should go
        // before this service closes the descriptor.
        int fd = _fd;
        return std::async(std::launch::async, [fd] {
                   std::string reply;
                   // Reading a byte at a time stops exactly at the newline and leaves a later
                   // answer in the socket for the next call. A closed connection ends the loop
                   // too; whatever was read by then is parsed, and text that does not parse gives
                   // a null value.
                   char c;
                   while (recv(fd, &c, 1, 0) == 1 && c != '\n') reply += c;
                   auto value = pf::JSONObjectWithData(reply);
                   pf::RunLoop::main()->perform([] {});
                   return value ? *value : pf::Value();
               }).share();
    }

private:
    int _fd = -1;
    bool _connected = false;
};

// A player that stays in the state the test gives it, since the state is what the centre's choice
// is tested against.
class PlayerDouble final : public GXMediaPlayer {
public:
    explicit PlayerDouble(int32_t state) : state(state) {}
    int32_t playerState() const override { return state; }
    int32_t state;
};

// Serves one player as video or as audio. With `audio` true, activePlayer and activeAudioPlayer
// both give it and videoPlayer gives null; with `audio` false the last two change places.
class PlayersDouble final : public GXMediaPlayerManagerInterface {
public:
    pf::Ref<GXMediaPlayer> activePlayer() override { return active; }
    pf::Ref<GXMediaPlayer> videoPlayer() override { return audio ? nullptr : active; }
    pf::Ref<GXMediaPlayer> activeAudioPlayer() override { return audio ? active : nullptr; }
    void presentMediaAsset(const pf::IRef<GXMediaAsset>&, const pf::Value&) override {}
    void presentKRXMediaAsset(const pf::Ref<KRXDataItem>&, const pf::Value&) override {}
    pf::Ref<GXMediaPlayer> active;
    bool audio = false;
};

// Types the code the test gives into the two-step code prompt.
class CodeEntryDouble final : public GXTextEntryButtonsDialogInterface {
public:
    // Returns at once without showing anything. An empty `code` stands for a user who leaves the
    // prompt without entering one. The title is kept even then, so the number of titles is the
    // number of prompts.
    std::optional<std::string> runModal(const GXTextEntryButtonsDialogSettings& settings,
                                        GXTextEntryButtonsDialogDelegate&) override {
        titles.push_back(settings.title);
        return code;
    }
    std::optional<std::string> code;
    std::vector<std::string> titles;
};

// The centre on the harness, over the stand-in store: the store asks its questions as the store's
// service does, over the centre's socket (its "/notify"), and hears the answer.
class KRXPFUserNotificationCenterTest : public SignInScreenTest {
protected:
    void SetUp() override {
        SignInScreenTest::SetUp();
        // Built here and not with the members, so that the capture starts only after the base
        // class has set up the harness.
        logCapture.emplace(std::initializer_list<const char*>{"GXLog", "system"});
        ASSERT_TRUE(store.isRunning());
        QVURLBag::setVerifier(&verifier);
        QVURLBag::resetAllForTesting();
        QVAccountStore::defaultStore()->resetForTesting();
        GXTextEntryButtonsDialogInterface::setShared(&codeEntry);
        KRXPFUserNotificationCenter::startUserNotificationCenter();
        center = KRXPFUserNotificationCenter::sharedInstance();
        KRXPFUserNotificationCenter::resetForTesting();
        // The socket lives under this test's root.
        ASSERT_TRUE(KRXUserNotificationCenter::sharedCenter()->initializeNotificationCenterWithDelegate(
            pf::IWeak<KRXUserNotificationDelegate>(center)));
        // A new text entry is noticed through the change of focus context. The queued typing can
        // then start when the entry appears, with no need for the test to look for it.
        token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXAXFocusContextDidChangeNotification, nullptr, nullptr, [this](pf::Notification* n) { entryPosted(n); });
    }
    void TearDown() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        // Typing that was queued but never asked for is a failure, so a test cannot pass when a
        // text entry it expected did not appear.
        EXPECT_TRUE(entrySteps.empty()) << entrySteps.size() << " entry steps left unused";
        KRXUserNotificationCenter::sharedCenter()->stop();
        KRXPFUserNotificationCenter::resetForTesting();
        // The dialog interface and the verifier are members of this fixture. The shared pointers
        // to them are cleared here, before the members are destroyed, so nothing is left pointing
        // at them.
        GXTextEntryButtonsDialogInterface::setShared(nullptr);
        QVURLBag::setVerifier(nullptr);
        QVAccountStore::defaultStore()->resetForTesting();
        SignInScreenTest::TearDown();
    }

    // Queues what the user types into the next text entry (submitted unless empty: then it is
    // submitted empty); the screens seen are kept in `entries`.
    void answerEntry(std::string text) { entrySteps.push_back(std::move(text)); }

    // The store asks the question; the future holds the answer it heard (null when it heard none).
    std::shared_future<pf::Value> ask(const pf::Value& question) {
        store.setScript(pf::Value::dictionary(
            {{"notifySocket", KRXUserNotificationCenter::socketPath()}, {"notification", question}}));
        // A promise cannot be copied and this function returns before the reply arrives, so the
        // response block shares ownership of it.
        auto heard = std::make_shared<std::promise<pf::Value>>();
        auto properties = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(store.url("/notify")));
        pf::make<QVURLConnectionRequest>(properties)->startWithPropertyListResponseBlock(
            [heard](pf::Value plist, pf::Ref<pf::Error> error) {
                // The value is set before the loop is woken. The other way round, the waiting test
                // could wake, find nothing ready and go back to sleep.
                heard->set_value(error ? pf::Value() : plist["reply"]);
                pf::RunLoop::main()->perform([] {});
            });
        return heard->get_future().share();
    }
    // Looks at the future with a zero wait instead of blocking on it: the dialogs run on this same
    // thread, so a blocking get() would stop the answer from ever being given. After a failed wait
    // get() is not called, and the caller receives a null value.
    pf::Value answerOf(const std::shared_future<pf::Value>& answer) {
        if (!turnUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; })) {
            ADD_FAILURE() << "the store heard no answer";
            return {};
        }
        return answer.get();
    }

    // Turns the main loop until `done`. The harness's clock stands still, so the loop sleeps until
    // work from another thread (the centre's question, the store's reply) wakes it; a watchdog wakes
    // it once a minute has passed, and the wait fails instead of hanging.
    bool turnUntil(const std::function<bool()>& done) {
        std::mutex mutex;
        std::condition_variable finished;
        bool over = false;
        std::atomic<bool> gaveUp{false};
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            // Waiting with a predicate also covers a test that finished before this thread began
            // to wait. The result is true when the wait is over and false when the minute ran out.
            if (finished.wait_for(lock, std::chrono::minutes(1), [&] { return over; })) return;
            // Set before the wake-up, so the main loop sees it when it comes to check its
            // condition again.
            gaveUp = true;
            pf::RunLoop::main()->perform([] {});
        });
        // Work that is already waiting runs before the first check, so a condition it fulfils
        // costs no sleep.
        ui().runUntilIdle();
        while (!done() && !gaveUp) {
            pf::RunLoop::main()->runOnce(60);
            ui().runUntilIdle();
        }
        {
            // Changed under the mutex, so the watchdog cannot miss it between testing `over` and
            // going to sleep.
            std::lock_guard lock(mutex);
            over = true;
        }
        finished.notify_all();
        // The watchdog uses this function's locals by reference, so it must have ended before they
        // go out of scope.
        watchdog.join();
        // The condition is asked once more instead of returning !gaveUp, so one that came true
        // just as the minute ran out still counts as met.
        return done();
    }

    // The record has the name "alice", which logInQuestion asks about and the tests type. It is
    // set up for one-click with a stored password, the case in which the centre may offer to fill
    // the password in.
    pf::Ref<QVAccount> oneClickRecord(const std::string& password) {
        auto record = QVAccountStore::defaultStore()->accountWithName("alice");
        record->setUniqueIdentifier(1001);
        record->setPasswordSet(true);
        record->setOneClickEnabled(true);
        EXPECT_TRUE(record->setPassword(password));
        return record;
    }
    // Field 0 is the name and field 1, listed in secureFields, the password. The question brings a
    // password value of its own, "leaked", so a test can check that this text is neither sent back
    // as the answer nor written to the log.
    static pf::Value logInQuestion(int64_t token) {
        return pf::Value::dictionary({{"type", 1}, {"token", token}, {"accountName", "alice"}, {"message", "alice"},
                                      {"fieldTitles", pf::Value::array({"Name", "Password"})},
                                      {"fieldValues", pf::Value::array({"alice", "leaked"})},
                                      {"secureFields", pf::Value::array({1})}, {"defaultButtonIndex", 1}});
    }

    // Must stay above `verifier`, which is built from this store's certificate path; members are
    // initialised in the order they are declared.
    vtest::FakeStore store;
    vtest::TestBagVerifier verifier{store.caPath()};
    CodeEntryDouble codeEntry;
    std::optional<LogCapture> logCapture;
    pf::Ref<KRXPFUserNotificationCenter> center;
    std::vector<std::string> entries;

private:
    // Ignores a focus change that does not come from a dialog holding a text entry. Otherwise it
    // records the title and uses up one queued step; with no step left the test fails, and nothing
    // is typed.
    void entryPosted(pf::Notification* notification) {
        auto* dialog = dynamic_cast<GXDialog*>(notification->object());
        if (!dialog) return;
        GXTextEntryDialog* entry = findEntry(dialog->_dialogControl());
        if (!entry) return;
        entries.push_back(entry->title());
        if (entrySteps.empty()) {
            ADD_FAILURE() << "an unexpected entry: " << entry->title();
            return;
        }
        std::string text = entrySteps.front();
        // The step is removed now and not in the deferred block, so another entry posted before
        // that block runs takes the next text.
        entrySteps.pop_front();
        // The reference keeps the entry alive until the deferred block has run.
        pf::Ref<GXTextEntryDialog> held(entry);
        // Typing waits for a later turn of the loop, because the notification comes while the
        // entry is still being brought up. The screen is settled first, and only then is the key
        // pressed.
        pf::RunLoop::current()->perform([this, held, text] {
            ui().settle();
            // An empty step types nothing and moves the focus to "Done", so the Select below
            // submits the entry empty.
            if (text.empty()) held->setFocusToGlyphNamed("Done");
            else held->setInitialTextEntryText(text);
            ui().press(kGXRemoteSelectButton);
            pf::RunLoop::current()->stop();
            ui().settle();
        });
    }

    // Searches depth first and returns the first entry found, or null. A controller stack is asked
    // for its top controller before its subviews; when the top is no text entry, the subviews are
    // still searched.
    static GXTextEntryDialog* findEntry(GXControl* control) {
        if (!control) return nullptr;
        if (auto* found = dynamic_cast<GXTextEntryDialog*>(control)) return found;
        if (auto* stack = dynamic_cast<GXControllerStack*>(control))
            if (auto* top = dynamic_cast<GXTextEntryDialog*>(stack->peekController())) return top;
        for (const auto& child : control->subviews())
            if (GXTextEntryDialog* found = findEntry(child.get())) return found;
        return nullptr;
    }

    // Used from the front, in the order the test queued them.
    std::deque<std::string> entrySteps;
    pf::Ref<pf::Object> token;
};

TEST_F(KRXPFUserNotificationCenterTest, PurchaseTransactionsTakeTheSmallestFreeIdentifier) {
    EXPECT_EQ(center->beginPurchaseTransaction(), 0);
    EXPECT_EQ(center->beginPurchaseTransaction(), 1);
    center->commitPurchaseTransaction(int64_t(0));
    EXPECT_EQ(center->beginPurchaseTransaction(), 0);
    // Neither an unknown identifier nor a value that is no number changes anything.
    center->commitPurchaseTransaction(int64_t(5));
    // Identifier 1 is still in use here. Had the string "1" been accepted as a number, the next
    // transaction would get 1 and not 2.
    center->commitPurchaseTransaction("1");
    EXPECT_EQ(center->beginPurchaseTransaction(), 2);
}

TEST_F(KRXPFUserNotificationCenterTest, EachKindOfQuestionIsShownAndAnsweredOnce) {
    struct Case {
        const char* name;
        pf::Value question;
        std::vector<int32_t> presses;        // in the dialog; none: no dialog is expected
        std::vector<std::string> typed;      // into the text entries, in turn
        std::optional<SeenDialog> seen;      // the dialog as shown
        std::vector<std::string> entryTitles;
        int64_t button;                      // -1: cancelled
        pf::Value values;                    // the entered values the store hears, or null
    };
    using V = pf::Value;
    // Dialog cases give `presses` and `seen`, text entry cases `typed` and `entryTitles`, and
    // refused questions none of them. The code case passes fieldTitles as a plain string, which
    // has to work as a list of one field.
    const Case cases[] = {
        // The focus starts on the first button; Down and Select choose the second shown, which
        // answers by its place in the question: alternate 0, other 1, default 2.
        {"option alert",
         V::dictionary({{"type", 0}, {"header", "Buy?"}, {"message", "For 1.99"}, {"alternateButton", "Cancel"},
                        {"defaultButton", "Buy"}}),
         {kGXRemoteDownButton, kGXRemoteSelectButton}, {}, SeenDialog{"", "Buy?", {"Cancel", "Buy"}}, {}, 2, V::array()},
        {"long text without its middle button",
         V::dictionary({{"type", 2}, {"header", "Terms"}, {"message", "Read these first."},
                        {"alternateButton", "Disagree"}, {"defaultButton", "Agree"}, {"dialogDefaultButtonIndex", 2}}),
         {kGXRemoteSelectButton}, {}, SeenDialog{"Terms", "Read these first.", {"Disagree", "Agree"}}, {}, 2, V::array()},
        {"long text with its default button only",
         V::dictionary({{"type", 2}, {"header", "Terms"}, {"message", "Read these first."}, {"defaultButton", "Agree"}}),
         {kGXRemoteSelectButton}, {}, SeenDialog{"Terms", "Read these first.", {"Agree"}}, {}, 2, V::array()},
        {"a code",
         V::dictionary({{"type", 1}, {"header", "Enter the code"}, {"fieldTitles", "Code"}, {"defaultButtonIndex", 1}}),
         {}, {"42"}, std::nullopt, {"Enter the code"}, 1, V::array({"42"})},
        {"a name, then an empty password",
         V::dictionary({{"type", 1}, {"accountName", "alice"}, {"fieldTitles", V::array({"Name", "Password"})},
                        {"secureFields", V::array({1})}, {"defaultButtonIndex", 1}}),
         {}, {"bob", ""}, std::nullopt, {"lumoraAccountNameTitle", "lumoraAccountPasswordTitle"}, -1, V::array({"bob"})},
        {"another kind", V::dictionary({{"type", 5}, {"header", "?"}, {"defaultButton", "OK"}}), {}, {}, std::nullopt,
         {}, -1, V()},
        {"another sender",
         V::dictionary({{"type", 0}, {"source", "someoneelse"}, {"header", "Buy?"}, {"defaultButton", "Buy"}}), {}, {},
         std::nullopt, {}, -1, V()},
    };
    int64_t token = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        entries.clear();
        if (!c.presses.empty()) answerDialog([this, presses = c.presses] {
                for (int32_t press : presses) ui().press(press);
            });
        for (const auto& text : c.typed) answerEntry(text);
        pf::Value question = c.question;
        // Each case gets a token of its own, so no question can be taken for a repeat of an
        // earlier one.
        question.setObjectForKey(++token, "token");
        pf::Value answer = answerOf(ask(question));
        EXPECT_EQ(answer["token"].intValue(), token);
        // A missing button and an explicit -1 both read as -1, the table's mark for cancelled.
        EXPECT_EQ(answer["button"].intValue(-1), c.button);
        EXPECT_EQ(answer["cancelled"].boolValue(), c.button == -1);
        // Null and an empty list are different answers. An alert that was shown reports an empty
        // list, while a refused question reports no values. The login cancelled at its password
        // still reports the name entered before it, ["bob"].
        EXPECT_EQ(answer["values"], c.values);
        // Stops the test on a wrong count, because dialogs[0] is read next.
        ASSERT_EQ(dialogs.size(), c.seen ? 1u : 0u);
        if (c.seen) {
            EXPECT_EQ(dialogs[0].title, c.seen->title);
            EXPECT_EQ(dialogs[0].primary, c.seen->primary);
            EXPECT_EQ(dialogs[0].options, c.seen->options);
        }
        EXPECT_EQ(entries, c.entryTitles);
        // Nothing of the question may remain on screen or in the centre, or it would carry over
        // into the next case.
        EXPECT_TRUE(center->liveViewControllers().empty());
        EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier(KRXPFUserNotificationViewController::kModalIdentifier));
    }
}

TEST_F(KRXPFUserNotificationCenterTest, DuringAPurchaseAStoredOneClickPasswordIsSentOnlyAfterTheUserConfirms) {
    oneClickRecord("pw123");
    center->beginPurchaseTransaction();
    answerEntry("alice");
    // The confirmation lists OK first and the focus starts there, so a single Select accepts it.
    answerDialogWith(kGXRemoteSelectButton);
    pf::Value answer = answerOf(ask(logInQuestion(1)));
    EXPECT_EQ(answer["button"].intValue(-1), 1);
    // The name is the one typed, and the password is the stored one, not the "leaked" value the
    // question carried.
    EXPECT_EQ(answer["values"], pf::Value::array({"alice", "pw123"}));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "lumoraAccountPasswordTitle");
    EXPECT_EQ(dialogs[0].options, (std::vector<std::string>{"OK", "Cancel"}));
    // The password screen was not shown.
    EXPECT_EQ(entries, std::vector<std::string>{"lumoraAccountNameTitle"});
    // Filled in once: the next question of the account shows the password screen.
    answerEntry("alice");
    answerEntry("typed");
    // No dialog answer is queued this time. The stored password has been used, so the typed one
    // must be what the store hears.
    answer = answerOf(ask(logInQuestion(2)));
    EXPECT_EQ(answer["values"], pf::Value::array({"alice", "typed"}));
    for (const auto& line : logCapture->linesOf("GXLog"))
        for (const char* secret : {"pw123", "typed", "leaked"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    for (const auto& request : store.requests())
        EXPECT_EQ(request.body.find("pw123"), std::string::npos) << "the store hears the password only in the answer";
}

TEST_F(KRXPFUserNotificationCenterTest, DecliningTheConfirmationShowsTheEmptyPasswordScreen) {
    oneClickRecord("pw123");
    answerEntry("alice");
    answerDialog([this] {
        // Down moves from OK to Cancel. That declines only the stored password and not the
        // question, which goes on to the password screen and is answered with what is typed there.
        ui().press(kGXRemoteDownButton);
        ui().press(kGXRemoteSelectButton);
    });
    answerEntry("typed");
    pf::Value answer = answerOf(ask(logInQuestion(1)));
    EXPECT_EQ(answer["values"], pf::Value::array({"alice", "typed"}));
    EXPECT_EQ(entries, (std::vector<std::string>{"lumoraAccountNameTitle", "lumoraAccountPasswordTitle"}));
}

TEST_F(KRXPFUserNotificationCenterTest, AQuestionWithATimeOutIsCancelledWhenItRunsOutOnceAndItsDialogGoes) {
    auto alert = pf::Value::dictionary(
        {{"type", 0}, {"token", 3}, {"timeout", 30}, {"header", "Still there?"}, {"defaultButton", "Yes"}});
    // Both flags start false and are checked after the answer, so the test also fails if the
    // dialog callback never runs or returns early at its assertion.
    bool openAt29_9 = false;
    bool answeredAt30 = false;
    answerDialog([this, &openAt29_9, &answeredAt30] {
        auto live = center->liveViewControllers();
        ASSERT_EQ(live.size(), 1u);
        const double opened = live[0]->creationTime();
        // advance() takes a step, so the target time is turned into one. For a dialog opened at
        // 5.0 with the clock at 5.2, the step is 29.7, to 34.9; the next is 0.15, to 35.05, just
        // past the limit of 30.
        ui().advance(opened + 29.9 - ui().now());
        openAt29_9 = !live[0]->hasResponded();
        ui().advance(opened + 30.05 - ui().now());
        answeredAt30 = live[0]->hasResponded();
    });
    pf::Value answer = answerOf(ask(alert));
    EXPECT_TRUE(openAt29_9);
    EXPECT_TRUE(answeredAt30);
    EXPECT_TRUE(answer["cancelled"].boolValue());
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier(KRXPFUserNotificationViewController::kModalIdentifier));
    EXPECT_TRUE(center->liveViewControllers().empty());
}

TEST_F(KRXPFUserNotificationCenterTest, ARepeatedQuestionOpensNoSecondDialog) {
    StoreService service;
    ASSERT_TRUE(service.connected());
    auto alert = pf::Value::dictionary({{"type", 0}, {"token", 4}, {"header", "Once"}, {"defaultButton", "OK"}});
    answerDialogWith(kGXRemoteSelectButton);
    // Both copies, with the same token, are written before the main loop turns again, so the
    // repeat is sent while the first question is still unanswered.
    service.send(alert);
    pf::Value answer = answerOf(service.ask(alert));
    // The first answers; the repeat, the same question, neither shows nor answers again.
    EXPECT_EQ(answer["button"].intValue(-1), 2);
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(center->liveViewControllers().empty());
}

TEST_F(KRXPFUserNotificationCenterTest, AQuestionWhoseServiceWentAwayHasItsDialogClosed) {
    StoreService service;
    ASSERT_TRUE(service.connected());
    service.send(pf::Value::dictionary({{"type", 0}, {"token", 5}, {"header", "Gone"}, {"defaultButton", "OK"}}));
    bool shown = false;
    answerDialog([&] {
        shown = true;
        // Hangs up from inside the dialog's callback, when the dialog is certainly open. No button
        // is pressed, so only the lost connection can close it.
        service.hangUp();
    });
    // `shown` is part of the condition because the list of live controllers is also empty before
    // the question has arrived.
    EXPECT_TRUE(turnUntil([&] { return shown && center->liveViewControllers().empty(); }));
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier(KRXPFUserNotificationViewController::kModalIdentifier));
}

TEST_F(KRXPFUserNotificationCenterTest, WhileAVideoPlaysOnlyTextEntriesAreShown) {
    constexpr int32_t kPlaying = 3;
    constexpr int32_t kLoading = 2;
    struct Case {
        const char* name;
        int32_t state;
        bool audio;
        int64_t type;
        bool shown;
    };
    const Case cases[] = {
        {"video playing", kPlaying, false, 0, false},
        {"video loading", kLoading, false, 0, true},
        {"audio playing", kPlaying, true, 0, true},
        {"text entry over a video", kPlaying, false, 1, true},
    };
    PlayersDouble players;
    GXMediaPlayerManagerInterface* previous = GXMediaPlayerManagerInterface::shared();
    GXMediaPlayerManagerInterface::setShared(&players);
    int64_t token = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        players.active = pf::make<PlayerDouble>(c.state);
        players.audio = c.audio;
        // One question serves both types: the button is for the alert and the field title for the
        // text entry.
        auto question = pf::Value::dictionary({{"type", c.type}, {"token", ++token}, {"header", "Question"},
                                               {"defaultButton", "OK"}, {"fieldTitles", "Code"}});
        // Nothing is queued for a question that must stay hidden. It has to come back cancelled
        // with no help from the user.
        if (c.shown && c.type == 0) answerDialogWith(kGXRemoteSelectButton);
        if (c.shown && c.type == 1) answerEntry("42");
        pf::Value answer = answerOf(ask(question));
        EXPECT_EQ(answer["cancelled"].boolValue(), !c.shown);
    }
    // `players` is local to this test, so the earlier manager is put back before it is destroyed.
    GXMediaPlayerManagerInterface::setShared(previous);
}

TEST_F(KRXPFUserNotificationCenterTest, ATwoStepFailureRunsTheDeviceTheCodeAndTheVerification) {
    struct Case {
        std::optional<std::string> code;
        bool verified;
    };
    // An accepted code, a refused one, and a prompt left without a code.
    const Case cases[] = {{"123456", true}, {"000000", false}, {std::nullopt, false}};
    int64_t token = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.value_or("none"));
        dialogs.clear();
        codeEntry.code = c.code;
        // The device prompt: the first device; a refused code's failure: OK.
        answerDialogWith(kGXRemotePlayPauseSelectButton);
        // Only a code that was entered and refused brings up the second dialog. The three cases
        // therefore show one, two and one dialogs.
        const bool refused = c.code && !c.verified;
        if (refused) answerDialogWith(kGXRemotePlayPauseSelectButton);
        pf::Value answer =
            answerOf(ask(pf::Value::dictionary({{"failureType", 1}, {"token", ++token}, {"accountName", "alice"}})));
        EXPECT_EQ(answer["button"].intValue(-1), c.verified ? 0 : -1);
        EXPECT_EQ(answer["cancelled"].boolValue(), !c.verified);
        // The failure is shown while the operation goes on: it is answered once it is up.
        EXPECT_TRUE(turnUntil([&] { return dialogs.size() == (refused ? 2u : 1u); }));
        ASSERT_FALSE(dialogs.empty());
        EXPECT_EQ(dialogs[0].options, std::vector<std::string>{"Phone"});
        if (refused) {
            EXPECT_EQ(dialogs.back().title, "Wrong Code");
        }
    }
    // Leaving the prompt without a code sends nothing to be verified, so three prompts lead to two
    // requests.
    EXPECT_EQ(store.requestsTo("/2sv/verify").size(), 2u);
    EXPECT_EQ(codeEntry.titles.size(), 3u);
}

// What a handler the store's purchases install stands for: it answers every question itself.
class HandlerDouble final : public pf::Object, public KRXUserNotificationDelegate {
public:
    void userNotificationCenterDidReceivePFNotification(const pf::Ref<KRXPFUserNotification>& notification) override {
        ++received;
        // Chooses button 1 because the box's own dialog answers 2 for the default button; the
        // number shows which of them answered.
        notification->didSelectButtonAtIndex(1);
    }
    int received = 0;
};

// Enters the operation's own code and confirms.
class OperationDouble final : public pf::Object, public KRXUserNotificationOperation {
public:
    OperationDouble(pf::Ref<KRXPFUserNotification> notification, std::string code)
        : _notification(std::move(notification)), _code(std::move(code)) {}
    void start() override {
        // The values go in before the button is chosen, because choosing it answers the question
        // with what has been entered by then.
        _notification->setTextFieldEnteredValues({_code});
        _notification->didSelectButtonAtIndex(0);
    }

private:
    pf::Ref<KRXPFUserNotification> _notification;
    std::string _code;
};

// The code is captured by value, since the centre calls the returned function after this one has
// returned.
KRXUserNotificationCenter::OperationClass enteringCode(std::string code) {
    return [code](const pf::Ref<KRXPFUserNotification>& notification) {
        return pf::IRef<KRXUserNotificationOperation>(pf::make<OperationDouble>(notification, code));
    };
}

TEST_F(KRXPFUserNotificationCenterTest, AHandlerTakesTheQuestionsAndItsOperationsTheFailuresUntilItIsTakenAway) {
    auto handler = pf::make<HandlerDouble>();
    center->setNotificationHandler(pf::IRef<KRXUserNotificationDelegate>(handler), enteringCode("card"),
                                   enteringCode("two-step"));
    const pf::Value alert = pf::Value::dictionary({{"type", 0}, {"token", 30}, {"header", "Buy?"}, {"defaultButton", "Buy"}});
    EXPECT_EQ(answerOf(ask(alert))["button"].intValue(-1), 1);
    EXPECT_EQ(handler->received, 1);
    EXPECT_TRUE(dialogs.empty());
    // Failure type 0 must reach the first operation given, "card", and type 1 the second,
    // "two-step". The tokens are 31 and 32.
    for (int64_t type : {0, 1}) {
        pf::Value answer = answerOf(ask(pf::Value::dictionary({{"failureType", type}, {"token", 31 + type}})));
        EXPECT_EQ(answer["values"], pf::Value::array({type == 0 ? "card" : "two-step"})) << type;
    }

    // Taken away: the box shows the questions again, has no card operation of its own yet, and
    // runs its own two-step prompts.
    center->setNotificationHandler({}, enteringCode("card"), enteringCode("two-step"));
    answerDialogWith(kGXRemoteSelectButton);
    // The alert still has token 30, but that question was already answered, so it is shown again.
    // The 2 is the dialog's default button, where the handler gave 1.
    EXPECT_EQ(answerOf(ask(alert))["button"].intValue(-1), 2);
    EXPECT_EQ(handler->received, 1);
    // The card operation was passed again along with the empty handler, yet the failure is
    // cancelled: without a handler, the operations given with it are not used.
    EXPECT_TRUE(answerOf(ask(pf::Value::dictionary({{"failureType", 0}, {"token", 33}})))["cancelled"].boolValue());
    codeEntry.code = "123456";
    answerDialogWith(kGXRemotePlayPauseSelectButton);
    pf::Value twoStep = answerOf(ask(pf::Value::dictionary({{"failureType", 1}, {"token", 34}, {"accountName", "alice"}})));
    EXPECT_EQ(twoStep["button"].intValue(-1), 0);
    // The one request comes from the box's own two-step prompt. The handler's operation earlier
    // answered with its own text and sent nothing to be verified.
    EXPECT_EQ(store.requestsTo("/2sv/verify").size(), 1u);
}

}  // namespace
}  // namespace signintest
