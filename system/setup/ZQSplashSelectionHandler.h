#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

class ZQPrivacySplashController;

// The splash's OK: takes the splash off its stack.
class ZQSplashSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    explicit ZQSplashSelectionHandler(ZQPrivacySplashController* splashController);

    ZQPrivacySplashController* splashController() const;
    bool handleSelectionForControl(GXControl& control) override;

private:
    ~ZQSplashSelectionHandler() override;

    pf::Weak<ZQPrivacySplashController> _splashController;
};
