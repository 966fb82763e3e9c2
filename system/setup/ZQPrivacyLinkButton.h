#pragma once

#include "platform/graphics/AttributedString.h"
#include "ui/widgets/KRXImageAndTextControl.h"

#include <string>

// The focusable link to a privacy text: its title and icon at full strength while focused, at
// half strength otherwise.
class ZQPrivacyLinkButton final : public KRXImageAndTextControl {
public:
    ZQPrivacyLinkButton(std::string text, pf::Ref<KRXImage> image, pf::Size imageSize);

    const std::string& title() const { return _title; }

    void controlWasFocused() override;
    void controlWasUnfocused() override;

    pf::Value _titleAttributes(bool focused) const;

private:
    ~ZQPrivacyLinkButton() override;
    void _showFocused(bool focused);

    std::string _title;
};
