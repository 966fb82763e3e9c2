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
        auto loop = pf::RunLoop::current();
        auto observer = pf::make<pf::RunLoopObserver>(pf::RunLoopObserver::Entry, true, [this, pending](uint32_t) {
            if (!GXDialog::isInModalLoop() || !*pending) return;
            this->whileModal(std::exchange(*pending, nullptr));
        });
        loop->addObserver(observer.get(), pf::kRunLoopDefaultMode);
        cause();
        if (wait) wait();
        else this->ui().settle();
        loop->removeObserver(observer.get(), pf::kRunLoopDefaultMode);
        observer->invalidate();
        EXPECT_FALSE(*pending) << "no dialog came";
        EXPECT_FALSE(GXDialog::isInModalLoop());
    }
};

using SWUModalTest = SWUModalAnswering<UIHarnessTest>;

}  // namespace vtest
