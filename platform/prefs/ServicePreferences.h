#pragma once

#include "platform/foundation/FileSystem.h"

#include <string>
#include <string_view>

// Where a box root says its services are: the preference domain "com.zelto.vimmera.services" of
// the current user. A root set up against local services (scripts/run-box) names them here; a
// root without these keys has no store, no cloud and no control service, as a box without a
// network. Each URL key holds an absolute URL string; each file key a path under the box root.
namespace pf::services {

inline constexpr const char* kDomain = "com.zelto.vimmera.services";

inline constexpr const char* kStoreBagURL = "StoreBagURL";              // https URL of the signed URL bag
inline constexpr const char* kTrustAnchorFile = "TrustAnchorFile";      // PEM CA(s) the services' TLS chains end at,
                                                                        // a file under kRootTrustFolder
inline constexpr const char* kCloudPhotosURL = "CloudPhotosURL";        // base URL of the cloud photo service
inline constexpr const char* kControlServiceURL = "ControlServiceURL";  // base URL of the Duzuraz control service
inline constexpr const char* kUpdateCatalogueURL = "UpdateCatalogueURL";  // the software-update catalogue
inline constexpr const char* kRadioStationsFile = "RadioStationsFile";  // the radio service's station fixture
inline constexpr const char* kMusicLibraryFile = "MusicLibraryFile";  // the cloud music library's content
inline constexpr const char* kVideoServiceURL = "VideoServiceURL";      // https base URL of the YouTube channel's
                                                                        // video service
inline constexpr const char* kPhotoShareRESTURL = "PhotoShareRESTURL";  // https base URL of the photo-sharing
                                                                        // service ("/services/rest/" appended)
inline constexpr const char* kPhotoShareImageDomain = "PhotoShareImageDomain";  // its static image domain, host
                                                                        // and optional port, no leading dot
inline constexpr const char* kRetailDemoMovieBaseURL = "RetailDemoMovieBaseURL";  // https folder of the store
                                                                        // demo's attract-loop movies, ending in "/"

// The root's own trust material, beside the system's files of the root: present only on a root
// whose services carry a CA of their own. Without a file the program trusts what it was built
// with for that purpose.
inline constexpr const char* kRootTrustFolder = "/etc/trust/";
inline constexpr const char* kRootTrustAnchors = "/etc/trust/anchors.pem";
inline constexpr const char* kRootStoreIssuers = "/etc/trust/store-issuers.pem";
inline constexpr const char* kRootUpdateSigningKey = "/etc/trust/update-signing.pem";
// The DER PKCS#1 RSA public key vendor-bag capability signatures verify against.
inline constexpr const char* kRootVendorBagSigningKey = "/etc/trust/vendor-bag-signing.der";

// The file of the root's trust material at `boxRelativePath`, or "" when the root has none.
inline std::string rootTrustFile(std::string_view boxRelativePath) {
    std::string path = pf::boxPath(boxRelativePath);
    bool isDirectory = false;
    return !path.empty() && pf::fileExists(path, &isDirectory) && !isDirectory ? path : std::string();
}

}  // namespace pf::services
