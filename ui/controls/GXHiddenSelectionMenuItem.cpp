/*
 * Watches the presses that reach a menu row and counts how many match a stored sequence in order.
 * Once the count reaches the sequence's length, the next press is the deciding one: a select
 * button runs the hidden handler, and any press starts the count again. Presses the hidden handler
 * does not consume go on to GXMenuItem.
 */
#include "ui/controls/GXHiddenSelectionMenuItem.h"

#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

void GXHiddenSelectionMenuItem::setEvents(std::vector<int32_t> events) {
    _events = std::move(events);
    _eventsSet = true;
    _eventCount = 0;
}

pf::IRef<GXSelectionHandler> GXHiddenSelectionMenuItem::hiddenSelectionHandler() const {
    pf::Value value = valueForKey(kGXHiddenSelectionHandlerKey);
    pf::Ref<pf::Object> object = value.objectValue();
    auto* handler = dynamic_cast<GXSelectionHandler*>(object.get());
    return handler ? pf::IRef<GXSelectionHandler>(object, handler) : nullptr;
}

void GXHiddenSelectionMenuItem::setHiddenSelectionHandler(pf::IRef<GXSelectionHandler> handler) {
    setValueForKey(handler ? pf::Value(handler.object()) : pf::Value(), kGXHiddenSelectionHandlerKey);
}

bool GXHiddenSelectionMenuItem::gxEventAction(GXEvent& event) {
    if (!_eventsSet || event.value() != 1) return GXMenuItem::gxEventAction(event);
    const int32_t action = event.remoteAction();
    if (size_t(_eventCount) < _events.size()) {
        // A wrong press drops the count to 0 and is not tried as a new first press: for A, B the
        // presses A, A, B leave it at 0.
        _eventCount = action == _events[size_t(_eventCount)] ? _eventCount + 1 : 0;
        return GXMenuItem::gxEventAction(event);
    }
    _eventCount = 0;
    if (action == kGXRemotePlayPauseSelectButton || action == kGXRemoteSelectButton) {
        // Keeps the row alive if the handler releases it, as the base call below still needs it.
        pf::Ref<GXHiddenSelectionMenuItem> protectedThis(this);
        if (auto handler = hiddenSelectionHandler())
            if (handler->handleSelectionForControl(*this)) return true;
    }
    return GXMenuItem::gxEventAction(event);
}
