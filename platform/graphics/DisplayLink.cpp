/*
 * Keeps a process-wide list of per-frame callbacks: creating a link adds it, fireAll stamps and
 * calls the running ones, and invalidated links leave the list at the end of that pass.
 */
#include "platform/graphics/DisplayLink.h"

#include <algorithm>
#include <vector>

namespace pf {

static std::vector<Ref<DisplayLink>>& links() {
    static std::vector<Ref<DisplayLink>>* all = new std::vector<Ref<DisplayLink>>;
    return *all;
}

Ref<DisplayLink> DisplayLink::displayLinkWithCallback(Callback callback) {
    auto link = make<DisplayLink>(std::move(callback));
    links().push_back(link);
    return link;
}

void DisplayLink::invalidate() {
    _callback = nullptr;
    // Erased from the list on the next fireAll, so invalidating from a callback is safe.
}

void DisplayLink::fireAll(double now, double frameDuration) {
    // Iterates over a copy, so a callback may create links without upsetting the loop; those first
    // fire in the next pass.
    std::vector<Ref<DisplayLink>> running = links();
    for (auto& link : running) {
        if (!link->_callback || link->_paused) continue;
        link->_timestamp = now;
        link->_duration = frameDuration;
        // This copy keeps the function alive while it runs, even if it invalidates its own link.
        Callback callback = link->_callback;
        callback(*link);
    }
    std::erase_if(links(), [](auto& link) { return !link->_callback; });
}

bool DisplayLink::anyRunning() {
    return std::any_of(links().begin(), links().end(), [](auto& l) { return l->_callback && !l->_paused; });
}

}  // namespace pf
