#pragma once

#include "ui/controls/GXHiddenSelectionMenuItem.h"

#include <vector>

// A row that shoppers must not reach: while the box runs in store demo mode a plain Select only
// plays the limit sound, and its real handler runs after the box's store demo access sequence
// followed by Select. The sequence is provisioned with the box (its device file), never built in:
// a box without one, or with a malformed one, keeps these rows locked. Outside store demo mode it
// is a plain menu row. The mode and the sequence are read once, when the row is made.
class GXRetailHiddenMenuItem : public GXHiddenSelectionMenuItem {
public:
    GXRetailHiddenMenuItem();

    bool isRetailModeOn() const { return _isRetailModeOn; }
    void setSelectionHandler(pf::IRef<GXSelectionHandler> handler) override;
    // The box's store demo access sequence: at least four directional presses. Empty when the box
    // holds none or a malformed one: then nothing opens with a sequence. The Settings rows that
    // switch the demo modes open with the same one.
    static std::vector<int32_t> storeDemoAccessSequence();

protected:
    ~GXRetailHiddenMenuItem() override = default;
    bool _bonk(GXControl& control);

private:
    bool _isRetailModeOn = false;
};
