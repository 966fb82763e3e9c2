#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopObserver.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/controllers/GXDialog.h"

#include <functional>
#include <memory>
#include <utility>

namespace vtest {

// A screen test whose dialogs are posted from queued blocks, a turn after what asked for them:
// `then` runs `steps` once such a dialog's own loop has started.
class SWUModalTest : public UIHarnessTest {
protected:
    // Runs `cause`, then settles, answering the dialog it brings with `steps`.
    void answering(const std::function<void()>& cause, std::function<void()> steps) {
        auto pending = std::make_shared<std::function<void()>>(std::move(steps));
        auto loop = pf::RunLoop::current();
        auto observer = pf::make<pf::RunLoopObserver>(pf::RunLoopObserver::Entry, true, [this, pending](uint32_t) {
            if (!GXDialog::isInModalLoop() || !*pending) return;
            whileModal(std::exchange(*pending, nullptr));
        });
        loop->addObserver(observer.get(), pf::kRunLoopDefaultMode);
        cause();
        ui().settle();
        loop->removeObserver(observer.get(), pf::kRunLoopDefaultMode);
        observer->invalidate();
        EXPECT_FALSE(*pending) << "no dialog came";
        EXPECT_FALSE(GXDialog::isInModalLoop());
    }
};

}  // namespace vtest
