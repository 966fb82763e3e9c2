/*
 * Tests the receiver service inside the test process, with no daemon and no sockets. The fixture's
 * start() ties a service to a RecordingDelegate, connect() attaches a RecordingSender, and the
 * tests compare what each side recorded with the captured log. Everything happens on the main run
 * loop, which turns only inside waitFor(), runUntil() or runOnce(), so a call or an event has no
 * visible effect until one of them runs. Time limits are reached by moving a manual clock.
 * Settings changed while a service runs are followed by a prefsChanged notification.
 */
#include "platform/foundation/SystemNotifications.h"
#include "platform/graphics/Image.h"
#include "platform/prefs/Keychain.h"
#include "platform/receiver/OlventChannel.h"
#include "platform/receiver/OlventReceiverService.h"
#include "platform/receiver/OlventReceiverUIXPCServer.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "tests/platform/receiver/OlventTestSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <thread>

using namespace olventtest;

namespace {

// Has the same name as the service it tests, which is why the service is written with pf::
// throughout. Members are destroyed in reverse order, so the delegate and the service go before
// the clock and the root they were used with.
class OlventReceiverService : public ::testing::Test {
protected:
    void SetUp() override {
        previousLevel = KRXLogLevel();
        // The level is raised so that the lines the tests look for are written. The old level is
        // put back in TearDown, because it belongs to the whole process.
        KRXLogSetLevel(6);
        KRXLogEnableComponent("Olvent", [this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        // The process-wide links to the delegate and the service are cut first, then the service
        // is ended. The log handler is replaced after that: it holds a pointer to this fixture,
        // and a line logged later would write into a destroyed vector.
        OlventReceiverUIXPCServer_SetDelegate(nullptr);
        OlventReceiverUIXPCServer_UseServiceForTesting(nullptr);
        if (service) service->invalidate();
        KRXLogEnableComponent("Olvent", [](const std::string&) {});
        KRXLogSetLevel(previousLevel);
    }

    // The service, with a user interface offering `offered`, registered.
    void start(std::set<std::string> offered) {
        // May be called again in one test: the service and the delegate are then new, and the
        // delegate's record starts empty. The server gets only a weak reference to the delegate,
        // so the fixture's own one keeps it alive.
        service = pf::make<pf::OlventReceiverService>();
        OlventReceiverUIXPCServer_UseServiceForTesting(service);
        delegate = pf::make<RecordingDelegate>(std::move(offered));
        OlventReceiverUIXPCServer_SetDelegate(pf::IWeak<OlventReceiverUIDelegate>(delegate));
        // Returns once the service itself reports the registration; a call sent earlier would be
        // answered as having no delegate. A failure here leaves only this helper, not the test
        // that called it.
        ASSERT_TRUE(runUntil([&] { return service->status()["delegate"].boolValue(); }));
    }

    // Only sends the greeting. The caller waits for the outcome, which may be "welcome", "pin" or
    // a refusal.
    void connect(RecordingSender& sender, const std::string& name = "Phone",
                 std::optional<std::string> password = std::nullopt) {
        sender.sender = pf::OlventSender::senderForService(*service, sender.handlers());
        sender.sender->hello(name, password);
    }

    // Writes the stored setting and tells nobody. Tests call it before start(), or post
    // prefsChanged afterwards and wait for status() to show the new value.
    void setting(const char* key, bool value) {
        auto domain = KRXPreferences::preferencesForDomain("com.zelto.olvent");
        domain->setBoolForKey(value, key);
        ASSERT_TRUE(domain->synchronize());
    }

    void setPassword(const std::string& password) {
        pf::KeychainItem item;
        item.service = "com.zelto.olvent";
        item.account = "melvira-password";
        item.secret = pf::Bytes(password.begin(), password.end());
        ASSERT_TRUE(pf::Keychain::sharedInstance()->addItem(item));
    }

    // Looks for a part of a line among all lines since SetUp, so a text logged early in a test
    // still counts later on.
    bool logHolds(const std::string& text) const {
        for (const auto& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    int previousLevel = 0;
    vtest::TestRoot root;
    ManualClockScope clock;
    std::vector<std::string> log;
    pf::Ref<pf::OlventReceiverService> service;
    pf::Ref<RecordingDelegate> delegate;
};

}  // namespace

TEST_F(OlventReceiverService, CallsReachTheDelegateOnTheMainThreadAndMissingOperationsAreUnsupported) {
    start({pf::kOlventGetProperty, pf::kOlventActivity});
    RecordingSender phone;
    connect(phone);
    ASSERT_TRUE(phone.waitFor("welcome"));
    EXPECT_TRUE(phone.waitFor("notice com.zelto.olvent.cloudConnectivity 0")) << "the state comes with the welcome";

    // Calls are numbered from 1 in the order they are sent, and the replies carry these numbers.
    phone.sender->call(pf::kOlventGetProperty, {"playbackInfo"});
    phone.sender->call(pf::kOlventSetProperty, {"rate", pf::Value(), 1.0});
    phone.sender->call(pf::kOlventActivity);
    phone.sender->call("olventUINoSuchThing:");
    phone.sender->call(pf::kOlventPerform, {"showPIN"}) ;
    // Waiting for the last reply only and then checking the other four without a wait also holds
    // the service to answering in order.
    ASSERT_TRUE(phone.waitFor("reply 5 -6735"));
    EXPECT_TRUE(phone.has("reply 1 0 {}"));
    EXPECT_TRUE(phone.has("reply 2 -6735"));
    EXPECT_TRUE(phone.has("reply 3 0"));
    EXPECT_TRUE(phone.has("reply 4 -6735"));
    // Exactly two lines: the three operations that were not offered, among them a name that does
    // not exist, are refused without the delegate being asked.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{
                                   std::string(pf::kOlventGetProperty) + " [\"playbackInfo\"]",
                                   std::string(pf::kOlventActivity) + " []",
                               }));
    EXPECT_TRUE(delegate->allOnMainThread);
}

TEST_F(OlventReceiverService, ACallWaitsWhileTheDelegateIsInsideANestedRunLoop) {
    start({pf::kOlventPerform});
    RecordingSender phone;
    connect(phone);
    ASSERT_TRUE(phone.waitFor("welcome"));
    // Runs while the delegate is still inside its first perform, so the loop turned here is nested
    // in that call.
    delegate->duringPerform = [&](const std::string& request) {
        if (request != "first") return;
        // A dialog's loop: the second call arrives meanwhile and must wait.
        for (int i = 0; i < 200; ++i) pf::RunLoop::main()->runOnce(0);
    };
    // Both calls are sent before the loop turns, so the second is already on its way when the
    // first one starts its nested loop.
    phone.sender->call(pf::kOlventPerform, {"first", pf::Value::dictionary()});
    phone.sender->call(pf::kOlventPerform, {"second", pf::Value::dictionary()});
    ASSERT_TRUE(phone.waitFor("reply 2 0"));
    // "returned first" has to stand before the second call. A call let in by the nested loop would
    // stand between the two lines of the first.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{
                                   std::string(pf::kOlventPerform) + " [\"first\",{}]",
                                   "returned first",
                                   std::string(pf::kOlventPerform) + " [\"second\",{}]",
                                   "returned second",
                               }));
}

TEST_F(OlventReceiverService, EventsReachTheCurrentSenderInOrderAndAreDroppedWithoutOne) {
    start({});
    OlventReceiverUIXPCServer_PostEvent("loading", pf::Value::dictionary({{"uuid", "A1"}}));
    // Waits until the event without a receiver has been dealt with. If it were still queued when
    // the phone joins, it could be delivered and upset the count below.
    ASSERT_TRUE(runUntil([&] { return logHolds("loading"); }));
    EXPECT_FALSE(logHolds("A1")) << "the payload stays out of the log";

    RecordingSender phone;
    connect(phone);
    ASSERT_TRUE(phone.waitFor("welcome"));
    OlventReceiverUIXPCServer_PostEvent("loading", pf::Value::dictionary({{"uuid", "A1"}}));
    std::thread poster([] {
        for (int i = 0; i < 50; ++i) OlventReceiverUIXPCServer_PostEvent(("e" + std::to_string(i)).c_str(), pf::Value());
    });
    // The main thread sits in join and turns no loop, so posting must not wait for the main loop.
    // The fifty events are delivered only afterwards, inside waitFor().
    poster.join();
    ASSERT_TRUE(phone.waitFor("event e49"));
    std::vector<std::string> events;
    for (const auto& line : phone.lines)
        if (line.rfind("event ", 0) == 0) events.push_back(line);
    // One "loading" and fifty numbered events. The "loading" posted before there was a sender
    // would make it 52.
    ASSERT_EQ(events.size(), 51u);
    EXPECT_EQ(events[0], "event loading {\"uuid\":\"A1\"}");
    for (int i = 0; i < 50; ++i) EXPECT_EQ(events[size_t(i) + 1], "event e" + std::to_string(i));
}

TEST_F(OlventReceiverService, SettingsDecideWhoIsLetIn) {
    // Written before start(), so the new service has it from the beginning and no notification is
    // needed.
    setting("enabled", false);
    start({pf::kOlventPerform});
    RecordingSender first;
    connect(first);
    ASSERT_TRUE(first.waitFor("refused disabled"));

    // A change announced system-wide applies to the next hello.
    setting("enabled", true);
    setPassword("s3cret");
    ASSERT_TRUE(pf::SystemNotifications::postNotificationName("com.zelto.olvent.prefsChanged"));
    // The mask appears only when a password is set, so it shows that the change has been read
    // without showing the password.
    ASSERT_TRUE(runUntil([&] { return service->status()["settings"]["password"].stringValue() == "****"; }));
    // No password, all but the last letter of it, and the whole. The middle case would pass if
    // only the given letters were compared.
    struct Case {
        std::optional<std::string> password;
        const char* outcome;
    } cases[] = {{std::nullopt, "refused password"}, {"s3cre", "refused password"}, {"s3cret", "welcome"}};
    for (const auto& c : cases) {
        RecordingSender sender;
        connect(sender, "Phone", c.password);
        EXPECT_TRUE(sender.waitFor(c.outcome)) << c.password.value_or("none");
        // Closed each time, so that no case meets the sender of the one before.
        sender.sender->close();
    }
    EXPECT_EQ(pf::olventMaskedValue(service->status()).description().find("s3cret"), std::string::npos);
    // The status is checked once more without the masking function, since the service itself has
    // to leave the password out.
    EXPECT_EQ(service->status().description().find("s3cret"), std::string::npos);
    // This is the wrong password and also the beginning of the right one, so a single search
    // covers both.
    EXPECT_FALSE(logHolds("s3cre"));

    // Where new senders must be verified, one that cannot show it is the one the user lets in
    // is turned away even with the right password, and the user is told.
    ASSERT_TRUE(KRXConfigurationProfileService::setBoolValueForSetting(
        true, KRXConfigurationProfileService::kKRXSettingForceOlventPairingPassword));
    ASSERT_TRUE(pf::SystemNotifications::postNotificationName("com.zelto.olvent.prefsChanged"));
    ASSERT_TRUE(runUntil([&] { return service->status()["settings"]["verifyDevices"].boolValue(); }));
    RecordingSender unverifiable;
    // The right password is given, so the refusal can come only from the missing verification.
    connect(unverifiable, "Phone", "s3cret");
    EXPECT_TRUE(unverifiable.waitFor("refused unverified"));
    // count() is given the beginning of a recorded line; what follows the request's name is left
    // open.
    EXPECT_TRUE(runUntil([&] {
        return delegate->count(std::string(pf::kOlventPerform) + " [\"incompatibleSender\"") == 1;
    }));
    EXPECT_FALSE(unverifiable.has("welcome"));
}

TEST_F(OlventReceiverService, ANewSenderProvesItselfByTheCodeOnceAndItsKeyOutlivesARestart) {
    ASSERT_TRUE(KRXConfigurationProfileService::setBoolValueForSetting(
        true, KRXConfigurationProfileService::kKRXSettingForceOlventPairingPassword));
    start({pf::kOlventPerform});
    // Every sender here calls itself "Laptop", so the service can tell them apart by the key and
    // not by the name.
    auto hello = [&](RecordingSender& sender, std::optional<std::string> key) {
        sender.sender = pf::OlventSender::senderForService(*service, sender.handlers());
        pf::OlventSender::Hello hello;
        hello.name = "Laptop";
        hello.canVerify = true;
        hello.pairingKey = std::move(key);
        sender.sender->hello(hello);
    };
    // Gives the code of the nth showPIN request, counted from 0, or an empty string while there is
    // none, so that it can be polled. A recorded line is the operation, a space and the arguments
    // as JSON; for ["showPIN",{"pin":"1234"}] element 1 holds the code.
    auto shownPIN = [&](size_t nth) {
        std::vector<std::string> shown;
        for (const auto& call : delegate->calls)
            if (call.rfind(std::string(pf::kOlventPerform) + " [\"showPIN\"", 0) == 0) shown.push_back(call);
        if (shown.size() <= nth) return std::string();
        auto input = pf::JSONObjectWithData(shown[nth].substr(shown[nth].find(' ') + 1));
        return input ? (*input)[1]["pin"].stringValue() : std::string();
    };

    RecordingSender laptop;
    hello(laptop, std::nullopt);
    ASSERT_TRUE(laptop.waitFor("pin")) << "the code is asked for though the code is not required of every sender";
    ASSERT_TRUE(runUntil([&] { return !shownPIN(0).empty(); }));
    laptop.sender->sendPIN(shownPIN(0));
    ASSERT_TRUE(laptop.waitFor("welcome"));
    ASSERT_TRUE(laptop.pairingKey);
    const std::string key = *laptop.pairingKey;
    EXPECT_EQ(key.size(), 64u);
    EXPECT_FALSE(logHolds(key));
    laptop.sender->close();

    // A made-up key proves nothing.
    RecordingSender forger;
    // As long as a real key, so it is turned down for being unknown and not for its length.
    hello(forger, std::string(64, 'a'));
    EXPECT_TRUE(forger.waitFor("pin"));
    forger.sender->close();

    // A new service over the same box, with every copy of the old one gone.
    service->invalidate();
    service = nullptr;
    // The server was given the service too, so its reference has to go as well. What the next
    // service knows can then come only from what was stored.
    OlventReceiverUIXPCServer_UseServiceForTesting(nullptr);
    start({pf::kOlventPerform});
    RecordingSender again;
    hello(again, key);
    ASSERT_TRUE(again.waitFor("welcome"));
    EXPECT_FALSE(again.has("pin"));
    EXPECT_FALSE(again.pairingKey) << "a known sender keeps its key";
    // start() made a new delegate, so the code shown to the laptop earlier is not in this count.
    EXPECT_EQ(delegate->count(std::string(pf::kOlventPerform) + " [\"showPIN\""), 0u);
    again.sender->close();

    // Sixty-four senders are remembered; the one verified longest ago is forgotten first.
    std::vector<std::string> keys;
    // With the laptop verified above, these 64 make 65, one more than are remembered. The laptop
    // was verified before the clock moved, so it is the one to go.
    for (size_t n = 0; n < 64; ++n) {
        clock.advance(1);  // each verified at a time of its own
        RecordingSender next;
        hello(next, std::nullopt);
        ASSERT_TRUE(next.waitFor("pin"));
        // No code has been shown to this delegate before the loop, so the code for sender n is
        // number n in its record.
        ASSERT_TRUE(runUntil([&] { return !shownPIN(n).empty(); }));
        next.sender->sendPIN(shownPIN(n));
        ASSERT_TRUE(next.waitFor("welcome"));
        ASSERT_TRUE(next.pairingKey);
        keys.push_back(*next.pairingKey);
        next.sender->close();
    }
    // The forgotten key is tried first and closed at the question for the code. It is not verified
    // again, so it pushes out none of the others before they are tried.
    for (const auto& [what, known, expected] : {std::tuple{"the first", key, "pin"},
                                                 std::tuple{"the second", keys[0], "welcome"},
                                                 std::tuple{"the last", keys.back(), "welcome"}}) {
        RecordingSender sender;
        hello(sender, known);
        EXPECT_TRUE(sender.waitFor(expected)) << what;
        sender.sender->close();
    }
}

TEST_F(OlventReceiverService, PINModeShowsFourDigitsAndLetsInOnlyTheRightOnes) {
    setting("pinMode", true);
    start({pf::kOlventPerform});
    RecordingSender phone;
    connect(phone);
    ASSERT_TRUE(phone.waitFor("pin"));
    ASSERT_TRUE(runUntil([&] { return delegate->count(pf::kOlventPerform) == 1; }));
    auto shown = pf::JSONObjectWithData(delegate->calls[0].substr(delegate->calls[0].find(' ') + 1));
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown)[0].stringValue(), "showPIN");
    std::string pin = (*shown)[1]["pin"].stringValue();
    EXPECT_EQ((*shown)[1]["clientName"].stringValue(), "Phone");
    ASSERT_EQ(pin.size(), 4u);
    EXPECT_EQ(pin.find_first_not_of("0123456789"), std::string::npos);
    // Picks a code that is certain to be wrong: "0000" unless that is the real one, then "0001".
    phone.sender->sendPIN(pin == "0000" ? "0001" : "0000");
    ASSERT_TRUE(phone.waitFor("pin-wrong"));
    // The same code still works after a wrong try; the service does not choose another.
    phone.sender->sendPIN(pin);
    ASSERT_TRUE(phone.waitFor("welcome"));
    ASSERT_TRUE(runUntil([&] { return delegate->count(std::string(pf::kOlventPerform) + " [\"hidePIN\"") == 1; }));
    EXPECT_FALSE(logHolds(pin));
    phone.sender->close();

    // Three wrong ones, and the time running out, refuse.
    RecordingSender guesser;
    connect(guesser, "Tablet");
    ASSERT_TRUE(guesser.waitFor("pin"));
    // The second showPIN in this test, as the first was for the phone.
    ASSERT_TRUE(runUntil([&] { return delegate->count(std::string(pf::kOlventPerform) + " [\"showPIN\"") == 2; }));
    // Five digits cannot equal a code of four, so all three are wrong whatever was shown. They are
    // sent without waiting for the answers in between.
    for (int i = 0; i < 3; ++i) guesser.sender->sendPIN("12345");
    EXPECT_TRUE(guesser.waitFor("refused pin"));
    // The code is taken off the screen after a refusal as well as after a welcome.
    EXPECT_TRUE(runUntil([&] { return delegate->count(std::string(pf::kOlventPerform) + " [\"hidePIN\"") == 2; }));

    RecordingSender slow;
    connect(slow, "Laptop");
    ASSERT_TRUE(slow.waitFor("pin"));
    // After 29 s the question must still stand, and after 30.5 s it must have been refused, so the
    // limit lies between the two. The turns of the loop let an expired timer fire before the check
    // that nothing has happened.
    clock.advance(29);
    for (int i = 0; i < 20; ++i) pf::RunLoop::main()->runOnce(0);
    EXPECT_FALSE(slow.has("refused pin"));
    clock.advance(1.5);
    EXPECT_TRUE(slow.waitFor("refused pin"));
}

TEST_F(OlventReceiverService, OneSenderAtATimeAndWhatAGoneSenderStartedIsStopped) {
    start({pf::kOlventStartVideo, pf::kOlventStopVideo, pf::kOlventStartAudio, pf::kOlventStopAudio,
           pf::kOlventStopPresentation});
    RecordingSender first;
    connect(first, "Phone");
    ASSERT_TRUE(first.waitFor("welcome"));
    first.sender->call(pf::kOlventStartVideo, {pf::Value::dictionary({{"Content-Location", "http://127.0.0.1/v"}})});
    first.sender->call(pf::kOlventStartAudio, {pf::Value::dictionary()});
    // The second reply shows that both the video and the audio have started, which is what the
    // service has to undo later.
    ASSERT_TRUE(first.waitFor("reply 2 0"));

    setting("denyInterruptions", true);
    ASSERT_TRUE(pf::SystemNotifications::postNotificationName("com.zelto.olvent.prefsChanged"));
    // The notification is handled on the loop. Without this wait the tablet could be judged by the
    // old setting.
    ASSERT_TRUE(runUntil([&] { return service->status()["settings"]["denyInterruptions"].boolValue(); }));
    RecordingSender refused;
    connect(refused, "Tablet");
    EXPECT_TRUE(refused.waitFor("refused busy"));

    setting("denyInterruptions", false);
    ASSERT_TRUE(pf::SystemNotifications::postNotificationName("com.zelto.olvent.prefsChanged"));
    ASSERT_TRUE(runUntil([&] { return !service->status()["settings"]["denyInterruptions"].boolValue(); }));
    RecordingSender second;
    connect(second, "Laptop");
    ASSERT_TRUE(second.waitFor("welcome"));
    EXPECT_TRUE(first.waitFor("replaced"));
    // Only the stop of the audio is waited for. The next check does not wait, so the video has to
    // be stopped no later than the audio.
    ASSERT_TRUE(runUntil([&] { return delegate->count(pf::kOlventStopAudio) == 1; }));
    EXPECT_EQ(delegate->count(std::string(pf::kOlventStopVideo) + " [{\"closeAll\":true}]"), 1u);
    EXPECT_EQ(delegate->count(pf::kOlventStopPresentation), 0u) << "it presented nothing";
    EXPECT_EQ(service->status()["sender"].stringValue(), "Laptop");

    // Stopped by the sender itself: nothing to stop when it goes.
    second.sender->call(pf::kOlventStartVideo, {pf::Value::dictionary()});
    second.sender->call(pf::kOlventStopVideo, {pf::Value::dictionary()});
    ASSERT_TRUE(second.waitFor("reply 2 0"));
    second.sender->close();
    // A stop that must not happen cannot be waited for, so the loop gets fifty turns in which it
    // could.
    for (int i = 0; i < 50; ++i) pf::RunLoop::main()->runOnce(0);
    // One from the phone being replaced and one sent by the laptop itself. A third would mean that
    // the service stopped a video already stopped.
    EXPECT_EQ(delegate->count(pf::kOlventStopVideo), 2u);
    EXPECT_FALSE(service->status().containsKey("sender"));
}

TEST_F(OlventReceiverService, FramesFillThePresentationLayerFittedOnBlackWhileItLasts) {
    start({pf::kOlventStartPresentation, pf::kOlventStopPresentation});
    delegate->presentationLayer = pf::make<PFLayer>();
    // The 64 by 36 picture fits this square at twice its size, 128 by 72, which leaves (128 - 72)
    // / 2 = 28 black rows above and below. Row 4 is therefore black and row 64 lies in the
    // picture.
    delegate->presentationLayer->setBounds(pf::Rect(0, 0, 128, 128));
    RecordingSender phone;
    connect(phone);
    ASSERT_TRUE(phone.waitFor("welcome"));
    phone.sender->call(pf::kOlventStartPresentation, {pf::Value::dictionary()});
    ASSERT_TRUE(phone.waitFor("reply 1 0 {\"presentationLayer\":true}"));

    std::vector<uint32_t> red(64 * 36, 0xFFFF0000u), blue(64 * 36, 0xFF0000FFu);
    phone.sender->sendFrame(*pf::Image::imageWithPixels(64, 36, red.data())->pngData());
    ASSERT_TRUE(runUntil([&] { return delegate->presentationLayer->contents() != nullptr; }));
    const pf::Image* shown = delegate->presentationLayer->contents();
    EXPECT_EQ(shown->width(), 128);
    EXPECT_EQ(shown->pixelAt(64, 64), 0xFFFF0000u) << "red at the centre";
    EXPECT_EQ(shown->pixelAt(64, 4), 0xFF000000u) << "black above the picture";

    phone.sender->sendFrame(pf::Bytes{'t', 'e', 'x', 't'});
    ASSERT_TRUE(runUntil([&] { return logHolds("not a picture"); }));
    // Compares the pointers: the image on the layer must be the same object, not a new one that
    // looks alike.
    EXPECT_EQ(delegate->presentationLayer->contents(), shown);

    phone.sender->call(pf::kOlventStopPresentation, {pf::Value::dictionary()});
    ASSERT_TRUE(phone.waitFor("reply 2 0"));
    // Blue, so that a frame drawn after the stop would show. The centre has to stay red.
    phone.sender->sendFrame(*pf::Image::imageWithPixels(64, 36, blue.data())->pngData());
    ASSERT_TRUE(runUntil([&] { return logHolds("nothing is being presented"); }));
    EXPECT_EQ(delegate->presentationLayer->contents()->pixelAt(64, 64), 0xFFFF0000u);
}

TEST_F(OlventReceiverService, EveryCallIsAnsweredOnceEvenWithoutADelegateOrAReply) {
    // Made by hand and not through start(), because here no delegate may be registered at first.
    service = pf::make<pf::OlventReceiverService>();
    RecordingSender phone;
    connect(phone);
    ASSERT_TRUE(phone.waitFor("welcome"));
    phone.sender->call(pf::kOlventActivity);
    EXPECT_TRUE(phone.waitFor("reply 1 -6700")) << "no delegate";

    // A user interface that registers and never answers.
    auto [ours, theirs] = pf::OlventChannel::localPair(pf::RunLoop::main(), pf::RunLoop::main());
    std::vector<pf::Value> received;
    ours->setHandlers([&](const pf::Value& message) { received.push_back(message); }, nullptr);
    // The service gets one end as if an interface had connected. The test holds the other end and
    // so decides whether and when a call is answered.
    service->acceptDelegateChannel(theirs);
    ours->send(pf::Value::dictionary({{"op", "register"}}));
    ASSERT_TRUE(runUntil([&] { return service->status()["delegate"].boolValue(); }));
    phone.sender->call(pf::kOlventActivity);
    ASSERT_TRUE(runUntil([&] { return received.size() == 1; }));
    // 9.5 s after the call there must be no answer yet, and at 10.5 s there must be one, so the
    // limit lies between.
    clock.advance(9.5);
    for (int i = 0; i < 20; ++i) pf::RunLoop::main()->runOnce(0);
    EXPECT_FALSE(phone.has("reply 2 -6700"));
    clock.advance(1);
    ASSERT_TRUE(phone.waitFor("reply 2 -6700"));
    // Carries the id of the call that has already been answered for the delegate, with a status
    // that would mean success.
    ours->send(pf::Value::dictionary({{"op", "reply"}, {"id", received[0]["id"]}, {"status", 0}}));
    for (int i = 0; i < 50; ++i) pf::RunLoop::main()->runOnce(0);
    size_t replies = 0;
    // Adds 1 for each line that begins with "reply 2 "; the space at the end keeps out a reply
    // numbered 20 or more.
    for (const auto& line : phone.lines) replies += line.rfind("reply 2 ", 0) == 0;
    EXPECT_EQ(replies, 1u) << "the late reply goes nowhere";

    // A delegate that goes with a call outstanding answers it -6700.
    phone.sender->call(pf::kOlventActivity);
    ASSERT_TRUE(runUntil([&] { return received.size() == 2; }));
    // The clock has not moved since this call, so its answer comes from the closing and not from
    // the time limit.
    ours->close();
    EXPECT_TRUE(phone.waitFor("reply 3 -6700"));
}

TEST_F(OlventReceiverService, SystemWideStatesReachTheSenderAndOnlyTheErrorStateMayBePublished) {
    start({});
    RecordingSender phone;
    connect(phone);
    ASSERT_TRUE(phone.waitFor("welcome"));
    // Setting the state and posting the name are two steps, and the notice that reaches the sender
    // carries the state set here.
    ASSERT_TRUE(pf::SystemNotifications::setStateForName("com.zelto.olvent.cloudConnectivity", 1));
    ASSERT_TRUE(pf::SystemNotifications::postNotificationName("com.zelto.olvent.cloudConnectivity"));
    EXPECT_TRUE(phone.waitFor("notice com.zelto.olvent.cloudConnectivity 1"));
    ASSERT_TRUE(pf::SystemNotifications::postNotificationName("com.zelto.olvent.dacp.pause"));
    // No state was set for this name, so the notice carries 0.
    EXPECT_TRUE(phone.waitFor("notice com.zelto.olvent.dacp.pause 0"));

    phone.sender->publish("com.zelto.olvent.dacp.error", 403);
    phone.sender->publish("com.zelto.olvent.cloudConnectivity", 7);
    ASSERT_TRUE(runUntil([] { return pf::SystemNotifications::stateForName("com.zelto.olvent.dacp.error") == 403; }));
    // The refusal has to be logged before the last check. Otherwise that check could pass merely
    // because the second publish had not been handled yet.
    ASSERT_TRUE(runUntil([&] { return logHolds("may not publish"); }));
    // Still the 1 set at the beginning of the test, not the 7 the sender tried to publish.
    EXPECT_EQ(pf::SystemNotifications::stateForName("com.zelto.olvent.cloudConnectivity"), 1u);
}
