#pragma once

#include "platform/base/Object.h"
#include "platform/graphics/AttributedString.h"

#include <optional>
#include <string>

// What the playback screen shows before an item that carries an intro clip: the clip, the
// warning over it (and the line naming the viewer's account), a logo, how wide the text may run
// and how long it stays.
class KRXBumperConfig final : public pf::Object {
public:
    KRXBumperConfig() = default;

    const std::optional<std::string>& videoURL() const { return _videoURL; }
    void setVideoURL(std::optional<std::string> url) { _videoURL = std::move(url); }
    const pf::Ref<pf::AttributedString>& attributedWarningText() const { return _attributedWarningText; }
    void setAttributedWarningText(pf::Ref<pf::AttributedString> text) { _attributedWarningText = std::move(text); }
    const pf::Ref<pf::AttributedString>& attributedZeltoIDText() const { return _attributedZeltoIDText; }
    void setAttributedZeltoIDText(pf::Ref<pf::AttributedString> text) { _attributedZeltoIDText = std::move(text); }
    const pf::Ref<pf::Object>& logoImage() const { return _logoImage; }
    void setLogoImage(pf::Ref<pf::Object> image) { _logoImage = std::move(image); }
    float maxTextWidth() const { return _maxTextWidth; }
    void setMaxTextWidth(float width) { _maxTextWidth = width; }
    double textDwellTime() const { return _textDwellTime; }
    void setTextDwellTime(double seconds) { _textDwellTime = seconds; }

private:
    ~KRXBumperConfig() override = default;

    std::optional<std::string> _videoURL;
    pf::Ref<pf::AttributedString> _attributedWarningText;
    pf::Ref<pf::AttributedString> _attributedZeltoIDText;
    pf::Ref<pf::Object> _logoImage;
    float _maxTextWidth = 0;
    double _textDwellTime = 0;
};
