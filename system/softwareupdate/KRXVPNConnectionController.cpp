#include "system/softwareupdate/KRXVPNConnectionController.h"

#include "platform/base/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"
#include "system/softwareupdate/KRXVPNConnection.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/theme/GXThemeInfo.h"

pf::Ref<KRXVPNConnectionController> KRXVPNConnectionController::controlWithResultBlock(ResultBlock block) {
    return pf::make<KRXVPNConnectionController>(std::move(block));
}

KRXVPNConnectionController::KRXVPNConnectionController(ResultBlock block) : _resultBlock(std::move(block)) {
    _prompt = pf::make<GXTextControl>();
    _prompt->setTextWithAttributes("Connecting to VPN\u2026", GXThemeInfo::sharedTheme()->waitSpinnerPromptAttributes());
    addSubview(_prompt);
    _spinner = pf::make<GXWaitSpinnerControl>();
    _spinner->setSpins(true);
    addSubview(_spinner);
    GXAXPostFocusContextChange(_prompt.get());
}

KRXVPNConnectionController::~KRXVPNConnectionController() = default;

void KRXVPNConnectionController::wasPushed() {
    GXController::wasPushed();
    pf::Weak<KRXVPNConnectionController> weak(this);
    KRXVPNConnection::connectWithCompletion([weak](pf::Ref<pf::Error> error) {
        if (auto self = weak.strongRef()) self->connectionFinished(std::move(error));
    });
}

void KRXVPNConnectionController::connectionFinished(pf::Ref<pf::Error> error) {
    if (_abortedConnection) {
        _KRXLog(5, kKRXSystemLog, "VPN connection canceled by user.");
        return;
    }
    pf::Weak<KRXVPNConnectionController> weak(this);
    pf::RunLoop::main()->performAfterDelay(kResultDelay, [weak, error] {
        if (auto self = weak.strongRef()) self->resultDelayPassed(error);
    });
}

void KRXVPNConnectionController::resultDelayPassed(pf::Ref<pf::Error> error) {
    if (_abortedConnection) {
        _KRXLog(5, kKRXSystemLog, "VPN connection canceled by user after delay.");
        return;
    }
    pf::Ref<KRXVPNConnectionController> protectedThis(this);
    // Taken first: leaving the stack must not report the user's leaving as well.
    ResultBlock block = std::exchange(_resultBlock, nullptr);
    if (GXControllerStack* stack = this->stack()) stack->removeController(protectedThis);
    if (block) block(std::move(error));
}

void KRXVPNConnectionController::wasPopped() {
    GXController::wasPopped();
    _abortedConnection = true;
    if (ResultBlock block = std::exchange(_resultBlock, nullptr))
        block(pf::Error::errorWithDomainCodeUserInfo(KRXVPNErrorDomain, KRXVPNErrorSuperseded));
}

void KRXVPNConnectionController::layoutSubcontrols() {
    GXController::layoutSubcontrols();
    pf::Rect area = bounds();
    double width = area.size.width;
    double height = area.size.height;
    pf::Size text = _prompt->sizeThatFits({width * 0.9, height});
    _prompt->setFrame(pf::Rect{{(width - text.width) / 2, height * 0.515}, text});
    double side = GXThemeInfo::sharedTheme()->listIconHeight();
    _spinner->setFrame(pf::Rect{{(width - side) / 2, height * 0.515 * 0.75}, {side, side}});
}
