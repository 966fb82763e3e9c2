#include "accounts/KRXPFUserNotificationCenter.h"
#include "accounts/KRXPFUserNotificationViewController.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/foundation/JSON.h"
#include "platform/store/KRXUserNotificationCenter.h"
#include "platform/store/QVURLBag.h"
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

#include <chrono>
#include <future>
#include <thread>

namespace signintest {
namespace {

// The store's service as the box's centre hears it: one connection to the centre's socket, a
// question a line, the answer a line back.
class StoreService {
public:
    StoreService() {
        _fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = KRXUserNotificationCenter::socketPath();
        std::copy(path.begin(), path.end(), address.sun_path);
        _connected = connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~StoreService() { close(_fd); }
    // The service goes away: what it asked is no longer asked.
    void hangUp() { shutdown(_fd, SHUT_RDWR); }
    bool connected() const { return _connected; }

    void send(pf::Value message) {
        if (!message.containsKey("source")) message.setObjectForKey("lumorastored", "source");
        std::string line = *pf::JSONStringWithObject(message) + "\n";
        EXPECT_EQ(::send(_fd, line.data(), line.size(), MSG_NOSIGNAL), ssize_t(line.size()));
    }
    // Sends the question; the future holds the next answer once it comes.
    std::shared_future<pf::Value> ask(pf::Value message) {
        send(std::move(message));
        int fd = _fd;
        return std::async(std::launch::async, [fd] {
                   std::string reply;
                   char c;
                   while (recv(fd, &c, 1, 0) == 1 && c != '\n') reply += c;
                   auto value = pf::JSONObjectWithData(reply);
                   return value ? *value : pf::Value();
               }).share();
    }

private:
    int _fd = -1;
    bool _connected = false;
};

class PlayerDouble final : public GXMediaPlayer {
public:
    explicit PlayerDouble(int32_t state) : state(state) {}
    int32_t playerState() const override { return state; }
    int32_t state;
};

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

class KRXPFUserNotificationCenterTest : public SignInScreenTest {
protected:
    void SetUp() override {
        SignInScreenTest::SetUp();
        logCapture.emplace(std::initializer_list<const char*>{"GXLog", "system"});
        QVAccountStore::defaultStore()->resetForTesting();
        KRXPFUserNotificationCenter::startUserNotificationCenter();
        center = KRXPFUserNotificationCenter::sharedInstance();
        KRXPFUserNotificationCenter::resetForTesting();
        // The socket lives under this test's root.
        ASSERT_TRUE(KRXUserNotificationCenter::sharedCenter()->initializeNotificationCenterWithDelegate(
            pf::IWeak<KRXUserNotificationDelegate>(center)));
        token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXAXFocusContextDidChangeNotification, nullptr, nullptr, [this](pf::Notification* n) { entryPosted(n); });
    }
    void TearDown() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        EXPECT_TRUE(entrySteps.empty()) << entrySteps.size() << " entry steps left unused";
        KRXUserNotificationCenter::sharedCenter()->stop();
        KRXPFUserNotificationCenter::resetForTesting();
        QVAccountStore::defaultStore()->resetForTesting();
        SignInScreenTest::TearDown();
    }

    // Queues what the user types into the next text entry (submitted unless empty: then it is
    // submitted empty); the screens seen are kept in `entries`.
    void answerEntry(std::string text) { entrySteps.push_back(std::move(text)); }

    pf::Value answerOf(const std::shared_future<pf::Value>& reply) {
        for (int i = 0; i < 5000 && reply.wait_for(std::chrono::seconds(0)) != std::future_status::ready; ++i) {
            ui().runUntilIdle();
            pf::RunLoop::main()->runOnce(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (reply.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ADD_FAILURE() << "no answer";
            return {};
        }
        ui().runUntilIdle();
        return reply.get();
    }
    // Turns the loop until the centre shows or forgets a question.
    void turn() {
        for (int i = 0; i < 50; ++i) {
            ui().runUntilIdle();
            pf::RunLoop::main()->runOnce(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    pf::Ref<QVAccount> oneClickRecord(const std::string& password) {
        auto record = QVAccountStore::defaultStore()->accountWithName("alice");
        record->setUniqueIdentifier(1001);
        record->setPasswordSet(true);
        record->setOneClickEnabled(true);
        EXPECT_TRUE(record->setPassword(password));
        return record;
    }
    static pf::Value logInQuestion(int64_t token) {
        return pf::Value::dictionary({{"type", 1}, {"token", token}, {"accountName", "alice"}, {"message", "alice"},
                                      {"fieldTitles", pf::Value::array({"Name", "Password"})},
                                      {"fieldValues", pf::Value::array({"alice", "leaked"})},
                                      {"secureFields", pf::Value::array({1})}, {"defaultButtonIndex", 1}});
    }

    std::optional<LogCapture> logCapture;
    pf::Ref<KRXPFUserNotificationCenter> center;
    std::vector<std::string> entries;

private:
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
        entrySteps.pop_front();
        pf::Ref<GXTextEntryDialog> held(entry);
        pf::RunLoop::current()->perform([this, held, text] {
            ui().settle();
            if (text.empty()) held->setFocusToGlyphNamed("Done");
            else held->setInitialTextEntryText(text);
            ui().press(kGXRemoteSelectButton);
            pf::RunLoop::current()->stop();
            ui().settle();
        });
    }

    static GXTextEntryDialog* findEntry(GXControl* control) {
        if (!control) return nullptr;
        if (auto* found = dynamic_cast<GXTextEntryDialog*>(control)) return found;
        if (auto* stack = dynamic_cast<GXControllerStack*>(control))
            if (auto* top = dynamic_cast<GXTextEntryDialog*>(stack->peekController())) return top;
        for (const auto& child : control->subviews())
            if (GXTextEntryDialog* found = findEntry(child.get())) return found;
        return nullptr;
    }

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
    center->commitPurchaseTransaction("1");
    EXPECT_EQ(center->beginPurchaseTransaction(), 2);
}

TEST_F(KRXPFUserNotificationCenterTest, AnOptionAlertAnswersTheChosenButtonAndOtherSendersAreCancelled) {
    StoreService service;
    ASSERT_TRUE(service.connected());
    auto alert = pf::Value::dictionary({{"type", 0}, {"token", 7}, {"header", "Buy?"}, {"message", "For 1.99"},
                                        {"alternateButton", "Cancel"}, {"defaultButton", "Buy"}});
    // The focus starts on the first button; Down and Select choose the second.
    answerDialog([this] {
        ui().press(kGXRemoteDownButton);
        ui().press(kGXRemoteSelectButton);
    });
    dialogs.clear();
    pf::Value answer = answerOf(service.ask(alert));
    // Buttons answer by their place in the question: alternate 0, other 1, default 2.
    EXPECT_EQ(answer["button"].intValue(-1), 2);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().primary, "Buy?");
    pf::Value other = alert;
    other.setObjectForKey("someoneelse", "source");
    other.setObjectForKey(8, "token");
    EXPECT_TRUE(answerOf(service.ask(other))["cancelled"].boolValue());
    EXPECT_TRUE(center->liveViewControllers().empty());
}

TEST_F(KRXPFUserNotificationCenterTest, DuringAPurchaseAStoredOneClickPasswordIsSentOnlyAfterTheUserConfirms) {
    oneClickRecord("pw123");
    center->beginPurchaseTransaction();
    StoreService service;
    ASSERT_TRUE(service.connected());
    answerEntry("alice");
    answerDialogWith(kGXRemoteSelectButton);
    pf::Value answer = answerOf(service.ask(logInQuestion(1)));
    EXPECT_EQ(answer["button"].intValue(-1), 1);
    EXPECT_EQ(answer["values"], pf::Value::array({"alice", "pw123"}));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].options, (std::vector<std::string>{"OK", "Cancel"}));
    // The password screen was not shown.
    EXPECT_EQ(entries.size(), 1u);
    // Filled in once: the next question of the account shows the password screen.
    answerEntry("alice");
    answerEntry("typed");
    answer = answerOf(service.ask(logInQuestion(2)));
    EXPECT_EQ(answer["values"], pf::Value::array({"alice", "typed"}));
    for (const auto& line : logCapture->linesOf("GXLog"))
        for (const char* secret : {"pw123", "typed"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(KRXPFUserNotificationCenterTest, DecliningTheConfirmationShowsTheEmptyPasswordScreen) {
    oneClickRecord("pw123");
    StoreService service;
    answerEntry("alice");
    answerDialog([this] {
        ui().press(kGXRemoteDownButton);
        ui().press(kGXRemoteSelectButton);
    });
    answerEntry("typed");
    pf::Value answer = answerOf(service.ask(logInQuestion(1)));
    EXPECT_EQ(answer["values"], pf::Value::array({"alice", "typed"}));
    EXPECT_EQ(entries.size(), 2u);
}

TEST_F(KRXPFUserNotificationCenterTest, AnEmptyFieldCancelsWithTheValuesEnteredBefore) {
    StoreService service;
    answerEntry("bob");
    answerEntry("");
    pf::Value answer = answerOf(service.ask(logInQuestion(1)));
    EXPECT_TRUE(answer["cancelled"].boolValue());
    EXPECT_EQ(answer["values"], pf::Value::array({"bob"}));
}

TEST_F(KRXPFUserNotificationCenterTest, AQuestionWithATimeOutIsCancelledWhenItRunsOutOnceAndItsDialogGoes) {
    StoreService service;
    auto alert = pf::Value::dictionary(
        {{"type", 0}, {"token", 3}, {"timeout", 30}, {"header", "Still there?"}, {"defaultButton", "Yes"}});
    bool openAt29_9 = false;
    bool answeredAt30 = false;
    answerDialog([this, &openAt29_9, &answeredAt30] {
        auto live = center->liveViewControllers();
        ASSERT_EQ(live.size(), 1u);
        const double opened = live[0]->creationTime();
        ui().advance(opened + 29.9 - ui().now());
        openAt29_9 = !live[0]->hasResponded();
        ui().advance(opened + 30.05 - ui().now());
        answeredAt30 = live[0]->hasResponded();
    });
    pf::Value answer = answerOf(service.ask(alert));
    EXPECT_TRUE(openAt29_9);
    EXPECT_TRUE(answeredAt30);
    EXPECT_TRUE(answer["cancelled"].boolValue());
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier(KRXPFUserNotificationViewController::kModalIdentifier));
    EXPECT_TRUE(center->liveViewControllers().empty());
}

TEST_F(KRXPFUserNotificationCenterTest, ARepeatedQuestionOpensNoSecondDialog) {
    StoreService service;
    auto alert = pf::Value::dictionary({{"type", 0}, {"token", 4}, {"header", "Once"}, {"defaultButton", "OK"}});
    answerDialogWith(kGXRemoteSelectButton);
    service.send(alert);
    pf::Value answer = answerOf(service.ask(alert));
    // The first answers; the repeat, the same question, neither shows nor answers again.
    EXPECT_EQ(answer["button"].intValue(-1), 2);
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(center->liveViewControllers().empty());
}

TEST_F(KRXPFUserNotificationCenterTest, AQuestionWhoseServiceWentAwayHasItsDialogClosed) {
    StoreService service;
    service.send(pf::Value::dictionary({{"type", 0}, {"token", 5}, {"header", "Gone"}, {"defaultButton", "OK"}}));
    bool shown = false;
    answerDialog([&] {
        shown = true;
        service.hangUp();
    });
    for (int i = 0; i < 5000 && !(shown && center->liveViewControllers().empty()); ++i) {
        ui().runUntilIdle();
        pf::RunLoop::main()->runOnce(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(center->liveViewControllers().empty());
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
    StoreService service;
    int64_t token = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        players.active = pf::make<PlayerDouble>(c.state);
        players.audio = c.audio;
        auto question = pf::Value::dictionary({{"type", c.type}, {"token", ++token}, {"header", "Question"},
                                               {"defaultButton", "OK"}, {"fieldTitles", "Code"}});
        if (c.shown && c.type == 0) answerDialogWith(kGXRemoteSelectButton);
        if (c.shown && c.type == 1) answerEntry("42");
        pf::Value answer = answerOf(service.ask(question));
        EXPECT_EQ(answer["cancelled"].boolValue(), !c.shown);
    }
    GXMediaPlayerManagerInterface::setShared(previous);
}

// Types the code the test gives into the code prompt.
class CodeEntryDouble final : public GXTextEntryButtonsDialogInterface {
public:
    std::optional<std::string> runModal(const GXTextEntryButtonsDialogSettings& settings,
                                        GXTextEntryButtonsDialogDelegate&) override {
        titles.push_back(settings.title);
        return code;
    }
    std::optional<std::string> code;
    std::vector<std::string> titles;
};

// The two-step prompts of a failure the store's service reports, against the stand-in store.
class KRXPFUserNotificationTwoStepTest : public KRXPFUserNotificationCenterTest {
protected:
    void SetUp() override {
        KRXPFUserNotificationCenterTest::SetUp();
        ASSERT_TRUE(store.isRunning());
        QVURLBag::setVerifier(&verifier);
        QVURLBag::resetAllForTesting();
        GXTextEntryButtonsDialogInterface::setShared(&codeEntry);
    }
    void TearDown() override {
        GXTextEntryButtonsDialogInterface::setShared(nullptr);
        QVURLBag::setVerifier(nullptr);
        KRXPFUserNotificationCenterTest::TearDown();
    }

    vtest::FakeStore store;
    vtest::TestBagVerifier verifier{store.caPath()};
    CodeEntryDouble codeEntry;
};

TEST_F(KRXPFUserNotificationTwoStepTest, TheDeviceTheCodeAndTheVerificationAnswerTheQuestion) {
    struct Case {
        std::optional<std::string> code;
        bool verified;
    };
    const Case cases[] = {{"123456", true}, {"000000", false}, {std::nullopt, false}};
    StoreService service;
    int64_t token = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.value_or("none"));
        codeEntry.code = c.code;
        // The device prompt: the first device; a refused code's failure: OK.
        answerDialogWith(kGXRemotePlayPauseSelectButton);
        const bool refused = c.code && !c.verified;
        if (refused) answerDialogWith(kGXRemotePlayPauseSelectButton);
        pf::Value answer = answerOf(
            service.ask(pf::Value::dictionary({{"failureType", 1}, {"token", ++token}, {"accountName", "alice"}})));
        turn();
        EXPECT_EQ(answer["button"].intValue(-1), c.verified ? 0 : -1);
        EXPECT_EQ(answer["cancelled"].boolValue(), !c.verified);
        ASSERT_FALSE(dialogs.empty());
        EXPECT_EQ(dialogs[dialogs.size() - (refused ? 2 : 1)].options, std::vector<std::string>{"Phone"});
        if (refused) {
            EXPECT_EQ(dialogs.back().title, "Wrong Code");
        }
    }
    EXPECT_EQ(store.requestsTo("/2sv/verify").size(), 2u);
    EXPECT_EQ(codeEntry.titles.size(), 3u);
}

}  // namespace
}  // namespace signintest
