/*
 * Builds the radio's localized errors, recognises radio links and chooses artwork. The error
 * methods pass string keys through shared helpers into one error domain. Link and artwork methods
 * keep no state and answer from their arguments, with store links first mapped to their radio
 * form.
 */
#include "radio/service/KRXRadioUtilites.h"

#include "platform/base/Format.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXServicesErrorDomain.h"
#include "radio/service/KRXRadioAdditions.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

// Takes finished text: the title becomes the error's description and the body its failure reason.
pf::Ref<pf::Error> radioError(int64_t code, const std::string& title, const std::string& text) {
    return pf::Error::errorWithDomainCodeUserInfo(
        KRXServicesErrorDomain, code,
        pf::Value::dictionary({{pf::PFLocalizedDescriptionKey, title}, {pf::PFLocalizedFailureReasonErrorKey, text}}));
}

// Takes string keys. Literals select this overload, while std::string arguments select the one
// above and are not localized again.
pf::Ref<pf::Error> radioError(int64_t code, const char* titleKey, const char* textKey) {
    return radioError(code, localizedStoreString(titleKey), localizedStoreString(textKey));
}

// The station name fills the text's one placeholder.
pf::Ref<pf::Error> stationError(int64_t code, const char* textKey, const std::string& name) {
    return radioError(code, localizedStoreString("RadioServiceUnavailableAlertTitle"),
                      pf::format(localizedStoreString(textKey), name));
}

}  // namespace

pf::Ref<pf::Error> KRXRadioUtilites::serviceUnavailableError() {
    return radioError(kServiceUnavailable, "RadioServiceUnavailableAlertTitle", "RadioServiceUnavailableAlertBody");
}

pf::Ref<pf::Error> KRXRadioUtilites::playbackErrorForStationWithName(const std::string& name) {
    return stationError(kStationPlaybackFailed, "RadioStationUnavailableAlertBody", name);
}

pf::Ref<pf::Error> KRXRadioUtilites::errorForNonexistentStationWithName(const std::string& name) {
    return stationError(kStationGone, "RadioStationGoneAlertBody", name);
}

pf::Ref<pf::Error> KRXRadioUtilites::addStationError() {
    return radioError(kAddStationFailed, "RadioAddStationFailedAlertTitle", "RadioAddStationFailedAlertBody");
}

pf::Ref<pf::Error> KRXRadioUtilites::freeloaderError() {
    return radioError(kFreeloader, "RadioFreeloaderAlertTitle", "RadioFreeloaderAlertBody");
}

pf::Ref<pf::Error> KRXRadioUtilites::notOptedInError() {
    // Shares its code with the two creation errors below, so the code alone cannot tell them
    // apart; title and body can.
    return radioError(kStationCreationFailed, "RadioLumoraRadioTitle", "RadioOptInDialogMessage");
}

pf::Ref<pf::Error> KRXRadioUtilites::artistBasedStationCreationError() {
    return radioError(kStationCreationFailed, "RadioFailedToCreateStationTitle", "RadioFailedToCreateStationArtistMessage");
}

pf::Ref<pf::Error> KRXRadioUtilites::songBasedStationCreationError() {
    return radioError(kStationCreationFailed, "RadioFailedToCreateStationTitle", "RadioFailedToCreateStationSongMessage");
}

bool KRXRadioUtilites::_isRadioScheme(const std::string& scheme) {
    return scheme == "lmsradio" || scheme == "lmsradios" || scheme == "lumoraradio" || scheme == "lumoraradios";
}

bool KRXRadioUtilites::isRadioURL(const pf::URL& url) {
    if (!url) return false;
    // The URL's own scheme is checked first, so the store mapping is consulted only for other
    // links; a null mapping means it is not a radio link.
    if (_isRadioScheme(url.scheme())) return true;
    pf::URL mapped = krx_lumoraStoreURL(url);
    return mapped && _isRadioScheme(mapped.scheme());
}

pf::URL KRXRadioUtilites::artworkURLFromVariants(const pf::Value& variants) {
    return artworkURLFromCollection(*RadioArtworkCollection::initWithArtworkVariants(variants));
}

pf::URL KRXRadioUtilites::artworkURLFromCollection(const RadioArtworkCollection& collection) {
    constexpr double kLargest = 600;
    pf::Size kept{0, 0};
    pf::URL url;
    for (const auto& artwork : collection.artworks()) {
        pf::Size size = artwork->pixelSize();
        // A variant above 600 in either dimension is skipped: from 100, 600 and 1200 pixel
        // squares, the 600 one is returned in any order.
        if (size.width > kLargest || size.height > kLargest) continue;
        // Both dimensions must grow to replace the kept variant: after 300 by 300, one of 600 by
        // 200 is passed over. Equal sizes keep the earlier one, and a zero dimension never
        // qualifies.
        if (size.width <= kept.width || size.height <= kept.height) continue;
        kept = size;
        url = artwork->URL();
    }
    return url;
}

