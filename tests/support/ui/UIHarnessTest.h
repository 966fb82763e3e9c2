#pragma once

#include "app/vimmera/UIHarness.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopObserver.h"
#include "platform/graphics/AnimationScheduler.h"
#include "platform/graphics/PFLayer.h"
#include "tests/support/TestRoot.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXMenuSavedState.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vtest {

// The harness's types as the tests of screens name them.
using vimmera::ControllerInfo;
using vimmera::ControlSnapshot;
using vimmera::UIHarness;

// Runs what the harness has ready until `done` holds, for at most `seconds` of real time: work
// that answers on other threads (servers, workers) lands between the passes. The clock stands.
inline bool runHarnessUntil(UIHarness& ui, const std::function<bool()>& done, double seconds = 20) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= limit) return false;
        ui.runUntilIdle();
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs `steps` once, when a modal loop of this thread is about to wait with `ready` true. Watched
// from the loop itself, not as a queued block, which could sit behind the block that opened the
// dialog and never run while it is up. The caller removes the observer with stopWatchingModal.
inline pf::Ref<pf::RunLoopObserver> whenModalWaits(std::function<bool()> ready, std::function<void()> steps) {
    auto fired = std::make_shared<bool>(false);
    auto waiter = pf::make<pf::RunLoopObserver>(
        pf::RunLoopObserver::BeforeWaiting, true,
        [fired, ready = std::move(ready), steps = std::move(steps)](uint32_t) {
            if (*fired || !GXDialog::isInModalLoop() || !ready()) return;
            *fired = true;
            steps();
        });
    pf::RunLoop::current()->addObserver(waiter.get(), pf::kRunLoopDefaultMode);
    return waiter;
}

inline void stopWatchingModal(const pf::Ref<pf::RunLoopObserver>& waiter) {
    if (!waiter) return;
    pf::RunLoop::current()->removeObserver(waiter.get(), pf::kRunLoopDefaultMode);
    waiter->invalidate();
}

// A test of screens: the UI framework headless in a temporary box root at 1280 x 720 (or the
// size useSize() picks before the first use of ui()), with every string lookup answering its key
// and the interface sounds in place. When the test fails, the last frame (PNG) and the screen's
// dump are written to test-artifacts/<suite>.<test>.{png,txt} in the working folder, and their
// paths are printed with the failure.
class UIHarnessTest : public testing::Test {
protected:
    UIHarness& ui() {
        if (!_harness) {
            UIHarness::Options options;
            options.width = _width;
            options.height = _height;
            options.bundlePath = _root.path() + "/Applications/Vimmera.app";
            options.soundsFolder = VIMMERA_HARNESS_SOUNDS_DIR;
            options.clockStart = _clockStart;
            _harness = std::make_unique<UIHarness>(options);
        }
        return *_harness;
    }
    void useSize(int width, int height) {
        _width = width;
        _height = height;
    }
    // Before the first use of ui(): the date the harness's clock starts at.
    void useClockStart(double secondsSinceReferenceDate) { _clockStart = secondsSinceReferenceDate; }
    const TestRoot& root() const { return _root; }
    // Runs the steps once a modal dialog's loop has started (call it before the call that posts
    // the dialog); a dialog still up afterwards fails the test.
    void whileModal(std::function<void()> steps) {
        pf::RunLoop::current()->perform([this, steps = std::move(steps)] { runModalSteps(steps); });
    }
    // As whileModal, for a dialog that an event still to be handled posts: the steps wait for its loop.
    void onceModal(std::function<void()> steps) {
        pf::RunLoop::current()->perform([this, steps = std::move(steps)]() mutable {
            if (!GXDialog::isInModalLoop()) return onceModal(std::move(steps));
            runModalSteps(steps);
        });
    }
    // As onceModal, for the one of several dialogs in a row that `ready` picks: the steps run once a
    // modal loop is about to wait with `ready` true. Watched from the loop itself, not as a queued
    // block, which could sit behind the block that opened the dialog and never run while it is up.
    void onceModalWhen(std::function<bool()> ready, std::function<void()> steps) {
        _modalWaiters.push_back(
            whenModalWaits(std::move(ready), [this, steps = std::move(steps)] { runModalSteps(steps); }));
    }

    void TearDown() override {
        for (const auto& waiter : _modalWaiters) stopWatchingModal(waiter);
        _modalWaiters.clear();
        if (_harness && HasFailure()) writeArtifacts();
        // Layers of this test's screens may outlive it (a screen or cursor something still
        // holds); their animations would keep every later harness drawing frames, and stepping
        // its clock by frames, as if its own screen were moving.
        // Taking the screens down may still start animations (a screen leaving, the cursor going)
        // on layers no longer in the tree afterwards: the layers are gathered first.
        std::vector<pf::Ref<PFLayer>> layers;
        if (_harness) gatherLayers(GXWindow::rootLayer(), layers);
        _harness.reset();
        gatherLayers(GXWindow::rootLayer(), layers);
        // A layer already out of the tree but still held (a screen a shared object keeps) may
        // animate too, and its animation, timed on this test's clock, would run on in the next.
        for (auto& layer : pf::AnimationScheduler::shared().animatingLayers()) layers.push_back(layer);
        for (auto& layer : layers) layer->removeAllAnimations();
        // With nothing animating, a tick lets the scheduler drop the ticks it had set for those
        // animations: dated on this test's clock, they would fire in the next test and split
        // its clock steps.
        pf::AnimationScheduler::shared().tick();
        // The shared theme and fonts follow the window's bounds only when they change, and other
        // fixtures set the screen's drawing bounds without them: the next harness at the usual
        // size would find metrics of this test's size.
        if (_width != 1280 || _height != 720) GXWindow::setMaxBounds({0, 0, 1280, 720});
        // The rows lists remember for the life of the process, by their identifiers: a later
        // test's screen of the same identifier would open on this test's row.
        if (auto* saved = GXMenuSavedState::existingInstance()) saved->purge();
    }

private:
    // The steps with the dialog up; a dialog still up afterwards fails the test. Ends the loop.
    void runModalSteps(const std::function<void()>& steps) {
        ui().settle();
        steps();
        ui().settle();
        if (GXDialog::isInModalLoop()) {
            ADD_FAILURE() << "the dialog is still up";
            GXDialog::setIsInModalLoop(false);
        }
        pf::RunLoop::current()->stop();
    }
    static void gatherLayers(PFLayer* layer, std::vector<pf::Ref<PFLayer>>& layers) {
        if (!layer) return;
        layers.emplace_back(layer);
        gatherLayers(layer->mask(), layers);
        for (const auto& sublayer : layer->sublayers()) gatherLayers(sublayer.get(), layers);
    }

    void writeArtifacts() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string base = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : base)
            if (c == '/') c = '_';
        std::error_code error;
        std::filesystem::create_directories("test-artifacts", error);
        auto folder = std::filesystem::absolute("test-artifacts", error);
        std::string png = (folder / (base + ".png")).string();
        std::string txt = (folder / (base + ".txt")).string();
        std::string message;
        if (!_harness->writeScreenshot(png, &message)) png = message;
        if (!_harness->writeDump(txt, &message)) txt = message;
        std::cerr << "Screen at the failure: " << png << "\n" << "Dump: " << txt << "\n"
                  << _harness->dump();
    }

    TestRoot _root;
    int _width = 1280;
    int _height = 720;
    double _clockStart = 0;
    std::vector<pf::Ref<pf::RunLoopObserver>> _modalWaiters;
    std::unique_ptr<UIHarness> _harness;
};

}  // namespace vtest
