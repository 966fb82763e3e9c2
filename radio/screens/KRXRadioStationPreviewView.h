#pragma once

#include "platform/base/Geometry.h"
#include "ui/core/controls/GXControl.h"

class GXImageProxy;
class GXPosterControl;
class GXTextControl;
class GXHorizontalDividerControl;

// The artwork pane of a radio list screen: a large poster with its reflection, cross-fading when
// its image changes after the first, and an optional metadata control centred above it. The
// image proxies go to the posters; the pane keeps none of its own. Main thread.
class KRXRadioStationPreviewView final : public GXControl {
public:
    KRXRadioStationPreviewView();

    pf::Size posterSize() const { return _posterSize; }
    float posterReflectionHeight() const { return _posterReflectionHeight; }
    const pf::Ref<GXPosterControl>& poster() const { return _poster; }
    const pf::Ref<GXPosterControl>& loadingPoster() const { return _loadingPoster; }
    const pf::Ref<GXControl>& metadataControl() const { return _metadataControl; }

    void setImageProxy(pf::IRef<GXImageProxy> proxy);
    // Loads an image ahead of use, so it is in the image cache when it is shown.
    void loadPosterWithImageProxy(pf::IRef<GXImageProxy> proxy);
    void setMetadataControl(pf::Ref<GXControl> control);
    void metadataUpdated() { setNeedsLayout(); }
    void layoutSubcontrols() override;

private:
    ~KRXRadioStationPreviewView() override = default;
    static pf::Ref<GXPosterControl> _previewPoster();

    pf::Size _posterSize;
    float _posterReflectionHeight = 0;
    pf::Ref<GXPosterControl> _poster;
    pf::Ref<GXPosterControl> _loadingPoster;
    pf::Ref<GXControl> _metadataControl;
};

// A title and a description between two dividers, stacked down from the top of its bounds.
class KRXRadioStationPreviewMetadataView final : public GXControl {
public:
    KRXRadioStationPreviewMetadataView();

    const pf::Ref<GXTextControl>& titleControl() const { return _titleControl; }
    const pf::Ref<GXTextControl>& descriptionControl() const { return _descriptionControl; }
    const pf::Ref<GXHorizontalDividerControl>& topDivider() const { return _topDivider; }
    const pf::Ref<GXHorizontalDividerControl>& bottomDivider() const { return _bottomDivider; }

    // An empty string clears the text.
    void setTitle(const std::string& title);
    void setDescription(const std::string& description);
    void layoutSubcontrols() override;

private:
    ~KRXRadioStationPreviewMetadataView() override = default;
    const pf::Value& _descriptionAttributes();

    pf::Ref<GXTextControl> _titleControl;
    pf::Ref<GXTextControl> _descriptionControl;
    pf::Ref<GXHorizontalDividerControl> _topDivider;
    pf::Ref<GXHorizontalDividerControl> _bottomDivider;
    pf::Value _descriptionAttributesValue;
};
