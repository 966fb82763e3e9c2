/*
 * Reads service addresses and a trust anchor file from one preference domain, checks them and
 * hands them to the components that use them. Each setting is independent: one that is missing or
 * refused is skipped and the rest still apply. The bag verifier and the trust anchors are set
 * before any URL is handed out. Strings come through preference(), URLs through serviceURL(), and
 * trustAnchorFile() limits which file can supply anchors.
 */
#include "app/vimmera/ServicePreferences.h"

#include "channels/script/KRXInstallableResourceManager.h"
#include "channels/script/KRXAddSiteService.h"
#include "channels/script/KRXJSContext.h"
#include "mediacore/net/LMHTTPClient.h"
#include "photos/KRXFlickrURLFactory.h"
#include "platform/accounts/SystemAccountStore.h"
#include "platform/assets/ASCatalogue.h"
#include "platform/assets/ASConstants.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URL.h"
#include "platform/markupkit/LKAppContext.h"
#include "platform/media/MediaLoadContext.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/ServicePreferences.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVStoreConfiguration.h"
#include "platform/store/QVURLBag.h"
#include "platform/videoservice/YTServiceConfiguration.h"
#include "merchants/GXSentinel.h"
#include "merchants/KRXMerchantCoordinator.h"

#include <string>

namespace vimmera {

namespace {

// A missing preference and one of another type both come back as an empty string, which the
// callers treat as not set.
std::string preference(const char* key) {
    pf::Value value = pf::PreferenceStore::sharedInstance()->copyAppValue(key, pf::services::kDomain);
    return value.isString() ? value.stringValue() : std::string();
}

// A URL preference the program may use: absolute, of one of the two web schemes.
pf::URL serviceURL(const char* key) {
    std::string text = preference(key);
    // Unset is an ordinary state, so it returns a null URL without the log line that a malformed
    // value gets.
    if (text.empty()) return {};
    pf::URL url = pf::URL::URLWithString(text);
    if (url.isNull() || (url.scheme() != "https" && url.scheme() != "http") || url.host().empty()) {
        _KRXLog(3, kKRXSystemLog, "services: %@ is not a service URL: %@", key, text);
        return {};
    }
    return url;
}

// The root's trust anchors: the file the preferences name, else the root's own, else none. Only
// a file of the root's trust material counts: a preference alone never adds a CA.
std::string trustAnchorFile() {
    std::string named = preference(pf::services::kTrustAnchorFile);
    // A named file that is refused or not found ends in no extra anchors. The root's default file
    // is used only when the preference is empty, so a mistyped name does not quietly select other
    // anchors.
    if (!named.empty()) {
        // rfind() from position 0 can match only at the start, which makes this a prefix test. The
        // second test refuses ".." anywhere in the name, since such a path could begin with the
        // folder and still lead out of it.
        if (named.rfind(pf::services::kRootTrustFolder, 0) != 0 || named.find("..") != std::string::npos) {
            _KRXLog(3, kKRXSystemLog, "services: trust anchors %@ are not the root's trust material", named);
            return {};
        }
        std::string path = pf::services::rootTrustFile(named);
        if (!path.empty()) return path;
        _KRXLog(3, kKRXSystemLog, "services: trust anchors %@ not found under the root", named);
        return {};
    }
    return pf::services::rootTrustFile(pf::services::kRootTrustAnchors);
}

}  // namespace

void applyServicePreferences() {
    // The sentinel is the program's only bag verifier: a bag it cannot verify is never used.
    static pf::Ref<GXSentinel>& sentinel = pf::neverDestroyed(GXSentinel::sharedInstance());
    QVURLBag::setVerifier(sentinel.get());

    std::string anchors = trustAnchorFile();
    // Each of these components keeps its own anchor setting, so a new network client needs its own
    // call here. With no file, none of the setters runs and their settings stay as they were.
    if (!anchors.empty()) {
        QVStoreConfiguration::setExtraTrustAnchorFile(anchors);
        LMHTTPSetExtraTrustAnchorFile(anchors);
        LKAppContext::setExtraTrustAnchorFile(anchors);
        KRXJSContext::setExtraTrustAnchorFile(anchors);
        KRXAddSiteService::setExtraTrustAnchorFile(anchors);
        KRXMerchantCoordinator::setAddSiteTrustAnchorFile(anchors);
        KRXInstallableResourceManager::setExtraTrustAnchorFile(anchors);
        pf::MediaLoadContext::setExtraTrustAnchorFile(anchors);
        YTServiceConfiguration::setExtraTrustAnchorFile(anchors);
        KRXFlickrURLFactory::setTrustAnchorFile(anchors);
        _KRXLog(3, kKRXSystemLog, "services: trusting the root's anchors %@", anchors);
    }

    pf::URL bag = serviceURL(pf::services::kStoreBagURL);
    // An http bag passes serviceURL() and is refused here with its own message. A null URL matches
    // neither branch, because serviceURL() has already logged it or it was never set.
    if (!bag.isNull() && bag.scheme() == "https") {
        QVStoreConfiguration::setBagURL(bag);
        _KRXLog(3, kKRXSystemLog, "store: bag %@", bag.absoluteString());
    } else if (!bag.isNull()) {
        _KRXLog(3, kKRXSystemLog, "store: the bag URL must be https: %@", bag.absoluteString());
    }

    pf::URL catalogue = serviceURL(pf::services::kUpdateCatalogueURL);
    if (!catalogue.isNull()) {
        pf::Ref<pf::Error> ignored;
        // The setter is called only when the address differs from the current one. The lookup's
        // error is dropped because only the comparison matters.
        if (ASServerURLForAssetType(kASAssetTypeSoftwareUpdate, &ignored) != catalogue.absoluteString())
            ASSetAssetServerURLForAssetType(catalogue.absoluteString(), kASAssetTypeSoftwareUpdate);
        _KRXLog(3, kKRXSystemLog, "updates: catalogue %@", catalogue.absoluteString());
    }

    std::string stations = preference(pf::services::kRadioStationsFile);
    if (!stations.empty()) {
        std::string path = pf::boxPath(stations);
        // An empty path skips loadFixture() and reaches the same failure message, which shows the
        // preference as written rather than the resolved path.
        if (!path.empty() && pf::RadioServiceStandIn::shared().loadFixture(path))
            _KRXLog(3, kKRXSystemLog, "radio: stations from %@", path);
        else
            _KRXLog(3, kKRXSystemLog, "radio: cannot read the stations %@", stations);
    }

    // The video service named here takes the place of the deployment's; its other values stay.
    pf::URL videos = serviceURL(pf::services::kVideoServiceURL);
    // The same https rule as for the store bag: an http address is logged and the deployment stays
    // unchanged.
    if (!videos.isNull() && videos.scheme() == "https") {
        pf::Value deployment = YTServiceConfiguration::deployment();
        deployment.setObjectForKey(videos.absoluteString(), "serviceURL");
        YTServiceConfiguration::installDeployment(std::move(deployment));
        _KRXLog(3, kKRXSystemLog, "videos: service %@", videos.absoluteString());
    } else if (!videos.isNull()) {
        _KRXLog(3, kKRXSystemLog, "videos: the service URL must be https: %@", videos.absoluteString());
    }

    // The cloud service's stand-in also answers for its accounts.
    pf::URL cloud = serviceURL(pf::services::kCloudPhotosURL);
    if (!cloud.isNull()) pf::SystemAccountStore::sharedInstance()->setServiceURL(cloud.absoluteString());

    // These two are only reported here. The cloud address was handed over above, and the control
    // service's address is not passed on by this function.
    for (const char* key : {pf::services::kCloudPhotosURL, pf::services::kControlServiceURL}) {
        pf::URL url = serviceURL(key);
        if (!url.isNull()) _KRXLog(3, kKRXSystemLog, "services: %@ %@", key, url.absoluteString());
    }
}

}  // namespace vimmera
