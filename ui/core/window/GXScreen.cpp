/*
 * Keeps one mutex-guarded record of the main screen, so bounds can be read and written from
 * different threads. While the screen is detached the getters answer zero, but the stored
 * rectangles survive and return on reattachment.
 */
#include "ui/core/window/GXScreen.h"

#include "platform/services/ResolutionNormalization.h"

#include <mutex>
#include <optional>

namespace {

struct ScreenState {
    std::mutex mutex;
    bool attached = true;
    pf::Rect drawingBounds{0, 0, 1280, 720};
    std::optional<pf::Rect> visibleBounds;
};

// Never deleted, so a thread still running at process exit can take the mutex.
ScreenState& state() {
    static ScreenState* screen = new ScreenState;
    return *screen;
}

}  // namespace

namespace GXScreen {

bool hasMainScreen() {
    std::lock_guard lock(state().mutex);
    return state().attached;
}

void setHasMainScreen(bool attached) {
    std::lock_guard lock(state().mutex);
    state().attached = attached;
}

pf::Rect drawingBounds() {
    std::lock_guard lock(state().mutex);
    return state().attached ? state().drawingBounds : pf::Rect::zero;
}

void setDrawingBounds(const pf::Rect& bounds) {
    {
        // The lock ends with this block, because std::mutex is not recursive and the call below
        // leaves this module.
        std::lock_guard lock(state().mutex);
        state().drawingBounds = bounds;
    }
    // Normalised lengths follow the screen.
    pf::ResolutionNormalization::setScreenSize(bounds.width(), bounds.height());
}

pf::Rect visibleBounds() {
    std::lock_guard lock(state().mutex);
    if (!state().attached) return pf::Rect::zero;
    return state().visibleBounds.value_or(state().drawingBounds);
}

void setVisibleBounds(const pf::Rect& bounds) {
    std::lock_guard lock(state().mutex);
    state().visibleBounds = bounds;
}

}  // namespace GXScreen
