/*
 * Builds the error for a failed media transfer, asking about internet connectivity when the server
 * gave no answer.
 */
#include "platform/media/MediaTransferError.h"

#include "platform/foundation/URLError.h"
#include "platform/media/PFAsset.h"
#include "platform/services/NetworkUtilities.h"

namespace pf {

Ref<Error> mediaTransferError(bool serverAnswered, const std::string& description) {
    Ref<Error> media = Error::withDescription(PFMediaErrorDomain, PFMediaErrorNetwork, description);
    // The connectivity query is skipped once the server has answered, so a 404 returns the media
    // error directly.
    if (serverAnswered || NetworkUtilities::isInternetAvailable()) return media;
    return Error::errorWithDomainCodeUserInfo(
        PFURLErrorDomain, PFURLErrorNotConnectedToInternet,
        Value::dictionary({{PFLocalizedDescriptionKey, "The internet connection appears to be offline."},
                           {PFUnderlyingErrorKey, Value(Ref<Object>(media))}}));
}

}  // namespace pf
