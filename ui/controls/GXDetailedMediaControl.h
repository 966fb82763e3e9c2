#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>
#include <vector>

class GXActionShelfControl;
class GXCoverArtPreviewControl;
class GXImageProxy;
class GXMediaType;
class GXProvider;
class GXTextControl;
namespace pf {
class AttributedString;
class Notification;
}

// The content of an item detail screen: cover art on the left, the item's metadata beside it, a
// row of action buttons, an optional line of small print and an optional expiry text under the
// cover art, at fixed places of the design space in one of two styles. When allowed, Up cycles
// the metadata views.
class GXDetailedMediaControl : public GXControl {
public:
    GXDetailedMediaControl();

    void setMediaType(pf::Ref<GXMediaType> type);
    void setImageProxy(pf::IRef<GXImageProxy> proxy);
    // Empty removes the line.
    void setTextLine(const std::string* text);
    GXTextControl* textLineControl() const { return _textLine.get(); }
    void setMetadataProvider(pf::IRef<GXProvider> provider);
    GXControl* detailedMetadataControl() const { return _metadata.get(); }
    void setDetailedMetadataControl(pf::Ref<GXControl> control);
    void setPreviewBrowserProvider(pf::IRef<GXProvider> provider);
    GXControl* previewBrowser() const { return _previewBrowser.get(); }
    void setExpiryText(pf::Ref<pf::AttributedString> text);
    GXTextControl* expiryTextControl() const { return _expiryText.get(); }
    void setAutoRefreshMetadata(bool refresh) { _autoRefreshMetadata = refresh; }
    void enableDetailsToggling() { _detailsTogglingEnabled = true; }
    void setActionProviders(std::vector<pf::IRef<GXProvider>> providers);
    std::vector<pf::IRef<GXProvider>> actionProviders() const;
    GXActionShelfControl* actionShelf() const { return _actionShelf.get(); }
    GXCoverArtPreviewControl* coverArtPreviewControl() const { return _coverArtPreviewControl.get(); }
    void setActionSelectionHandler(pf::IRef<GXSelectionHandler> handler);
    void invokeActionSelectionHandler();
    void setActionStyle(int32_t style);
    void setActionFocusedIndex(int32_t index);
    int64_t detailControlStyle() const { return _style; }
    void setDetailControlStyle(int64_t style);

    bool gxEventAction(GXEvent& event) override;
    pf::Rect focusCursorFrame() const override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityScreenContent() const override;

    // Whether the control shows cover art; subclasses without it answer false.
    virtual bool _wantsCoverArt() const { return true; }

protected:
    ~GXDetailedMediaControl() override;
    void _focusedActionChanged(pf::Notification* notification);

private:
    pf::Ref<GXControl> controlFromProvider(const pf::IRef<GXProvider>& provider,
                                           const pf::Value& datum);

    pf::Ref<GXControl> _metadata;
    pf::Ref<GXCoverArtPreviewControl> _coverArtPreviewControl;
    pf::Ref<GXTextControl> _textLine;
    pf::Ref<GXControl> _previewBrowser;
    pf::Ref<GXActionShelfControl> _actionShelf;
    pf::Ref<GXTextControl> _expiryText;
    pf::IRef<GXProvider> _metadataProvider;
    pf::IRef<GXProvider> _previewBrowserProvider;
    int64_t _style = 0;
    bool _detailsTogglingEnabled = false;
    bool _autoRefreshMetadata = false;
};
