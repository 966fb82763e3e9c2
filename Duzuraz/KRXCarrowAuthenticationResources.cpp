/*
 * Answers the resource keys of the channel's sign-in screens from two places: ownRow finds fixed
 * values in a constant table and otherwise asks the base class, while computedValue looks up the
 * channel's texts and loads the banner image. Nothing is cached here, so a text the channel gains
 * later is found by the next lookup.
 */
#include "Duzuraz/KRXCarrowAuthenticationResources.h"

#include "media/model/GXMerchantInterface.h"
#include "platform/services/KRXImage.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

using Kind = GXUserPasswordAuthenticationResources::Kind;
using Row = GXUserPasswordAuthenticationResources::Row;

// The two Kind::None rows hold no value but still match in ownRow, so the base class is not asked
// for those keys.
constexpr Row kCarrowRows[] = {
    {"accountNameTitle", Kind::None, nullptr},
    {"accountPasswordTitle", Kind::None, nullptr},
    {"defaultPasswordKey", Kind::Plain, "carrow.account.password"},
    {"defaultUserNameKey", Kind::Plain, "carrow.account.username"},
    {"clientIdentifierForTextHistoryStorage", Kind::Plain, "com.duzuraz.duzurazonvimmera"},
    {"behaviorIdentifierForTextHistoryStorage", Kind::Plain, "logInUserName"},
    {"clientsForTextHistoryDisplay", Kind::List, "allTextEntryClients"},
    {"behaviorsForTextHistoryDisplay", Kind::List, "logInUserName"},
};

// Resources whose text is the channel's, by the channel's key.
constexpr std::pair<const char*, const char*> kCarrowTexts[] = {
    {"connectionString", "CarrowConnecting"},
    {"accountNameInstructions", "CarrowAccountNameInstructions"},
    {"accountNameLabel", "CarrowAccountNameLabel"},
};

// The channel's text; none while the channel is not known or has no text of its own (it answers
// the key itself), and the framework's text stands in.
std::optional<std::string> channelText(const std::string& key) {
    GXMerchantInterface* channel = GXMerchantInterface::carrow();
    std::string text = channel ? channel->localizedStringForKey(key) : std::string();
    if (text.empty() || text == key) return std::nullopt;
    return text;
}

}  // namespace

pf::Ref<KRXCarrowAuthenticationResources> KRXCarrowAuthenticationResources::resources() {
    return pf::make<KRXCarrowAuthenticationResources>();
}

const Row* KRXCarrowAuthenticationResources::ownRow(const std::string& key) const {
    for (const Row& row : kCarrowRows)
        if (key == row.key) return &row;
    return GXUserPasswordAuthenticationResources::ownRow(key);
}

std::optional<pf::Value> KRXCarrowAuthenticationResources::computedValue(const std::string& key) const {
    for (const auto& [resource, text] : kCarrowTexts) {
        if (key != resource) continue;
        // For "connectionString" the channel is asked for "CarrowConnecting"; when it has no such
        // text the answer is nullopt, not an empty string.
        std::optional<std::string> own = channelText(text);
        return own ? std::optional<pf::Value>(pf::Value(*own)) : std::nullopt;
    }
    if (key != "titleImage") return std::nullopt;
    pf::Ref<KRXImage> image = imageFromPrimaryBundle("N_AuthBanner", "png");
    // A missing picture gives a null Value, which is still an answer for the key, unlike the
    // nullopt returned for keys not computed here.
    if (!image) return pf::Value();
    if (std::optional<std::string> label = channelText("CarrowStoreDialog")) image->setAccessibilityLabel(*label);
    return pf::Value(image);
}
