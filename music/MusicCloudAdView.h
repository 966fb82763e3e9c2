#pragma once

#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXAsyncImageControl;
class GXImageControl;
class GXTextControl;

// The cloud library's panel: the service's title, a description, the store's Lumora Match logo
// and, on panels that ask for a choice, an OK button. Laid out in the 1280 x 720 design space,
// scaled to the screen.
class MusicCloudAdView : public GXControl {
public:
    // The description and the OK button's text are keys of the Music appliance's strings; without
    // a prompt the button reads "MusicLumoraMatchOK".
    MusicCloudAdView(std::optional<std::string> descriptionKey, std::optional<std::string> promptKey);
    static pf::Ref<MusicCloudAdView> viewWithDescriptionPrompt(std::optional<std::string> descriptionKey,
                                                               std::optional<std::string> promptKey);

    virtual bool shouldDisplayConfirmationButton() const { return _withButton; }
    GXTextControl* titleControl() const { return _title.get(); }
    GXTextControl* descriptionControl() const { return _description.get(); }
    GXAsyncImageControl* logo() const { return _logo.get(); }
    // Null on panels without the button.
    GXImageControl* buttonImage() const { return _buttonImage.get(); }
    GXTextControl* buttonText() const { return _buttonText.get(); }
    // In design coordinates.
    const pf::Rect& logoFrame() const { return _logoFrame; }
    void setLogoFrame(const pf::Rect& frame);

    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

    static pf::Value titleAttributes();

protected:
    // Panels without a choice make no button.
    MusicCloudAdView(std::optional<std::string> descriptionKey, std::optional<std::string> promptKey, bool withButton);
    ~MusicCloudAdView() override;

private:
    const bool _withButton;
    pf::Ref<GXTextControl> _title;
    pf::Ref<GXTextControl> _description;
    pf::Ref<GXAsyncImageControl> _logo;
    pf::Ref<GXImageControl> _buttonImage;
    pf::Ref<GXTextControl> _buttonText;
    pf::Rect _logoFrame{0, 166, 471, 350};
};
