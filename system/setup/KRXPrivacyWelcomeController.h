#pragma once

#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <functional>
#include <string>

class GXApplianceInfo;
class GXControl;
class GXImageControl;
class GXMediaMenuView;
class ZQPrivacyFlow;
class ZQPrivacyLinkController;
class ZQPrivacyLinkView;

// The privacy acknowledgement in front of a channel that declares a privacy bundle: its own title,
// message and icon, a link to the bundle's full text and Continue. Whoever pushes it opens the
// channel from the dismissal handler, which hears whether the user continued; leaving any other
// way (Menu) is no acknowledgement. Main thread.
class KRXPrivacyWelcomeController final : public GXViewController,
                                          public GXListViewDataSource,
                                          public GXListViewDelegate {
public:
    using DismissalHandler = std::function<void(bool acknowledged)>;
    // Records an acknowledgement for the appliance (with the store account and on the box); set by
    // the maker, which knows where acknowledgements are kept.
    using AcknowledgementRecorder = std::function<void(bool acknowledged, const pf::Ref<GXApplianceInfo>& appliance)>;

    // Null when the appliance's privacy dictionary names no bundle.
    static pf::Ref<KRXPrivacyWelcomeController> initWithApplicance(pf::Ref<GXApplianceInfo> appliance);
    KRXPrivacyWelcomeController(pf::Ref<GXApplianceInfo> appliance, pf::Value privacyDictionary,
                                std::string bundleIdentifier);

    bool didAcknowledge() const { return _didAcknowledge; }
    void setDidAcknowledge(bool acknowledged);
    const DismissalHandler& dismissalHander() const { return _dismissalHander; }
    void setDismissalHander(DismissalHandler handler) { _dismissalHander = std::move(handler); }
    void setAcknowledgementRecorder(AcknowledgementRecorder recorder) { _recorder = std::move(recorder); }
    GXApplianceInfo* appliance() const { return _appliance.get(); }
    const std::string& bundleIdentifier() const { return _bundleIdentifier; }
    const pf::Value& privacyDictionary() const { return _privacyDictionary; }
    GXControl* header() const { return _header.get(); }
    GXImageControl* preview() const { return _preview.get(); }
    GXMediaMenuView* mediaMenu() const { return _mediaMenu.get(); }
    // The bundle's privacy link; null when the bundle is missing or has no flow.
    ZQPrivacyLinkController* linkController() const { return _linkController.get(); }
    // The link controller's view, under the header's texts.
    ZQPrivacyLinkView* linkView() const { return _linkView.get(); }
    // The flow the link opens; null when the bundle is missing or has none.
    ZQPrivacyFlow* linkFlow() const { return _linkFlow.get(); }
    std::string applianceIdentifier() const;

    void wasPushed() override;
    void wasPopped() override;

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    void _setupViews();

private:
    ~KRXPrivacyWelcomeController() override;

    bool _didAcknowledge = false;
    DismissalHandler _dismissalHander;
    pf::Ref<GXApplianceInfo> _appliance;
    std::string _bundleIdentifier;
    pf::Value _privacyDictionary;
    pf::Ref<GXControl> _header;
    pf::Ref<GXImageControl> _preview;
    pf::Ref<GXMediaMenuView> _mediaMenu;
    pf::Ref<ZQPrivacyLinkController> _linkController;
    pf::Ref<ZQPrivacyLinkView> _linkView;
    pf::Ref<ZQPrivacyFlow> _linkFlow;
    AcknowledgementRecorder _recorder;
};
