#pragma once

#include "channels/screens/KRXFeedMoreInfoScreenInterface.h"
#include "channels/screens/KRXListPreviewController.h"

// A list at the left beside a wide preview pane; the rows but the selected one dim while the
// list has not the focus. Opened as an item-detail page's "more info" screen, it comes in with
// the push transition and Up on its first row takes the user back. Main thread.
class KRXFeedListScrollerSplitViewController final : public KRXListPreviewController,
                                                     public KRXFeedMoreInfoScreenInterface {
public:
    static pf::Ref<KRXFeedListScrollerSplitViewController> initWithFeedElement(const pf::Ref<KRXFeedRootElement>& element);
    static pf::Ref<KRXFeedListScrollerSplitViewController> initWithDictionary(const pf::Value& dictionary);

    using KRXListPreviewController::KRXListPreviewController;

    bool moreInfo() const { return _moreInfo; }
    void setMoreInfo(bool moreInfo) override { _moreInfo = moreInfo; }

    std::string transitionType() const override;
    bool gxEventAction(GXEvent& event) override;
    bool _topOfListIsFocused() const;

    // Normalised widths of the list column and the preview.
    static constexpr float kListLeadingGap = 35;
    static constexpr float kListWidth = 386;
    static constexpr float kHeaderMaxWidth = 1152;
    static constexpr float kPreviewTrailingGap = 39;

protected:
    ~KRXFeedListScrollerSplitViewController() override = default;
    pf::Ref<GXMediaMenuView> _createMediaMenuView() override;
    pf::Ref<GXControl> _createView() override;

private:
    bool _moreInfo = false;
};

// A list screen whose list view carries the page's image header across its top. Main thread.
class KRXFeedItemCollectionWithImageHeaderController final : public KRXListPreviewController {
public:
    static pf::Ref<KRXFeedItemCollectionWithImageHeaderController> initWithFeedElement(
        const pf::Ref<KRXFeedRootElement>& element);
    static pf::Ref<KRXFeedItemCollectionWithImageHeaderController> initWithDictionary(const pf::Value& dictionary);

    using KRXListPreviewController::KRXListPreviewController;

protected:
    ~KRXFeedItemCollectionWithImageHeaderController() override = default;
    pf::Ref<GXMediaMenuView> _createMediaMenuView() override;
    void _installListHeader(pf::Ref<GXControl> header) override;
};
