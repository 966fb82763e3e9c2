#include "ui/textentry/GXTextEntryPlayPauseMessage.h"

#include "platform/base/Strings.h"
#include "platform/graphics/PFColor.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXTextAttributes.h"

GXTextEntryPlayPauseMessage::GXTextEntryPlayPauseMessage() {
    const std::string text = GXLocalizedString("ChangeKeyboardsString");
    if (text.empty()) return;
    pf::Ref<PFColor> grey = PFColor::colorWithRGBA(0.75, 0.75, 0.75, 0.75);
    setTextWithAttributes(text, GXTextAttributesForFontStyle(18, 0, grey.get(), 0, 3));
}

GXTextEntryPlayPauseMessage::~GXTextEntryPlayPauseMessage() = default;

std::string GXTextEntryPlayPauseMessage::accessibilityLabel() const {
    return pf::replaceAll(GXLocalizedString("ChangeKeyboardsString"), "[PLAYPAUSE]",
                          GXLocalizedStringManager::accessibilityLocalizedStringForKey("PlayPauseIconString"));
}
