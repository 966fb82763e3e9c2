#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXControl;
class GXProvider;
class GXProviderGroup;

namespace pf {
class Notification;
}

// Posted with the mediator as object when its active flag, its control or its preview changes.
inline constexpr const char* GXMediatorActiveStateChanged = "GXMediatorActiveStateChanged";
inline constexpr const char* GXMediatorControlChanged = "GXMediatorControlChanged";
inline constexpr const char* GXMediatorPreviewControlChanged = "GXMediatorPreviewControlChanged";

// One ready-made row of a short menu: its control, the preview a menu with a preview pane shows
// beside it, the identifier that is its hash, and whether it is in the menu at all.
class GXControlMediator : public pf::Object {
public:
    GXControlMediator() = default;
    static pf::Ref<GXControlMediator> mediator();
    static pf::Ref<GXControlMediator> mediatorWithControlIdentifier(pf::Ref<GXControl> control,
                                                                    std::optional<std::string> identifier);

    const std::optional<std::string>& identifier() const { return _identifier; }
    void setIdentifier(std::optional<std::string> identifier) { _identifier = std::move(identifier); }
    bool active() const { return _active; }
    void setActive(bool active);
    GXControl* control() const { return _control.get(); }
    void setControl(pf::Ref<GXControl> control);
    GXControl* previewControl() const { return _preview.get(); }
    void setPreviewControl(pf::Ref<GXControl> preview);

protected:
    ~GXControlMediator() override;

private:
    std::optional<std::string> _identifier;
    pf::Ref<GXControl> _control;
    pf::Ref<GXControl> _preview;
    bool _active = true;
};

// A mediator that is active while a group of providers holds at least `activeThreshold` data.
class GXThresholdControlMediator final : public GXControlMediator {
public:
    GXThresholdControlMediator();
    // Does not refresh the active flag by itself; the providers' next notice does.
    void setDataProviders(std::vector<pf::IRef<GXProvider>> providers);
    void setDataProvider(pf::IRef<GXProvider> provider);
    int32_t activeThreshold() const { return _activeThreshold; }
    void setActiveThreshold(int32_t threshold);

private:
    ~GXThresholdControlMediator() override;
    void observeProviders(bool observe);
    void refreshActiveState();
    void _dataProviderChanged(pf::Notification*) { refreshActiveState(); }

    pf::Ref<GXProviderGroup> _dataProviderGroup;
    int32_t _activeThreshold = 0;
};
