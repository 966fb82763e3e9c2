/*
 * Builds errors in the GexloErrorDomain domain with their title, reason and suggestion in the user
 * info. The shorter functions fill in what the caller left out and pass it on, and the longest one
 * alone creates the error. The string tables are read only when the caller gives no texts; a
 * nullopt passed explicitly stays out of the user info without a lookup.
 */
#include "ui/core/foundation/ErrorGXAdditions.h"

#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

std::optional<std::string> tableText(const std::string& key, const char* table) {
    // The lookup answers the key itself when the table has no entry: for code 300 the key is
    // "300", so a text of "300" counts as missing and becomes nullopt.
    std::string text = GXLocalizedStringManager::gexloLocalizedStringForKeyInFile(key, std::string(table));
    if (text == key) return std::nullopt;
    return text;
}

}  // namespace

pf::Ref<pf::Error> errorWithGXError(int32_t code) { return errorWithGXErrorUserInfo(code, pf::Value()); }

pf::Ref<pf::Error> errorWithGXErrorUserInfo(int32_t code, const pf::Value& userInfo) {
    std::string key = std::to_string(code);
    return errorWithGXErrorWithDescriptionWithReasonAndSuggestionUserInfo(
        code, tableText(key, "GXErrorTitles"), tableText(key, "GXErrorFailureReasons"),
        tableText(key, "GXErrorRecoverySuggestions"), userInfo);
}

pf::Ref<pf::Error> errorWithGXErrorWithDescriptionWithReasonAndSuggestion(
    int32_t code, const std::optional<std::string>& description,
    const std::optional<std::string>& reason, const std::optional<std::string>& suggestion) {
    return errorWithGXErrorWithDescriptionWithReasonAndSuggestionUserInfo(code, description, reason,
                                                                         suggestion, pf::Value());
}

pf::Ref<pf::Error> errorWithGXErrorWithDescriptionWithReasonAndSuggestionUserInfo(
    int32_t code, const std::optional<std::string>& description,
    const std::optional<std::string>& reason, const std::optional<std::string>& suggestion,
    const pf::Value& userInfo) {
    pf::Value info = pf::Value::dictionary();
    if (description) info.setObjectForKey(*description, pf::PFLocalizedDescriptionKey);
    if (reason) info.setObjectForKey(*reason, pf::PFLocalizedFailureReasonErrorKey);
    if (suggestion) info.setObjectForKey(*suggestion, PFLocalizedRecoverySuggestionErrorKey);
    // Runs after the texts are set, so an entry under the same key replaces the text.
    for (const auto& [key, value] : userInfo.dictionaryValue()) info.setObjectForKey(value, key);
    return pf::Error::errorWithDomainCodeUserInfo(GexloErrorDomain, code, info);
}
