#pragma once

#include "ui/lists/GXMenuItem.h"

#include <vector>

inline constexpr const char* kGXHiddenSelectionHandlerKey = "GXHiddenSelectionHandlerKey";

// A menu row with a second selection handler that runs only after a sequence of presses has been
// entered on the focused row, followed by Select.
class GXHiddenSelectionMenuItem : public GXMenuItem {
public:
    GXHiddenSelectionMenuItem() = default;

    const std::vector<int32_t>& events() const { return _events; }
    // A set list, even an empty one, arms the hidden handler; matching starts over.
    void setEvents(std::vector<int32_t> events);
    pf::IRef<GXSelectionHandler> hiddenSelectionHandler() const;
    void setHiddenSelectionHandler(pf::IRef<GXSelectionHandler> handler);

    bool gxEventAction(GXEvent& event) override;

protected:
    ~GXHiddenSelectionMenuItem() override = default;

private:
    std::vector<int32_t> _events;
    bool _eventsSet = false;
    int32_t _eventCount = 0;
};
