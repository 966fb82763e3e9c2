#pragma once

#include "ui/controllers/GXController.h"

#include <string>

class GXHeaderControl;
class GXTextControl;
class GXWaitSpinnerControl;

// The wait while the box asks for one named (hidden) network; whoever pushed it takes it off.
class KRXHXDirectedScanController final : public GXController {
public:
    explicit KRXHXDirectedScanController(std::string networkName);
    static pf::Ref<KRXHXDirectedScanController> initWithNetworkName(std::string networkName);

    const std::string& networkName() const { return _networkName; }
    GXHeaderControl* headerControl() const { return _header.get(); }
    GXTextControl* promptControl() const { return _prompt.get(); }
    GXWaitSpinnerControl* spinnerControl() const { return _spinner.get(); }

    void layoutSubcontrols() override;

private:
    ~KRXHXDirectedScanController() override;

    std::string _networkName;
    pf::Ref<GXHeaderControl> _header;
    pf::Ref<GXTextControl> _prompt;
    pf::Ref<GXWaitSpinnerControl> _spinner;
};
