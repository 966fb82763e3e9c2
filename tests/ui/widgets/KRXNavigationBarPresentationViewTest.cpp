#include "ui/widgets/KRXNavigationBarPresentationView.h"

#include "platform/foundation/KeyValueObserving.h"
#include "platform/graphics/PFLayer.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXAsynchronousControllerViewLoading.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/widgets/KRXNavigationBar.h"
#include "ui/widgets/KRXNavigationBarController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Recorder final : public pf::Object, public KRXNavigationBarPresentationViewDelegate {
public:
    void navigationBarPresentationViewWillAppear(KRXNavigationBarPresentationView&) override {
        calls.push_back("appear");
    }
    void navigationBarPresentationViewWillDisappear(KRXNavigationBarPresentationView&) override {
        calls.push_back("disappear");
    }
    std::vector<std::string> calls;

private:
    ~Recorder() override = default;
};

// Content with two focusable rows, one above the other; it may swallow Up
// itself.
class Rows final : public GXControl {
public:
    Rows() {
        setAcceptsFocus(true);
        for (auto* row : {&top, &bottom}) {
            *row = GXControl::control();
            (*row)->setAcceptsFocus(true);
            addSubview(*row);
        }
        top->setFrame({100, 400, 400, 100});
        bottom->setFrame({100, 100, 400, 100});
        setDefaultFocus(bottom.get());
    }
    bool gxEventAction(GXEvent& event) override {
        if (takesUp && event.remoteAction() == kGXRemoteUpButton) return true;
        return GXControl::gxEventAction(event);
    }
    bool takesUp = false;
    pf::Ref<GXControl> top, bottom;

private:
    ~Rows() override = default;
};

// Content that builds its view in the background.
class Loading final : public GXControl, public GXAsynchronousControllerViewLoading {
public:
    Loading() { setAcceptsFocus(true); }
    int32_t viewAvailability() const override { return _availability; }
    void setViewAvailability(int32_t availability) {
        changeValueForKey(kGXViewAvailabilityKey, [&] { _availability = availability; });
    }
    pf::Value valueForKey(const std::string& key) const override {
        if (key == kGXViewAvailabilityKey) return int64_t(_availability);
        return GXControl::valueForKey(key);
    }

private:
    ~Loading() override = default;
    int32_t _availability = GXViewAvailabilityLoading;
};

pf::Point at(const GXControl* control) { return control->layer()->position(); }

class KRXNavigationBarPresentationViewScreen : public vtest::UIHarnessTest {
protected:
    void show(pf::Ref<GXControl> shown) {
        ui();
        view = pf::make<KRXNavigationBarPresentationView>();
        view->setDelegate(pf::IWeak<KRXNavigationBarPresentationViewDelegate>(recorder));
        view->setContent(shown.get());
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().settle();
    }
    bool send(int32_t action, int32_t value = kGXEventValueButtonDown) {
        auto event = GXEvent::eventWithActionValue(action, value);
        bool handled = view->gxEventAction(*event);
        ui().settle();
        return handled;
    }
    bool barIsUp() const { return view->focusedControl() == view->navigationBar(); }

    pf::Ref<Recorder> recorder = pf::make<Recorder>();
    pf::Ref<KRXNavigationBarPresentationView> view;
};

TEST_F(KRXNavigationBarPresentationViewScreen, DownPutsTheBarAwayAndUpBringsItBackPushingContent) {
    auto rows = pf::make<Rows>();
    rows->takesUp = false;
    show(rows);
    ASSERT_TRUE(barIsUp());

    ui().clearRecords();
    EXPECT_TRUE(send(kGXRemoteDownButton));
    EXPECT_FALSE(barIsUp());
    EXPECT_EQ(view->focusedControl(), view->container());
    EXPECT_EQ(at(view->navigationBar()), pf::Point(0, 720));
    EXPECT_EQ(at(view->container()), pf::Point(0, 0));
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{15}));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"disappear"}));

    // Focus on the top row, so that Up has nowhere left to go inside the content.
    rows->setFocusedControl(rows->top.get());
    ui().clearRecords();
    EXPECT_TRUE(send(kGXRemoteUpButton));
    EXPECT_TRUE(barIsUp());
    EXPECT_EQ(at(view->navigationBar()), pf::Point(0, 637));
    EXPECT_EQ(at(view->topPanelShadow()), pf::Point(0, 600));
    EXPECT_EQ(at(view->container()), pf::Point(0, -83));
    EXPECT_DOUBLE_EQ(view->bottomFader()->alpha(), 1);
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{15}));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"disappear", "appear"}));
}

TEST_F(KRXNavigationBarPresentationViewScreen, UpThatMovesInsideTheContentKeepsTheBarOut) {
    auto rows = pf::make<Rows>();
    show(rows);
    send(kGXRemoteDownButton);
    ASSERT_EQ(rows->focusedControl(), rows->bottom.get());

    EXPECT_TRUE(send(kGXRemoteUpButton));
    EXPECT_FALSE(barIsUp());
    EXPECT_EQ(rows->focusedControl(), rows->top.get());
    EXPECT_EQ(at(view->navigationBar()), pf::Point(0, 720));

    rows->takesUp = true;
    EXPECT_TRUE(send(kGXRemoteUpButton));
    EXPECT_FALSE(barIsUp());
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"disappear"}));
}

TEST_F(KRXNavigationBarPresentationViewScreen,
       MenuWhileUpWouldStillMoveBringsTheBarOverTheContent) {
    auto rows = pf::make<Rows>();
    show(rows);
    send(kGXRemoteDownButton);
    ASSERT_EQ(rows->focusedControl(), rows->bottom.get());

    EXPECT_TRUE(send(kGXRemoteMenuButton));
    EXPECT_TRUE(barIsUp());
    EXPECT_EQ(at(view->navigationBar()), pf::Point(0, 637));
    EXPECT_EQ(at(view->container()), pf::Point(0, 0));
    EXPECT_DOUBLE_EQ(view->bottomFader()->alpha(), 0);

    // From the top row Up has nowhere to go, so Menu pushes the content down.
    send(kGXRemoteDownButton);
    rows->setFocusedControl(rows->top.get());
    EXPECT_TRUE(send(kGXRemoteMenuButton));
    EXPECT_EQ(at(view->container()), pf::Point(0, -83));
}

TEST_F(KRXNavigationBarPresentationViewScreen, DownOnTheBarWithoutContentIsLeftToOthers) {
    show(nullptr);
    ui().clearRecords();
    EXPECT_FALSE(send(kGXRemoteDownButton));
    EXPECT_TRUE(barIsUp());
    EXPECT_TRUE(ui().soundsPlayed().empty());
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(KRXNavigationBarPresentationViewScreen, ContentStillLoadingIsNotPushedDown) {
    auto loading = pf::make<Loading>();
    show(loading);
    send(kGXRemoteDownButton);
    ASSERT_TRUE(send(kGXRemoteUpButton));
    EXPECT_EQ(at(view->container()), pf::Point(0, 0));
    EXPECT_DOUBLE_EQ(view->bottomFader()->alpha(), 0);

    // Becoming available asks for layout, which now pushes the content under the
    // bar.
    loading->setViewAvailability(GXViewAvailabilityAvailable);
    ui().settle();
    EXPECT_EQ(at(view->container()), pf::Point(0, -83));
    EXPECT_DOUBLE_EQ(view->bottomFader()->alpha(), 1);

    // Setting the same content again keeps its binding.
    view->setContent(loading.get());
    loading->setViewAvailability(GXViewAvailabilityFailed);
    ui().settle();
    EXPECT_EQ(at(view->container()), pf::Point(0, 0));
}

TEST_F(KRXNavigationBarPresentationViewScreen, AScreenShowingItsOwnHeaderIsNotPushedDown) {
    auto page = pf::make<GXViewController>();
    page->setAcceptsFocus(true);
    ASSERT_TRUE(page->showsHeader());
    show(page);
    send(kGXRemoteDownButton);
    ASSERT_TRUE(send(kGXRemoteUpButton));
    EXPECT_EQ(at(view->navigationBar()), pf::Point(0, 637));
    EXPECT_EQ(at(view->container()), pf::Point(0, 0));
    EXPECT_DOUBLE_EQ(view->bottomFader()->alpha(), 0);
}

TEST_F(KRXNavigationBarPresentationViewScreen, DirectFocusMovesTheBarSilently) {
    show(pf::make<Rows>());
    ui().clearRecords();
    EXPECT_TRUE(view->focusDirectlyOnControl(view->container()));
    ui().settle();
    EXPECT_FALSE(barIsUp());
    EXPECT_FALSE(view->navigationBar()->acceptsFocus());
    EXPECT_EQ(at(view->navigationBar()), pf::Point(0, 720));

    EXPECT_TRUE(view->focusDirectlyOnControl(view->navigationBar()));
    ui().settle();
    EXPECT_TRUE(barIsUp());
    EXPECT_EQ(at(view->container()), pf::Point(0, -83));
    EXPECT_TRUE(ui().soundsPlayed().empty());
    EXPECT_TRUE(recorder->calls.empty());
}

// --- The controller
// ------------------------------------------------------------------------

class Page final : public GXViewController {
public:
    explicit Page(const std::string& name) {
        setTitle(name);
        setShowsHeader(false);
        setAcceptsFocus(true);
    }

private:
    ~Page() override = default;
};

class SignIn final : public GXAuthenticationController {
public:
    pf::Ref<GXController> failureController() const override { return failure; }
    pf::Ref<GXController> failure;

private:
    ~SignIn() override = default;
};

class KRXNavigationBarControllerScreen : public vtest::UIHarnessTest {
protected:
    void show() {
        ui();
        controller = pf::make<KRXNavigationBarController>();
        for (const char* name : {"A", "B", "C"}) pages.push_back(pf::make<Page>(name));
        controller->setViewControllers(pages);
        controller->view();
        ui().pushController(controller);
        ui().settle();
    }

    pf::Ref<KRXNavigationBarController> controller;
    std::vector<pf::Ref<GXController>> pages;
};

TEST_F(KRXNavigationBarControllerScreen, ACommittedItemBecomesTheContent) {
    show();
    KRXNavigationBar* bar = controller->navigationBar();
    ASSERT_EQ(bar->items().arrayValue().size(), 3u);

    // The controller's selection shows in the bar through the binding.
    controller->setSelectedViewController(pages[0]);
    ui().settle();
    EXPECT_EQ(bar->selectedIndex(), 0);
    EXPECT_EQ(controller->view()->content(), pages[0].get());

    ui().press(kGXRemoteRightButton);
    ui().advance(0.7);
    ui().settle();
    EXPECT_EQ(bar->selectedIndex(), 1);
    EXPECT_EQ(controller->selectedViewController(), pages[1].get());
    EXPECT_EQ(controller->view()->content(), pages[1].get());
    EXPECT_EQ(controller->controllerStack()->count(), 1u);

    controller->setSelectedViewController(nullptr);
    ui().settle();
    EXPECT_EQ(controller->view()->content(), nullptr);
}

namespace {
// Writes down every announced value of the controller's "navigationBarHidden".
class HiddenObserver final : public pf::Object, public pf::KeyValueObserver {
public:
    std::vector<bool> seen;
    void observeValueForKeyPathOfObjectChangeContext(const std::string&, pf::Object*, const pf::Value& change,
                                                     void*) override {
        seen.push_back(change[pf::kKeyValueChangeNewKey].boolValue());
    }
};
}  // namespace

// Screens under the bar follow whether it is shown, so each change is announced once.
TEST_F(KRXNavigationBarControllerScreen, TheBarTellsTheControllerWhetherItIsShown) {
    show();
    auto observer = pf::make<HiddenObserver>();
    controller->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(observer.get()),
                                                    "navigationBarHidden", pf::KeyValueObservingOptionNew, nullptr);
    controller->setSelectedViewController(pages[0]);
    ui().settle();
    ASSERT_NE(controller->view()->content(), nullptr);
    ui().press(kGXRemoteDownButton);
    ui().settle();
    EXPECT_TRUE(controller->isNavigationBarHidden());
    EXPECT_EQ(controller->valueForKey("navigationBarHidden"), pf::Value(true));
    ui().press(kGXRemoteUpButton);
    ui().settle();
    EXPECT_FALSE(controller->isNavigationBarHidden());
    EXPECT_EQ(observer->seen, (std::vector<bool>{true, false}));
    controller->removeObserverForKeyPath(observer.get(), "navigationBarHidden");
}

TEST_F(KRXNavigationBarControllerScreen, ARunOutStackUnderASignInScreenShowsItsFailureScreen) {
    show();
    auto failure = pf::make<Page>("failed");
    auto signIn = pf::make<SignIn>();
    signIn->failure = failure;
    GXControllerStack* stack = controller->controllerStack();
    stack->replaceAllControllersWithController(signIn);
    ui().settle();
    stack->popController();
    ui().settle();
    EXPECT_EQ(stack->peekController(), failure.get());
    EXPECT_EQ(stack->count(), 1u);
    EXPECT_EQ(controller->view()->content(), failure.get());

    // Without a failure screen the sign-in screen stays.
    auto plain = pf::make<SignIn>();
    stack->replaceAllControllersWithController(plain);
    ui().settle();
    stack->popController();
    ui().settle();
    EXPECT_EQ(stack->peekController(), plain.get());
}

}  // namespace
