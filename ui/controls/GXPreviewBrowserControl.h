#pragma once

#include "ui/controls/GXButtonControl.h"
#include "ui/core/controls/GXResponder.h"

inline constexpr const char* GXPreviewBrowserPreviousButtonSelected =
    "GXPreviewBrowserPreviousButtonSelected";
inline constexpr const char* GXPreviewBrowserNextButtonSelected =
    "GXPreviewBrowserNextButtonSelected";

// The "Browser" action button: Left and Right become notifications (with the button as object)
// for whoever pages through the previews; Select is swallowed.
class GXPreviewBrowserControl : public GXButtonControl {
public:
    GXPreviewBrowserControl() = default;
    static pf::Ref<GXPreviewBrowserControl> previewBrowser();

    bool gxEventAction(GXEvent& event) override;

protected:
    ~GXPreviewBrowserControl() override = default;
};

// Answers every selection as handled and does nothing with it.
class GXPreviewBrowserSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    bool handleSelectionForControl(GXControl& control) override {
        (void)control;
        return true;
    }

private:
    ~GXPreviewBrowserSelectionHandler() override = default;
};
