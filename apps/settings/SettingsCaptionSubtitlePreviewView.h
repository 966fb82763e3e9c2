#pragma once

#include "apps/settings/SettingsPreviewView.h"

#include <string>

class KRXCaptionRenderer;

// The preview pane of the caption-style screens: a sample subtitle drawn with the active caption
// style over a sample picture. With the large preview image the picture takes most of the pane.
// Main thread.
class SettingsCaptionSubtitlePreviewView : public SettingsPreviewView {
public:
    // The image is drawn at this design size (scaled to the screen).
    static constexpr double kImageWidth = 900;
    static constexpr double kImageHeight = 600;

    SettingsCaptionSubtitlePreviewView();

    // Draws the sample subtitle anew and shows it.
    void updateCaptionPreview();

    const std::string& text() const { return _text; }
    void setText(const std::string& text) { _text = text; }
    bool usesLargePreviewImage() const { return _usesLargePreviewImage; }
    void setUsesLargePreviewImage(bool uses);
    KRXCaptionRenderer* subtitleRenderer() const { return _subtitleRenderer.get(); }

protected:
    ~SettingsCaptionSubtitlePreviewView() override;

private:
    pf::Ref<KRXCaptionRenderer> _subtitleRenderer;
    bool _usesLargePreviewImage = false;
    // The pane's own geometry, for when the large image is switched off again.
    double _ownOriginX = 0;
    double _ownWidth = 0;
    std::string _text;
};
