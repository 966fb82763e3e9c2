/*
 * Makes the link for a single bundle and builds its view from the bundle's flow. The view is
 * created when linkView() first finds none; loadView() then gathers caption, title and icon and
 * passes the result to setLinkView(), which also installs it as the controller's view.
 */
#include "system/setup/ZQPrivacyLinkController_krx.h"

#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "system/setup/ZQBundle.h"
#include "system/setup/ZQPrivacyFlow.h"
#include "system/setup/ZQPrivacyLinkView.h"

pf::Ref<ZQPrivacyLinkController_krx> ZQPrivacyLinkController_krx::initWithPrivacyBundle(pf::Ref<ZQBundle> bundle) {
    // Checked before construction, because the constructor itself accepts any bundle and
    // loadView() would then have no flow to read.
    if (!bundle || !bundle->privacyFlow()) return nullptr;
    return pf::make<ZQPrivacyLinkController_krx>(std::move(bundle));
}

pf::Ref<ZQPrivacyLinkController_krx> ZQPrivacyLinkController_krx::initWithBundleIdentifiers(
    const std::vector<std::string>&) {
    _KRXLog(6, _ZQLoggingFacility(), "initWithBundleIdentifiers is not available on krx");
    return nullptr;
}

ZQPrivacyLinkController_krx::ZQPrivacyLinkController_krx(pf::Ref<ZQBundle> bundle)
    : ZQPrivacyLinkController(std::move(bundle)) {
    setDisplayLargeIcon(false);
    setDisplayCaptionText(true);
}

ZQPrivacyLinkController_krx::~ZQPrivacyLinkController_krx() = default;

ZQPrivacyLinkView* ZQPrivacyLinkController_krx::linkView() {
    // When there is no flow loadView() leaves the view unset, so the result can be null and the
    // next call tries again.
    if (!_linkView) loadView();
    return _linkView.get();
}

void ZQPrivacyLinkController_krx::setLinkView(pf::Ref<ZQPrivacyLinkView> view) {
    _linkView = std::move(view);
    // Both references must name the same view, so replace it through this method and not through
    // setView() alone.
    setView(_linkView);
}

void ZQPrivacyLinkController_krx::loadView() {
    pf::Ref<ZQPrivacyFlow> privacy = flow();
    if (!privacy) return;
    // Language and icon flag are read only here: setting them after the view is made does not
    // alter it.
    const std::string language = displayLanguage().value_or("");
    std::string caption = privacy->localizedButtonCaptionForLanguagePreferredDeviceType(language, 0).value_or("");
    std::string title = privacy->localizedButtonTitleForLanguagePreferredDeviceType(language, 0).value_or("");
    pf::Ref<KRXImage> icon(privacy->buttonIcon());
    // Without an icon the size is a default one, which the button ignores.
    const pf::Size iconSize = icon ? icon->pixelBounds().size : pf::Size();
    setLinkView(pf::make<ZQPrivacyLinkView>(std::move(caption), std::move(title), icon, iconSize, displayLargeIcon()));
}
