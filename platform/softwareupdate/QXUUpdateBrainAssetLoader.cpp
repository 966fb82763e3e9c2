/*
 * Downloads the manifest announced by an update asset's attributes, checks it and stores it under
 * the box root. loadUpdateBrainWithOptions does the checks that need no network and starts the
 * request; the reply goes to finish, which checks status, digest and format in that order before
 * writing. Each stage is reported to the handler, and a report with an error is the last one. The
 * handler runs on the asset framework's queue, even for failures found before the request.
 */
#include "platform/softwareupdate/QXUUpdateBrainAssetLoader.h"

#include "platform/assets/ASAsset.h"
#include "platform/assets/ASCatalogue.h"
#include "platform/assets/ASConstants.h"
#include "platform/base/Digest.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXLog.h"
#include "platform/softwareupdate/QXUConstants.h"

namespace {

pf::Value operation(const char* name, std::optional<double> fraction = std::nullopt) {
    pf::Value state = pf::Value::dictionary({{ASStateOperation, name}});
    if (fraction) state.setObjectForKey(*fraction, ASStateOperationProgress);
    return state;
}

}  // namespace

QXUUpdateBrainAssetLoader::QXUUpdateBrainAssetLoader(pf::Ref<ASAsset> updateAsset) : _asset(std::move(updateAsset)) {}

std::string QXUUpdateBrainAssetLoader::manifestPath() { return pf::boxPath("/var/softwareupdate/brain/manifest.plist"); }

uint64_t QXUUpdateBrainAssetLoader::requiredDiskSpace(pf::Ref<pf::Error>* error) const {
    const pf::Value& size = _asset ? _asset->attributes()[ASAttributeBrainSize] : pf::nullValue();
    // 0 is not a valid size here, so a return of 0 always goes with an error.
    if (!size.isInteger() || size.intValue() <= 0) {
        pf::setError(error, pf::Error::withDescription(QXUErrorDomain, kQXUErrorNoBrain, "update has no brain"));
        return 0;
    }
    return uint64_t(size.intValue());
}

void QXUUpdateBrainAssetLoader::loadUpdateBrainWithOptions(const pf::Value& options, ProgressHandler handler) {
    pf::Ref<pf::Error> error;
    uint64_t size = requiredDiskSpace(&error);
    auto queue = ASAsset::frameworkQueue();
    pf::URL url = pf::URL::URLWithString(_asset ? _asset->attributes()[ASAttributeBrainURL].stringValue() : "");
    if (!error && url.scheme() != "https")
        error = pf::Error::withDescription(QXUErrorDomain, kQXUErrorNoBrain, "brain URL is not https");
    if (error) {
        queue->async([handler, error] { handler(operation(ASOperationDownloadingAsset), error); });
        return;
    }
    queue->async([handler] { handler(operation(ASOperationWaitingToDownload), nullptr); });
    // Keeps the loader alive until the reply, even if the caller drops its own reference.
    pf::Ref<QXUUpdateBrainAssetLoader> self(this);
    as::loader()->loadRequest(
        as::requestForURL(url),
        [self, handler, size](pf::Bytes data, pf::Ref<pf::HTTPURLResponse> response, pf::Ref<pf::Error> loadError) {
            std::string body(data.begin(), data.end());
            // Only the upper bound is checked: for an announced 1000 bytes, 1001 fail here, while
            // 900 pass and are left to the digest.
            if (!loadError && body.size() > size)
                loadError = pf::Error::withDescription(QXUErrorDomain, kQXUErrorBrainRefused, "brain larger than announced");
            self->finish(handler, std::move(body), response ? response->statusCode() : 0, loadError);
        },
        queue);
}

// Reached only after requiredDiskSpace has succeeded, so _asset is not null. An error passed in is
// kept and the status is then not looked at; a missing response comes in as status 0 and is
// refused.
void QXUUpdateBrainAssetLoader::finish(const ProgressHandler& handler, std::string body, int status,
                                       pf::Ref<pf::Error> error) {
    if (!error && status != 200)
        error = pf::Error::withDescription(QXUErrorDomain, kQXUErrorBrainRefused, "brain download failed");
    if (error) {
        handler(operation(ASOperationDownloadingAsset), error);
        return;
    }
    handler(operation(ASOperationDownloadingAsset, 1.0), nullptr);
    handler(operation(ASOperationVerifyingAsset, 0.0), nullptr);
    // An exact string comparison: the entry's digest must use the same letter case as hexString.
    if (pf::hexString(pf::sha256(body)) != _asset->attributes()[ASAttributeBrainSHA256].stringValue()) {
        _KRXLog(3, kKRXSystemLog, "Update brain refused: digest does not match");
        handler(operation(ASOperationVerifyingAsset),
                pf::Error::withDescription(QXUErrorDomain, kQXUErrorBrainRefused, "brain digest does not match"));
        return;
    }
    handler(operation(ASOperationUnarchivingAsset, 0.0), nullptr);
    pf::Ref<pf::Error> readError;
    // Parsed only once the digest matches, and before anything is written, so a manifest that is
    // no dictionary leaves the stored one as it was.
    pf::Value manifest = pf::propertyListWithData(body, &readError);
    std::string path = manifestPath();
    // The bytes received are stored, not the parsed value written out again, so the file keeps the
    // digest just checked.
    if (!manifest.isDictionary() || !pf::createDirectory(path.substr(0, path.rfind('/')), true, &readError) ||
        !pf::writeFileAtomically(path, body, &readError, 0600)) {
        handler(operation(ASOperationUnarchivingAsset),
                pf::Error::withDescription(QXUErrorDomain, kQXUErrorBrainRefused, "brain manifest unusable"));
        return;
    }
    handler(operation(ASOperationCompleted), nullptr);
}
