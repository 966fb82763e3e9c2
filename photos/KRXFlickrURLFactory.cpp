/*
 * Builds and checks the web addresses used with the photo service, from settings shared by the
 * whole process. The setters validate a value and store it under one lock, and a refused value
 * clears the earlier one. Each REST method fills a parameter object for its call and passes it to
 * URLForParameters, which adds the endpoint and the key. Image addresses are assembled from parts
 * checked character by character, and isServiceImageURL applies the same form in reverse to
 * addresses that come from elsewhere.
 */
#include "photos/KRXFlickrURLFactory.h"

#include "photos/KRXFlickrParameters.h"
#include "platform/base/Strings.h"
#include "platform/foundation/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

// The lock guards all four strings. It is not recursive, so code that holds it must not call
// imageDomain(), trustAnchorFile() or isConfigured(), which take it themselves.
struct Settings {
    std::mutex lock;
    std::string endpoint;
    std::string imageDomain;
    std::string applicationKey;
    std::string trustAnchors;
};

// Allocated once and never destroyed, so the settings stay usable while other static objects are
// torn down at exit.
Settings& settings() {
    static Settings* shared = new Settings;
    return *shared;
}

// Empty text is refused, though all_of alone would accept it. The callers rely on this to turn
// down missing parts.
bool allOf(const std::string& text, bool (*accept)(char)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), accept);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isLowerHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }
bool isNSIDCharacter(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '@'; }
bool isDomainCharacter(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' || c == ':';
}

// Farm "5" gives the host label "farm5", then a dot and the image domain. This takes the settings
// lock through imageDomain().
std::string imageHost(const std::string& farm) { return "https://farm" + farm + "." + KRXFlickrURLFactory::imageDomain(); }

pf::Ref<KRXFlickrParameters> parameters(const char* method) { return KRXFlickrParameters::parametersWithMethod(method); }

}  // namespace

KRXFlickrURLFactory::~KRXFlickrURLFactory() = default;

// Trailing slashes are cut because URLForParameters adds a path that begins with one. A refused
// URL stores an empty endpoint, so a failed call also switches off an endpoint set before.
bool KRXFlickrURLFactory::setRESTEndpoint(const std::string& baseURL) {
    pf::URL url = pf::URL::URLWithString(baseURL);
    bool valid = !url.isNull() && url.scheme() == "https" && !url.host().empty();
    std::string endpoint = valid ? baseURL : std::string();
    while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
    std::lock_guard lock(settings().lock);
    settings().endpoint = endpoint;
    return valid;
}

bool KRXFlickrURLFactory::setImageDomain(const std::string& domain) {
    // imageHost() puts its own dot before the domain, so a leading dot or an empty label ("a..b")
    // would give a malformed host. The colon is allowed for a port but not at the front, where no
    // host would precede it.
    bool valid = !domain.empty() && allOf(domain, isDomainCharacter) && domain.front() != '.' && domain.front() != ':' &&
                 domain.find("..") == std::string::npos;
    std::lock_guard lock(settings().lock);
    settings().imageDomain = valid ? domain : std::string();
    return valid;
}

std::string KRXFlickrURLFactory::imageDomain() {
    std::lock_guard lock(settings().lock);
    return settings().imageDomain;
}

bool KRXFlickrURLFactory::isValidApplicationKey(const std::string& key) {
    return key.size() == 32 && allOf(key, isLowerHexDigit);
}

bool KRXFlickrURLFactory::setApplicationKey(const std::string& key) {
    bool valid = isValidApplicationKey(key);
    std::lock_guard lock(settings().lock);
    settings().applicationKey = valid ? key : std::string();
    return valid;
}

void KRXFlickrURLFactory::setTrustAnchorFile(std::string path) {
    std::lock_guard lock(settings().lock);
    settings().trustAnchors = std::move(path);
}

std::string KRXFlickrURLFactory::trustAnchorFile() {
    std::lock_guard lock(settings().lock);
    return settings().trustAnchors;
}

bool KRXFlickrURLFactory::isConfigured() {
    std::lock_guard lock(settings().lock);
    return !settings().endpoint.empty() && !settings().applicationKey.empty();
}

// The key file is tried first. When it cannot be opened, fails a check or holds no valid key,
// control falls through to the environment variable.
std::optional<std::string> KRXFlickrURLFactory::applicationKeyFromRoot() {
    std::string path = pf::boxPath(kApplicationKeyFile);
    // O_NOFOLLOW refuses a symbolic link as the last path component. The checks below use fstat on
    // the open descriptor, so they describe the very file that is read, even if the path is
    // replaced meanwhile.
    int descriptor = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor >= 0) {
        struct stat status {};
        std::string text;
        // A key anyone else could read or replace is no secret of the box's.
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
            (status.st_mode & 07777) == 0600 && status.st_size <= 256) {
            // One byte more than the size limit. No terminator is needed, since the text is taken
            // by the length read.
            char buffer[257];
            ssize_t length = ::read(descriptor, buffer, sizeof buffer - 1);
            if (length > 0) text.assign(buffer, size_t(length));
        }
        ::close(descriptor);
        std::string key = pf::trim(text);
        if (isValidApplicationKey(key)) return key;
    }
    if (const char* variable = std::getenv(kApplicationKeyVariable)) {
        std::string key = pf::trim(variable);
        if (isValidApplicationKey(key)) return key;
    }
    return std::nullopt;
}

// Endpoint and key are copied under a single lock, so that both come from the same moment, and the
// string is built after the lock is released. If either is empty the result is a null URL, which
// each method below passes on.
pf::URL KRXFlickrURLFactory::URLForParameters(const KRXFlickrParameters& parameters) const {
    std::string endpoint, key;
    {
        std::lock_guard lock(settings().lock);
        endpoint = settings().endpoint;
        key = settings().applicationKey;
    }
    if (endpoint.empty() || key.empty()) return {};
    return pf::URL::URLWithString(endpoint + "/services/rest/?" + parameters.stringValue() + "&api_key=" + key);
}

pf::URL KRXFlickrURLFactory::URLForFindingPersonWithUserName(const std::string& name) const {
    auto p = parameters("flickr.people.findByUsername");
    p->setUsername(name);
    return URLForParameters(*p);
}

pf::URL KRXFlickrURLFactory::URLForInfoAboutUserWithAccountID(const std::string& accountID) const {
    auto p = parameters("flickr.people.getInfo");
    p->setAccountIdentifier(accountID);
    return URLForParameters(*p);
}

pf::URL KRXFlickrURLFactory::URLForPublicPhotosWithAccountIDLimit(const std::string& accountID, uint32_t limit) const {
    auto p = parameters("flickr.people.getPublicPhotos");
    p->setAccountIdentifier(accountID);
    p->setFetchLimit(limit);
    p->setExtras(std::vector<std::string>{"date_taken"});
    return URLForParameters(*p);
}

pf::URL KRXFlickrURLFactory::URLForFavoritesWithAccountIDLimit(const std::string& accountID, uint32_t limit) const {
    auto p = parameters("flickr.favorites.getPublicList");
    p->setAccountIdentifier(accountID);
    p->setFetchLimit(limit);
    p->setExtras(std::vector<std::string>{"date_taken"});
    return URLForParameters(*p);
}

pf::URL KRXFlickrURLFactory::URLForPhotosetsWithAccountID(const std::string& accountID) const {
    auto p = parameters("flickr.photosets.getList");
    p->setAccountIdentifier(accountID);
    return URLForParameters(*p);
}

pf::URL KRXFlickrURLFactory::URLForContactsWithAccountID(const std::string& accountID) const {
    auto p = parameters("flickr.contacts.getPublicList");
    p->setAccountIdentifier(accountID);
    return URLForParameters(*p);
}

// Besides the date taken, this call also asks for the owner's name. Its limit is fixed at 100
// photos, where the account calls take theirs from the caller.
pf::URL KRXFlickrURLFactory::URLForFindingPhotosWithSearchTerm(const std::string& term) const {
    auto p = parameters("flickr.photos.search");
    p->setSearchTerm(term);
    p->setExtras(std::vector<std::string>{"date_taken", "owner_name"});
    p->setFetchLimit(100);
    return URLForParameters(*p);
}

// Asks for up to 500 photos in one request; no page is set here, so a larger set is not followed
// further.
pf::URL KRXFlickrURLFactory::URLForPhotosInCollectionWithIdentifier(const std::string& identifier) const {
    auto p = parameters("flickr.photosets.getPhotos");
    p->setPhotosetIdentifier(identifier);
    p->setFetchLimit(500);
    p->setExtras(std::vector<std::string>{"date_taken"});
    return URLForParameters(*p);
}

pf::URL KRXFlickrURLFactory::URLForInfoAboutSizesOfPhotoWithIdentifier(const std::string& identifier) const {
    auto p = parameters("flickr.photos.getSizes");
    p->setPhotoIdentifier(identifier);
    return URLForParameters(*p);
}

// Digits, letters and "@" leave no slash, dot or percent sign in the parts, so none of them can
// change the path's structure.
std::optional<std::string> KRXFlickrURLFactory::accountIconPathWithIconFarmIconServerAccountID(
    const std::string& farm, const std::string& server, const std::string& accountID) {
    if (!allOf(farm, isDigit) || !allOf(server, isDigit) || !allOf(accountID, isNSIDCharacter) || imageDomain().empty())
        return std::nullopt;
    return imageHost(farm) + "/" + server + "/buddyicons/" + accountID + ".jpg";
}

// A photo with an empty or malformed part gives no URL at all rather than a partial one. The
// secret may use hexadecimal digits of either case; the suffix is inserted as given.
std::optional<std::string> KRXFlickrURLFactory::photoURLForPhotoInfoSuffix(const pf::Value& photoInfo,
                                                                          const std::string& suffix) {
    if (!photoInfo.isDictionary()) return std::nullopt;
    std::string farm = photoInfo["farm"].stringValue(), server = photoInfo["server"].stringValue();
    std::string identifier = photoInfo["id"].stringValue(), secret = photoInfo["secret"].stringValue();
    if (!allOf(farm, isDigit) || !allOf(server, isDigit) || !allOf(identifier, isDigit) || !allOf(secret, isHexDigit) ||
        imageDomain().empty())
        return std::nullopt;
    return imageHost(farm) + "/" + server + "/" + identifier + "_" + secret + suffix + ".jpg";
}

// With the domain "img:8443" and a URL of farm 12, digitsEnd moves from 12 to 14, the rest must
// begin with ".img:8443/", and the parsed host must equal "farm12.img".
bool KRXFlickrURLFactory::isServiceImageURL(const std::string& url) {
    std::string domain = imageDomain();
    const std::string prefix = "https://farm";
    if (domain.empty() || url.rfind(prefix, 0) != 0) return false;
    size_t digitsEnd = prefix.size();
    while (digitsEnd < url.size() && isDigit(url[digitsEnd])) ++digitsEnd;
    if (digitsEnd == prefix.size()) return false;
    std::string rest = url.substr(digitsEnd);
    // The closing slash matters: without it a longer host that merely begins with the image domain
    // would match.
    std::string host = "." + domain + "/";
    if (rest.rfind(host, 0) != 0) return false;
    // The text comparison is confirmed by the parser's own idea of the host, which is compared
    // without the port.
    pf::URL parsed = pf::URL::URLWithString(url);
    return !parsed.isNull() && parsed.host() == "farm" + url.substr(prefix.size(), digitsEnd - prefix.size()) + "." +
                                                   domain.substr(0, domain.find(':'));
}

// The predicate reads the image domain each time it is asked, so a redirect is judged by the
// setting of that moment, not by the one in force when the request was made.
pf::Ref<KRXURLImageRequest> KRXFlickrURLFactory::imageRequestForURL(const pf::URL& url) {
    return pf::make<KRXURLImageRequest>(url, pf::Value(),
                                        [](const pf::URL& target) { return isServiceImageURL(target.absoluteString()); });
}

// Put together from scheme, host, port and path instead of cutting the full text. The query is
// thus never included, and with it the application key that URLForParameters places there.
std::string KRXFlickrURLFactory::loggableURL(const pf::URL& url) {
    if (url.isNull()) return "(none)";
    std::string text = url.scheme() + "://" + url.host();
    if (url.port() > 0) text += ":" + std::to_string(url.port());
    return text + url.percentEncodedPath();
}
