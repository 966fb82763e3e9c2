#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopObserver.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXDialog.h"

#include <functional>
#include <memory>
#include <utility>

namespace vtest {

// A screen test (over any harness fixture) whose dialogs are posted from queued blocks, a turn
// after what asked for them: `steps` run once such a dialog's own loop has started.
template <typename Base>
class SWUModalAnswering : public Base {
protected:
    // Runs `cause`, then settles (or runs `wait`, for a dialog that work on other threads brings),
    // answering the dialog it brings with `steps`.
    void answering(const std::function<void()>& cause, std::function<void()> steps,
                   const std::function<void()>& wait = nullptr) {
        auto pending = std::make_shared<std::function<void()>>(std::move(steps));
        auto answered = std::make_shared<bool>(false);
        auto loop = pf::RunLoop::current();
        auto observer = pf::make<pf::RunLoopObserver>(pf::RunLoopObserver::Entry, true, [this, pending, answered](uint32_t) {
            if (!GXDialog::isInModalLoop() || !*pending) return;
            this->whileModal([answered, steps = std::exchange(*pending, nullptr)] {
                steps();
                *answered = true;
            });
        });
        // A dialog's loop about to sleep once the steps are done waits for an answer nothing will
        // give (this thread is inside it): it fails here rather than stalling the program.
        auto unanswered = pf::make<pf::RunLoopObserver>(pf::RunLoopObserver::BeforeWaiting, true, [answered](uint32_t) {
            if (!GXDialog::isInModalLoop() || !*answered) return;
            ADD_FAILURE() << "a dialog came that no steps answer";
            GXDialog::setIsInModalLoop(false);
            pf::RunLoop::current()->stop();
        });
        loop->addObserver(observer.get(), pf::kRunLoopDefaultMode);
        loop->addObserver(unanswered.get(), pf::kRunLoopDefaultMode);
        cause();
        if (wait) wait();
        else this->ui().settle();
        for (const auto& watcher : {observer, unanswered}) {
            loop->removeObserver(watcher.get(), pf::kRunLoopDefaultMode);
            watcher->invalidate();
        }
        EXPECT_FALSE(*pending) << "no dialog came";
        EXPECT_FALSE(GXDialog::isInModalLoop());
    }
};

using SWUModalTest = SWUModalAnswering<UIHarnessTest>;

}  // namespace vtest
