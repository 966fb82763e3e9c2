#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXURLImageLoader.h"

#include <cstdint>
#include <optional>
#include <string>

class KRXFlickrParameters;

// Makes the URLs of the photo-sharing service: the REST calls (each carrying the application
// key) and the images on the service's static image hosts. The endpoint, the image domain and
// the key are settings installed at start-up; without an endpoint or a valid key no URL is made,
// so no request is sent. Image URLs are made only from parts of the expected form, so that a
// reply cannot point the box at another host or path.
class KRXFlickrURLFactory : public pf::Object {
public:
    // Where the box root keeps the key, and the variable that may carry it instead.
    static constexpr const char* kApplicationKeyFile = "/etc/vimmera/photoshare-api-key";
    static constexpr const char* kApplicationKeyVariable = "VIMMERA_PHOTOSHARE_API_KEY";

    KRXFlickrURLFactory() = default;

    // The base URL ("https://host[:port]"), "/services/rest/" is appended; false (and unset)
    // when it is not an https URL.
    static bool setRESTEndpoint(const std::string& baseURL);
    // The static image domain, host and optional port, without a leading dot.
    static bool setImageDomain(const std::string& domain);
    static std::string imageDomain();
    // 32 lowercase hexadecimal digits; false (and unset) otherwise.
    static bool setApplicationKey(const std::string& key);
    static bool isValidApplicationKey(const std::string& key);
    // A PEM file trusted beside the system's for the service's hosts (a root's own CA).
    static void setTrustAnchorFile(std::string path);
    static std::string trustAnchorFile();
    // Whether REST calls can be made: an endpoint and a key.
    static bool isConfigured();
    // The key of the box root's key file, accepted only from a regular file of this user with
    // mode 0600, else of the environment variable; none when neither holds a valid key.
    static std::optional<std::string> applicationKeyFromRoot();

    // The REST calls; a null URL when the factory is not configured.
    pf::URL URLForFindingPersonWithUserName(const std::string& name) const;
    pf::URL URLForInfoAboutUserWithAccountID(const std::string& accountID) const;
    pf::URL URLForPublicPhotosWithAccountIDLimit(const std::string& accountID, uint32_t limit) const;
    pf::URL URLForFavoritesWithAccountIDLimit(const std::string& accountID, uint32_t limit) const;
    pf::URL URLForPhotosetsWithAccountID(const std::string& accountID) const;
    pf::URL URLForContactsWithAccountID(const std::string& accountID) const;
    pf::URL URLForFindingPhotosWithSearchTerm(const std::string& term) const;
    pf::URL URLForPhotosInCollectionWithIdentifier(const std::string& identifier) const;
    pf::URL URLForInfoAboutSizesOfPhotoWithIdentifier(const std::string& identifier) const;
    pf::URL URLForParameters(const KRXFlickrParameters& parameters) const;

    // "https://farm<farm>.<domain>/<server>/buddyicons/<nsid>.jpg"; none unless farm and server
    // are decimal digits and the NSID digits, letters and "@".
    static std::optional<std::string> accountIconPathWithIconFarmIconServerAccountID(const std::string& farm,
                                                                                   const std::string& server,
                                                                                   const std::string& accountID);
    // "https://farm<farm>.<domain>/<server>/<id>_<secret><suffix>.jpg" from a photo-info
    // dictionary; none unless farm, server and id are digits and the secret hexadecimal.
    static std::optional<std::string> photoURLForPhotoInfoSuffix(const pf::Value& photoInfo, const std::string& suffix);
    // Whether an image URL from a reply is one of the service's image hosts: https, host
    // "farm<digits>." plus the image domain.
    static bool isServiceImageURL(const std::string& url);
    // The request of one of the service's pictures: a redirect is followed only to another of
    // the service's image URLs, so no picture comes from a host the service does not name.
    static pf::Ref<KRXURLImageRequest> imageRequestForURL(const pf::URL& url);
    // The URL without its query, for logs.
    static std::string loggableURL(const pf::URL& url);

protected:
    ~KRXFlickrURLFactory() override;
};
