/*
 * Drives a controller stack through pushes, pops, swaps, replacements and removals, and checks the
 * order of its screens, what each screen was told and which one is shown. Each test builds its own
 * StackFixture, whose screens write lines such as "B pushed" or "M buried" to one shared log;
 * tests that read the log clear it just before the step they examine. Names are listed from the
 * bottom of the stack to the top. A screen with removable set to false refuses to leave, which
 * many cases use to pin the root. Later tests replace the recording screens or the host with small
 * local doubles to reach the sign-in and hosting paths.
 */
#include "ui/controllers/GXControllerStack.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/NetworkUtilities.h"
#include "tests/ui/doubles/RecordingController.h"
#include "tests/ui/doubles/SoundRecorder.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controllers/GXViewHosting.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/core/foundation/GXSecureResource.h"

#include <gtest/gtest.h>

using Names = std::vector<std::string>;

namespace {

// Fixes the network tests for one test and gives the system's answers back afterwards.
struct NetworkState {
    NetworkState(bool physical, bool internet) { set(physical, internet); }
    // Runs even when an ASSERT leaves the test early, so forced answers don't leak into the next
    // test.
    ~NetworkState() { pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt); }
    void set(bool physical, bool internet) {
        pf::NetworkUtilities::setAvailabilityForTesting(physical, internet);
    }
};

// Counts the bankruptcy notifications posted for this one stack while body runs. There is no
// queue, so the block runs during the post and the count is complete when body returns.
int countBankruptcies(GXControllerStack& stack, const std::function<void()>& body) {
    int count = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kGXControllerStackBankruptNotification, &stack, nullptr, [&](pf::Notification*) { ++count; });
    body();
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    return count;
}

// Names the transition the stack last left in its "sublayers" action: "none" without one, the type
// alone when the subtype is empty ("fade"), otherwise both ("push fromBottom").
std::string sublayersTransition(GXControllerStack& stack) {
    auto transition = stack.actions()["sublayers"].objectValueAs<pf::TransitionAnimation>();
    if (!transition) return "none";
    return transition->subtype().empty() ? transition->type()
                                         : transition->type() + " " + transition->subtype();
}

}  // namespace

TEST(GXControllerStack, APushFromWasPushedWaitsForThePushUnderWay) {
    StackFixture f;
    auto m = f.make("M"), b = f.make("B"), a = f.make("A");
    f.stack->pushController(m);
    // Runs while the push of B is still under way, so the push of A is a nested call.
    b->setWasPushedBlock([&](GXController& self) { self.stack()->pushController(a); });
    f.log->clear();
    f.stack->pushController(b);
    EXPECT_EQ(f.names(), (Names{"M", "B", "A"}));
    // B gets its "pushed" before its "buried", and A comes last. Had the nested push run straight
    // through, B could have been buried before its own push was finished.
    EXPECT_EQ(*f.log, (Names{"M buried", "B pushed", "B buried", "A pushed"}));
    EXPECT_EQ(f.shown(), a.get());
    EXPECT_TRUE(a->topOfStack());
    EXPECT_EQ(b->stack(), f.stack.get());
}

TEST(GXControllerStack, PopShowsTheControllerBelowBeforeTellingItExhumed) {
    StackFixture f;
    auto m = f.make("M"), a = f.make("A"), b = f.make("B");
    m->removable = false;
    for (auto& c : {m, a, b}) f.stack->pushController(c);
    bool shownWhenExhumed = false;
    // The shown screen is sampled inside the callback; a check after popController returns could
    // not tell which came first.
    a->setWasExhumedBlock([&](GXController& self) { shownWhenExhumed = f.shown() == &self; });
    f.log->clear();
    f.stack->popController();
    EXPECT_EQ(f.names(), (Names{"M", "A"}));
    EXPECT_EQ(*f.log, (Names{"B popped", "A exhumed"}));
    EXPECT_TRUE(shownWhenExhumed);
    // A popped screen loses its link to the stack, although the test still holds a reference to
    // it.
    EXPECT_EQ(b->stack(), nullptr);
}

TEST(GXControllerStack, PopWithoutNetworkPassesOverScreensThatNeedIt) {
    NetworkState down(false, false);
    for (bool aNeedsNetwork : {false, true}) {
        StackFixture f;
        auto m = f.make("M"), a = f.make("A"), n1 = f.make("N1"), n2 = f.make("N2");
        m->removable = false;
        a->networkDependent = aNeedsNetwork;
        // Both top screens need the network, so stopping at N1 after popping N2 would show a
        // screen that can't work.
        n1->networkDependent = n2->networkDependent = true;
        // Pushed before the network went down (the substitution would otherwise step in).
        down.set(true, true);
        for (auto& c : {m, a, n1, n2}) f.stack->pushController(c);
        down.set(false, false);
        f.stack->popController();
        // A single pop takes N2 and N1, and A as well when it needs the network: four screens
        // become two in the first round and one in the second. The streamed flag tells which round
        // failed.
        EXPECT_EQ(f.names(), (aNeedsNetwork ? Names{"M"} : Names{"M", "A"})) << aNeedsNetwork;
    }
}

TEST(GXControllerStack, TheLastControllerIsNeverPopped) {
    StackFixture f;
    auto only = f.make("only");
    f.stack->pushController(only);
    // The sole screen would be willing to go, so the pop is announced as a bankruptcy, yet the
    // screen stays.
    EXPECT_EQ(countBankruptcies(*f.stack, [&] { f.stack->popController(); }), 1);
    EXPECT_EQ(f.names(), Names{"only"});
    only->removable = false;
    // With a screen that refuses to leave, the pop ends without the notification as well.
    EXPECT_EQ(countBankruptcies(*f.stack, [&] { f.stack->popController(); }), 0);
    EXPECT_EQ(f.names(), Names{"only"});
}

TEST(GXControllerStack, DepthLimitingRemovesTheOldestAfterTheFourthPush) {
    StackFixture f;
    f.stack->pushController(f.make("M"));
    for (const char* name : {"D1", "D2", "D3", "D4"}) {
        auto d = f.make(name);
        // No maximum is set, so the default applies, which the checks below show to be three.
        d->setDepthLimited(true);
        f.stack->pushController(d);
        if (std::string(name) == "D3") {
            // Three limited screens are still within the limit. M is not depth limited and does
            // not count towards it.
            EXPECT_EQ(f.names(), (Names{"M", "D1", "D2", "D3"}));
        }
    }
    // The fourth limited push drops D1, the oldest limited screen, and not M, though M lies
    // deeper.
    EXPECT_EQ(f.names(), (Names{"M", "D2", "D3", "D4"}));
    EXPECT_EQ(static_cast<RecordingController*>(f.shown())->name(), "D4");
    // The test never adds this label itself; making a screen depth limited is enough to be found
    // under it.
    EXPECT_EQ(f.stack->controllersLabeled(kGXStackDepthLimitedLabel).size(), 3u);
}

TEST(GXControllerStack, ReplaceAllKeepsARootThatRefusesAndTellsItNothing) {
    StackFixture f;
    auto m = f.make("M"), k = f.make("K");
    m->removable = false;
    f.stack->pushController(m);
    f.log->clear();
    f.stack->replaceAllControllersWithController(k);
    EXPECT_EQ(f.names(), (Names{"M", "K"}));
    // M stays on the stack beneath K but gets no "buried", so K's push is the only entry.
    EXPECT_EQ(*f.log, Names{"K pushed"});
    EXPECT_EQ(sublayersTransition(*f.stack), "fade");
    // The incoming screen's own layer is animated too, besides the transition on the stack.
    EXPECT_NE(k->layer()->animationForKey("StackTransitionIn"), nullptr);

    // Replacing everything with the root itself goes back to it.
    auto b = f.make("B");
    f.stack->pushController(b);
    f.log->clear();
    f.stack->replaceAllControllersWithController(m);
    EXPECT_EQ(f.names(), Names{"M"});
    // Screens leave from the top down, and only then is M told that it is exhumed. M is already on
    // the stack, so it gets no "pushed".
    EXPECT_EQ(*f.log, (Names{"B popped", "K popped", "M exhumed"}));
    EXPECT_EQ(f.shown(), m.get());
}

TEST(GXControllerStack, ReplacingAboveALabelKeepsTheLabelledScreen) {
    StackFixture f;
    auto r = f.make("R"), l = f.make("L"), a = f.make("A"), b = f.make("B");
    l->addLabel("list");
    for (auto& c : {r, l, a, b}) f.stack->pushController(c);
    f.log->clear();
    f.stack->replaceControllersAboveLabelWithController("list", f.make("K"));
    EXPECT_EQ(f.names(), (Names{"R", "L", "K"}));
    // L stays and hears nothing: it is neither exhumed when A goes nor buried when K arrives.
    EXPECT_EQ(*f.log, (Names{"B popped", "A popped", "K pushed"}));
    EXPECT_EQ(sublayersTransition(*f.stack), "fade");
    // Without a controller of that label everything removable goes.
    r->removable = false;
    // No screen bears the label "none", so L and K both go; R remains only because it now refuses
    // to leave.
    f.stack->replaceControllersAboveLabelWithController("none", f.make("J"));
    EXPECT_EQ(f.names(), (Names{"R", "J"}));
}

TEST(GXControllerStack, RemoveLeavesEverythingWhileTheTopRefuses) {
    StackFixture f;
    auto m = f.make("M"), a = f.make("A"), t = f.make("T");
    for (auto& c : {m, a, t}) f.stack->pushController(c);
    t->removable = false;
    // A itself would go, but T on top of it refuses, and that is enough to stop the removal.
    f.stack->removeController(a);
    EXPECT_EQ(f.names(), (Names{"M", "A", "T"}));
    t->removable = true;
    f.log->clear();
    f.stack->removeController(a);
    EXPECT_EQ(f.names(), (Names{"M", "T"}));
    // T was on top before and after, so it is told nothing; only the screen taken from beneath it
    // is.
    EXPECT_EQ(*f.log, Names{"A popped"});
    EXPECT_EQ(f.shown(), t.get());
}

TEST(GXControllerStack, ReplaceExchangesAControllerWhereItStands) {
    StackFixture f;
    auto m = f.make("M"), a = f.make("A"), t = f.make("T"), b = f.make("B"), c = f.make("C"), d = f.make("D");
    for (auto& x : {m, a, t}) f.stack->pushController(x);
    f.log->clear();
    f.stack->replaceController(a, b);
    EXPECT_EQ(f.names(), (Names{"M", "B", "T"})) << "below the top, in place";
    EXPECT_EQ(f.shown(), t.get());
    EXPECT_EQ(b->stack(), f.stack.get());
    EXPECT_EQ(a->stack(), nullptr);
    // B enters below T, so it is buried right after its push, while T, still shown, hears nothing.
    EXPECT_EQ(*f.log, (Names{"A popped", "B pushed", "B buried"}));
    f.stack->replaceController(t, c);
    EXPECT_EQ(f.names(), (Names{"M", "B", "C"})) << "on top, a swap";
    EXPECT_EQ(f.shown(), c.get());
    // A left the stack in the first replacement, so there is no place for D to take.
    f.stack->replaceController(a, d);
    EXPECT_EQ(f.names(), (Names{"M", "B", "C"})) << "not on the stack: nothing";
    b->removable = false;
    // The refusal is settled before D comes in: D is not added when B can't go.
    f.stack->replaceController(b, d);
    EXPECT_EQ(f.names(), (Names{"M", "B", "C"})) << "one that refuses to leave stays";
}

TEST(GXControllerStack, PushTransitionsSlideAndSwapsFade) {
    StackFixture f;
    auto a = f.make("A"), b = f.make("B"), c = f.make("C");
    for (auto& x : {a, b, c}) x->transition = "push";
    f.stack->pushController(a);
    f.stack->pushController(b);
    // A push slides in from the bottom and the pop below goes back the opposite way, from the top.
    EXPECT_EQ(sublayersTransition(*f.stack), "push fromBottom");
    f.stack->popController();
    EXPECT_EQ(sublayersTransition(*f.stack), "push fromTop");
    f.stack->swapController(c);
    // C asks for "push" like the others, but a swap fades whatever the incoming screen wants.
    EXPECT_EQ(sublayersTransition(*f.stack), "fade");
    // The pop had left A alone, so swapping the top leaves C as the whole stack.
    EXPECT_EQ(f.names(), Names{"C"});
}

TEST(GXControllerStack, AMenuPressPopsOneScreenAndItsReleaseNothing) {
    SoundRecorder sounds;
    StackFixture f;
    auto a = f.make("A"), b = f.make("B"), c = f.make("C");
    for (auto& x : {a, b, c}) f.stack->pushController(x);
    auto press = GXEvent::eventWithActionValue(kGXRemoteMenuButton, kGXEventValueButtonDown);
    auto release = GXEvent::eventWithActionValue(kGXRemoteMenuButton, kGXEventValueButtonUp);
    EXPECT_TRUE(f.stack->gxEventAction(*press));
    // The release is reported as not handled. If it popped too, one click of the button would
    // close two screens.
    EXPECT_FALSE(f.stack->gxEventAction(*release));
    EXPECT_EQ(f.names(), (Names{"A", "B"}));
    // Comparing the whole list also shows that press and release together made one sound, not two.
    EXPECT_EQ(sounds.waitFor(1), std::vector<uint32_t>{SoundRecorder::idOf(2)});
}

TEST(GXControllerStack, ANetworkScreenPushedOfflineWaitsBehindTheAlert) {
    // The link is up but the internet is not; that alone is enough to bring the alert.
    NetworkState state(true, false);
    StackFixture f;
    auto m = f.make("M"), k = f.make("K");
    k->networkDependent = true;
    f.stack->pushController(m);
    f.stack->pushController(k);
    ASSERT_EQ(f.stack->count(), 2u);
    EXPECT_NE(dynamic_cast<GXNetworkAlertController*>(f.stack->peekController()), nullptr);
    // K is not on the stack while the alert stands in for it, so the count of two is M and the
    // alert.
    EXPECT_EQ(k->stack(), nullptr);
    state.set(true, true);
    // The run loop is not turned between the change and this check: the stack must put K in the
    // alert's place while the change is being announced.
    EXPECT_EQ(f.stack->peekController(), k.get());
    EXPECT_EQ(f.shown(), k.get());
}

namespace {

// A type of its own lets the test pick the sign-in screen out with dynamic_cast.
class SignInScreen final : public GXAuthenticationController {
    ~SignInScreen() override = default;
};

class Authenticator final : public pf::Object, public GXAuthenticatorInterface {
public:
    // Counts how often the stack asked for a sign-in screen, including any it then did not use.
    int made = 0;
    pf::Ref<GXAuthenticationController> makeAuthenticationController() override {
        ++made;
        return pf::make<SignInScreen>();
    }
};

// The stack is told nothing about this screen beforehand; implementing GXSecureResource is what
// makes a push ask for its authenticator.
class SecureScreen final : public GXContentController, public GXSecureResource {
public:
    pf::Ref<Authenticator> authenticator = pf::make<Authenticator>();
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override { return authenticator; }

private:
    ~SecureScreen() override = default;
};

}  // namespace

TEST(GXControllerStack, ASecureScreenGetsOneSignInScreen) {
    StackFixture f;
    auto secure = pf::make<SecureScreen>();
    f.stack->pushController(secure);
    auto* signIn = dynamic_cast<SignInScreen*>(f.stack->peekController());
    ASSERT_NE(signIn, nullptr);
    // The sign-in screen carries the screen it replaced, which is how that screen can be pushed
    // later.
    EXPECT_EQ(signIn->authenticatingController(), secure.get());
    // Once signed in, the sign-in screen pushes what it stood for.
    f.stack->pushController(pf::Ref<GXController>(signIn->authenticatingController()));
    EXPECT_EQ(f.stack->peekController(), secure.get());
    // The sign-in screen stays below the secure one. Had the second push been replaced as well,
    // the user would have met another sign-in instead of the content.
    EXPECT_EQ(f.stack->count(), 2u);
    EXPECT_EQ(secure->authenticator->made, 2);  // asked, but the second screen was not used
}

namespace {

class Host final : public pf::Object, public GXViewHosting {
public:
    // Raw pointers, kept only for comparison; the test holds references to the screens for as long
    // as it reads them.
    std::vector<GXControl*> hosted;
    void hostControl(GXControl* control) override { hosted.push_back(control); }
};

}  // namespace

TEST(GXControllerStack, AHostShowsTheTopInsteadOfTheStack) {
    StackFixture f;
    auto host = pf::make<Host>();
    // Set before the first push, so that no screen has yet been added to the stack's own view.
    f.stack->setControlHost(host);
    auto a = f.make("A"), b = f.make("B");
    f.stack->pushController(a);
    f.stack->pushController(b);
    f.stack->popController();
    // The pop hands A to the host again: it is told of each new top, not only of pushed screens.
    EXPECT_EQ(host->hosted, (std::vector<GXControl*>{a.get(), b.get(), a.get()}));
    EXPECT_TRUE(f.stack->subviews().empty());
}

TEST(GXControllerStack, StackPathFollowsIdentifiedControllers) {
    StackFixture f;
    auto a = f.make("A"), b = f.make("B"), c = f.make("C");
    a->setIdentifier("main");
    c->setIdentifier("movies");
    for (auto& x : {a, b, c}) f.stack->pushController(x);
    // The path joins the identifiers from the bottom up to the given screen. B has none and is
    // skipped, giving "main" and "movies".
    EXPECT_EQ(f.stack->stackPathForController(*c), std::optional<std::string>("main.movies"));
    EXPECT_EQ(f.stack->stackPathForController(*b), std::nullopt);
    c->setIdentifier("shows");
    // The old identifier has to be passed along, because the screen already answers with the new
    // one.
    f.stack->updateStackPathForControllerPreviousIdentifier(*c, std::string("movies"));
    EXPECT_EQ(f.stack->stackPathForController(*c), std::optional<std::string>("main.shows"));
    // Only identified controllers make up the path, so with B on top it ends at A's part.
    f.stack->popController();
    EXPECT_EQ(f.stack->stackPathForController(*a), std::optional<std::string>("main"));
    // C has been popped, so it has no path even though it still has its identifier.
    EXPECT_EQ(f.stack->stackPathForController(*c), std::nullopt);

    // A screen taken from below the top leaves the path; the top's path is that of the rest.
    auto d = f.make("D"), e = f.make("E");
    d->setIdentifier("albums");
    e->setIdentifier("photos");
    f.stack->pushController(d);
    f.stack->pushController(e);
    f.stack->removeController(d);
    // The stack was A, B, D, E. Taking D out leaves "main" from A and "photos" from E, with no
    // trace of "albums".
    EXPECT_EQ(f.stack->stackPathForController(*e), std::optional<std::string>("main.photos"));
    f.stack->popController();
    EXPECT_EQ(f.stack->stackPathForController(*a), std::optional<std::string>("main"));
}

TEST(GXControllerStack, PopToClassAndLabelFindTheNearestMatch) {
    StackFixture f;
    auto root = f.make("R"), labelled = f.make("L"), top = f.make("T");
    labelled->addLabel("detail");
    for (auto& x : {root, labelled, top}) f.stack->pushController(x);
    // Without a match nothing is popped, unlike replacing above an unknown label, which clears
    // what it can.
    f.stack->popToControllerWithLabel("nothing");
    EXPECT_EQ(f.names(), (Names{"R", "L", "T"}));
    f.stack->popToControllerWithLabel("detail");
    EXPECT_EQ(f.names(), (Names{"R", "L"}));
    f.stack->pushController(pf::make<SecureScreen>());  // a sign-in screen of another class
    f.stack->popToControllerOfClass<RecordingController>();
    // Only the sign-in screen goes. L is the nearest match, so the search stops there although R
    // is of the same class.
    EXPECT_EQ(f.names().size(), 2u);
    EXPECT_EQ(f.stack->controllersOfClass(typeid(RecordingController)).size(), 2u);
}

// The reader hears the shown screen, and a screen of one child speaks as that child.
TEST(GXControllerStack, TheReaderHearsTheTopScreenAndItsOnlyChild) {
    StackFixture f;
    auto labelled = [](const std::string& label, bool element) {
        auto control = GXControl::control();
        control->setAccessibilityLabel(label);
        control->setIsAccessibilityElement(element);
        return control;
    };
    auto home = f.make("Home"), detail = f.make("Detail");
    home->setAccessibilityLabel("Home screen");
    detail->setAccessibilityLabel("Detail screen");
    detail->addSubview(labelled("Play button", true));
    // An empty stack has nothing to say and answers with an empty label.
    EXPECT_EQ(f.stack->accessibilityLabel(), "");

    f.stack->pushController(home);
    EXPECT_EQ(f.stack->accessibilityLabel(), "Home screen");  // no child: its own
    EXPECT_FALSE(home->isAccessibilityElement());
    f.stack->pushController(detail);
    // The label passes through two steps: the stack speaks as its top screen, and that screen as
    // its only child.
    EXPECT_EQ(f.stack->accessibilityLabel(), "Play button");
    EXPECT_TRUE(detail->isAccessibilityElement());

    detail->addSubview(labelled("Info", false));  // two children: its own again
    EXPECT_EQ(detail->accessibilityLabel(), "Detail screen");
    EXPECT_FALSE(detail->isAccessibilityElement());
    f.stack->popController();
    EXPECT_EQ(f.stack->accessibilityLabel(), "Home screen");
}
