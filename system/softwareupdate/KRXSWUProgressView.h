#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXImageControl;
class GXProgressBarWidget;
class GXTextControl;

// The full-screen view while an update downloads and applies: the logo, a progress bar that never
// moves back, and the warning not to unplug the box. With the flag it also renders the second
// warning into "swuprogress.tga" in the cache folder on every layout, for the installer to show
// after the restart. Main thread only.
class KRXSWUProgressView final : public GXControl {
public:
    explicit KRXSWUProgressView(bool generateSecondaryProgressImage);

    void setText(const std::string& text);
    // A percentage from 0 to 100.
    void setPercentComplete(float percent);
    // Back to an empty bar, for a screen whose operation stopped (setPercentComplete never moves back).
    void resetPercentComplete();
    const std::string& secondaryProgressImagePath() const { return _secondaryProgressImagePath; }

    std::string accessibilityLabel() const override;
    void controlWasActivated() override;
    void layoutSubcontrols() override;

    GXImageControl* imageControl() const { return _image.get(); }
    GXProgressBarWidget* progressBar() const { return _progress.get(); }
    GXTextControl* textControl() const { return _text.get(); }

    static std::string secondaryProgressImageFilePath();

private:
    ~KRXSWUProgressView() override;
    void renderSecondaryProgressImage(double width, double y0, double gap);

    pf::Ref<GXImageControl> _image;
    pf::Ref<GXProgressBarWidget> _progress;
    pf::Ref<GXTextControl> _text;
    std::string _secondaryProgressImagePath;
    const bool _generateSecondaryProgressImage;
    float _lastProgressPercentage = 0;
    float _lastAXProgressPercentage = 0;
};
