#pragma once

#include "ui/controls/GXHiddenSelectionMenuItem.h"

#include <vector>

inline constexpr const char* kGXStoreDemoAccessSequenceKey = "StoreDemoAccessSequence";

// A row that shoppers must not reach: while the box runs in store demo mode a plain Select only
// plays the limit sound, and its real handler runs after the access sequence (a setting of the
// shell's domain, Right Right Left Right unless an operator changed it) followed by Select.
// Outside store demo mode it is a plain menu row. The mode and the sequence are read once, when
// the row is made.
class GXRetailHiddenMenuItem : public GXHiddenSelectionMenuItem {
public:
    GXRetailHiddenMenuItem();

    bool isRetailModeOn() const { return _isRetailModeOn; }
    void setSelectionHandler(pf::IRef<GXSelectionHandler> handler) override;
    // The sequence the setting holds, or the default when it is unset or malformed.
    static std::vector<int32_t> storeDemoAccessSequence();

protected:
    ~GXRetailHiddenMenuItem() override = default;
    bool _bonk(GXControl& control);

private:
    bool _isRetailModeOn = false;
};
