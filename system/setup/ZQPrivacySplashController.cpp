/*
 * Shows a flow's privacy text in a scrolling control with one OK button. The control is built when
 * the controller is pushed, from the flow's title, icon and content list, and the installed view
 * itself marks that this is done. Events pass the Menu refusal before the base class sees them.
 */
#include "system/setup/ZQPrivacySplashController.h"

#include "system/setup/ZQPrivacyFlow.h"
#include "system/setup/ZQPrivacyScreens.h"
#include "system/setup/ZQPrivacySplashText.h"
#include "system/setup/ZQSplashSelectionHandler.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXScrollingTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "platform/services/KRXImage.h"

namespace {

// Centred above the title.
constexpr int32_t kIconAboveTitle = 3;
constexpr float kIconEdgeSpace = 10;

}  // namespace

pf::Ref<ZQPrivacySplashController> ZQPrivacySplashController::initWithFlow(pf::Ref<ZQPrivacyFlow> flow) {
    if (!flow || !flow->platformSupported()) return nullptr;
    return pf::make<ZQPrivacySplashController>(std::move(flow));
}

ZQPrivacySplashController::ZQPrivacySplashController(pf::Ref<ZQPrivacyFlow> flow) : _flow(std::move(flow)) {}

ZQPrivacySplashController::~ZQPrivacySplashController() = default;

GXScrollingTextControl* ZQPrivacySplashController::textControl() const {
    // Null while no view is set, and also when the view is of another type.
    return dynamic_cast<GXScrollingTextControl*>(view());
}

void ZQPrivacySplashController::wasPushed() {
    // Comes before the base call, so the view is already in place when that runs.
    _initializeFromBundle();
    GXViewController::wasPushed();
}

void ZQPrivacySplashController::_initializeFromBundle() {
    // A second push keeps the control built by the first, with the texts read at that time.
    if (textControl() || !_flow) return;
    auto text = pf::make<GXScrollingTextControl>();
    text->addButtonWithTitleIsDefaultFocus(localizedStoreString("OK"), true);
    text->setTitle(_flow->localizedTitle().value_or(""));
    if (KRXImage* icon = _flow->buttonIcon())
        text->header()->setIconPositionEdgeSpace(pf::Ref<KRXImage>(icon), kIconAboveTitle, kIconEdgeSpace);
    text->setText(pf::make<ZQPrivacySplashText>(_flow->localizedContentList())->text());
    text->setSelectionHandler(pf::IRef<GXSelectionHandler>(pf::make<ZQSplashSelectionHandler>(this)));
    // Installed last, when title, text and selection handler are set; from here on textControl()
    // finds it and no rebuild happens.
    setView(text);
}

bool ZQPrivacySplashController::gxEventAction(GXEvent& event) {
    // The short circuit keeps Menu from the base class, so its own handling of that button never
    // runs here.
    return ZQPrivacyRefusesMenu(event) || GXViewController::gxEventAction(event);
}
