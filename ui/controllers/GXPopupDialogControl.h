#pragma once

#include "ui/controllers/KRXAutoDismissable.h"
#include "ui/core/controls/GXControl.h"

#include <functional>
#include <string>

class GXBackdropGradientControl;

namespace pf {
class Notification;
}

// The frame of a pop-up dialog: its content over a gradient backdrop, with fixed insets (the
// backdrop's too are normalised). When
// dialogs are closed automatically it closes its own dialog unless its handler says otherwise.
class GXPopupDialogControl final : public GXControl, public KRXAutoDismissable {
public:
    using AutoDismissHandler = std::function<bool()>;

    explicit GXPopupDialogControl(std::string identifier);

    GXControl* contentView() const { return _contentView.get(); }
    void setContentView(pf::Ref<GXControl> content);
    // The extra inset between backdrop and content, normalised (see ResolutionNormalization).
    pf::Size extraInsetSize() const { return _extraInsetSize; }
    void setExtraInsetSize(pf::Size size);
    const AutoDismissHandler& autoDismissHandler() const { return _autoDismissHandler; }
    void setAutoDismissHandler(AutoDismissHandler handler) { _autoDismissHandler = std::move(handler); }
    const std::string& identifier() const { return _identifier; }

    void setAllowAutoDismissWithResult(bool allow, int64_t result) override;
    bool autoDismiss() override;

    pf::Size sizeThatFits(pf::Size size) const override;
    void layoutSubcontrols() override;
    // Two entries ("frame", "view"): the content's, then the backdrop's.
    pf::Value _computeFramesForSize(pf::Size size) const;

private:
    ~GXPopupDialogControl() override;
    void windowBoundsChanged(pf::Notification* notification);

    pf::Ref<GXControl> _contentView;
    std::string _identifier;
    pf::Ref<GXBackdropGradientControl> _backdropControl;
    AutoDismissHandler _autoDismissHandler;
    pf::Size _extraInsetSize;
};
