#include "ui/controls/GXAlertControl.h"

#include "platform/base/Error.h"

namespace {

constexpr const char* kRecoverySuggestionKey = "PFLocalizedRecoverySuggestion";

}  // namespace

GXAlertControl::GXAlertControl(int64_t type, std::string title, std::string primaryText,
                               std::string secondaryText)
    : _type(type),
      _title(std::move(title)),
      _primaryText(std::move(primaryText)),
      _secondaryText(std::move(secondaryText)) {
    setAcceptsFocus(true);
}

pf::Ref<GXAlertControl> GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(
    int64_t type, std::string title, std::string primaryText, std::string secondaryText) {
    return pf::make<GXAlertControl>(type, std::move(title), std::move(primaryText),
                                    std::move(secondaryText));
}

pf::Ref<GXAlertControl> GXAlertControl::alertForError(const pf::Error& error) {
    std::string secondary = error.userInfo()[pf::PFLocalizedFailureReasonErrorKey].stringValue();
    const std::string& suggestion = error.userInfo()[kRecoverySuggestionKey].stringValue();
    if (!suggestion.empty()) secondary += secondary.empty() ? suggestion : "\n" + suggestion;
    return pf::make<GXAlertControl>(0, std::string(), error.localizedDescription(), secondary);
}
