#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXImageControl;
class GXTextControl;

// What a podcast screen shows when it has nothing to list: the podcast picture with a line that
// says what is missing and one that says how to get it.
class KRXPodcastEmptyControl final : public GXControl {
public:
    KRXPodcastEmptyControl();

    void setHeaderText(const std::string& text);
    void setFooterText(const std::string& text);
    std::string headerText() const;
    std::string footerText() const;

    void layoutSubcontrols() override;
    void controlWasActivated() override;
    std::string accessibilityLabel() const override;

private:
    ~KRXPodcastEmptyControl() override;

    pf::Ref<GXTextControl> _headerTextControl;
    pf::Ref<GXTextControl> _footerTextControl;
    pf::Ref<GXImageControl> _podcastLogo;
};
