// The makers of families not written yet, none of them a screen. Each answers as a maker that
// makes nothing, with a line of its own so that a page that needs one is told apart from a page
// with an unknown type; each family moves its makers out of here when it is written.

#include "channels/pages/KRXFeedElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "platform/services/KRXLog.h"
#include "ui/core/controls/GXControl.h"

namespace {

using F = KRXFeedControlFactory;

pf::Ref<GXControl> noMakerYet(const std::string& type) {
    _KRXLog(4, kKRXFeedParserLog, "No maker yet for type key '%@'", type);
    return nullptr;
}
pf::Ref<GXControl> noMakerYet(KRXFeedElement& element) { return noMakerYet(element.type()); }
pf::Ref<GXControl> noMakerYet(const pf::Value& dictionary) { return noMakerYet(dictionary["type"].stringValue()); }

// The control stays as it is: nothing the page showed is lost.
pf::Ref<GXControl> noUpdaterYet(GXControl& control, KRXFeedElement& element) {
    noMakerYet(element);
    return pf::Ref<GXControl>(&control);
}
pf::Ref<GXControl> noUpdaterYet(GXControl& control, const pf::Value& dictionary) {
    noMakerYet(dictionary);
    return pf::Ref<GXControl>(&control);
}


}  // namespace


pf::Ref<GXControl> F::_headToHeadBanner(KRXFeedElement& element) { return noMakerYet(element); }
pf::Ref<GXControl> F::_headToHeadBanner(const pf::Value& dictionary) { return noMakerYet(dictionary); }
pf::Ref<GXControl> F::_imageWithLabels(KRXFeedElement& element) { return noMakerYet(element); }
pf::Ref<GXControl> F::_imageWithLabels(const pf::Value& dictionary) { return noMakerYet(dictionary); }
pf::Ref<GXControl> F::_baseballLineScoreWithBanners(KRXFeedElement& element) { return noMakerYet(element); }
pf::Ref<GXControl> F::_baseballLineScoreWithBanners(const pf::Value& dictionary) { return noMakerYet(dictionary); }
pf::Ref<GXControl> F::_hockeyLineScoreWithBanners(KRXFeedElement& element) { return noMakerYet(element); }
pf::Ref<GXControl> F::_hockeyLineScoreWithBanners(const pf::Value& dictionary) { return noMakerYet(dictionary); }
pf::Ref<GXControl> F::_baseballLineScoreWithBannersUpdate(GXControl& control, KRXFeedElement& element) { return noUpdaterYet(control, element); }
pf::Ref<GXControl> F::_baseballLineScoreWithBannersUpdate(GXControl& control, const pf::Value& dictionary) { return noUpdaterYet(control, dictionary); }
pf::Ref<GXControl> F::_hockeyLineScoreWithBannersUpdate(GXControl& control, KRXFeedElement& element) { return noUpdaterYet(control, element); }
pf::Ref<GXControl> F::_hockeyLineScoreWithBannersUpdate(GXControl& control, const pf::Value& dictionary) { return noUpdaterYet(control, dictionary); }
