#pragma once

#include "music/MusicCloudAdView.h"

class GXProgressBarWidget;
class GXWaitSpinnerControl;
class KRXBindingAdaptor;

// The cloud library's panel while the library loads on the box: a spinner until the first
// progress comes, then a bar that follows the load and never goes back.
class MusicCloudProgressView final : public MusicCloudAdView {
public:
    MusicCloudProgressView();

    GXProgressBarWidget* progressBar() const { return _progressBar.get(); }
    GXWaitSpinnerControl* loadingSpinner() const { return _loadingSpinner.get(); }

    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

private:
    ~MusicCloudProgressView() override;
    void _updateBoundProgress();

    pf::Ref<GXProgressBarWidget> _progressBar;
    pf::Ref<GXWaitSpinnerControl> _loadingSpinner;
    pf::Ref<KRXBindingAdaptor> _bindings;
};
