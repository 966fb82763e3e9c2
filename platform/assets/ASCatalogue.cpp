/*
 * Fetches an asset type's catalogue over https, verifies its detached signature and returns the
 * entries that pass their checks. fetchCatalogue looks up the server URL in the preferences, loads
 * the document and its signature, and hands both to catalogueEntries, which verifies before
 * parseCatalogue reads anything. The loader and request builder here also serve the payload
 * downloads in ASAsset. The test hooks are shared state under hooksMutex.
 */
#include "platform/assets/ASCatalogue.h"

#include "platform/assets/ASConstants.h"
#include "platform/base/Digest.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/ServicePreferences.h"
#include "platform/services/KRXLog.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <mutex>

namespace {

constexpr const char* kAssetsDomain = "com.zelto.assets";

// The key given at configure time (VIMMERA_UPDATE_SIGNING_KEY), empty without one. A root with
// an update-signing key of its own trusts that key in its place.
constexpr const char* kBuiltInSigningKey =
#include "platform/assets/ASBuiltInSigningKey.inc"
    ;

// Guards the two test overrides below; readers copy the value out and release the lock before any
// file or network work.
std::mutex hooksMutex;
std::optional<std::string> testSigningKey;
std::string testTrustAnchorFile;

// Tries the test key, then the root's key file, then the built-in key. A root key file that is
// named but unreadable or empty yields no key at all instead of falling back to the built-in one,
// so catalogues are refused.
std::string signingKeyPEM() {
    {
        std::lock_guard lock(hooksMutex);
        if (testSigningKey) return *testSigningKey;
    }
    std::string rootKey = pf::services::rootTrustFile(pf::services::kRootUpdateSigningKey);
    if (!rootKey.empty()) {
        auto pem = pf::readTextFile(rootKey);
        if (pem && !pem->empty()) return *pem;
        _KRXLog(3, kKRXSystemLog, "Update catalogues: cannot read the root's signing key %@", rootKey);
        return "";
    }
    return kBuiltInSigningKey;
}

// Logs the reason as well as returning it, so a refusal leaves a trace even when the caller passed
// no error pointer.
pf::Ref<pf::Error> refuse(int64_t code, const std::string& reason) {
    _KRXLog(3, kKRXSystemLog, "Update catalogue refused: %@", reason);
    return pf::Error::withDescription(ASErrorDomain, code, reason);
}

// Checks the signature over the document's exact bytes, so even a change of white space makes it
// fail. An unreadable PEM text or a key of another type gives false.
bool signatureVerifies(const std::string& pem, std::string_view document, std::string_view signature) {
    // The BIO reads from pem's own memory without copying it, so pem has to outlive the BIO.
    BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
    if (!bio) return false;
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key) return false;
    bool ok = false;
    if (EVP_PKEY_id(key) == EVP_PKEY_ED25519) {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        // Ed25519 hashes internally, so OpenSSL wants a null digest here and the whole message in
        // one call.
        ok = context && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1 &&
             EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                              reinterpret_cast<const unsigned char*>(document.data()), document.size()) == 1;
        EVP_MD_CTX_free(context);
    }
    EVP_PKEY_free(key);
    return ok;
}

// Zero is accepted; a missing, negative or non-integer value is not.
bool isSize(const pf::Value& value) { return value.isInteger() && value.intValue() >= 0; }

// 64 characters are 32 bytes in hex, the length of a SHA-256 digest; the conversion rejects
// anything that is not hex.
bool isDigest(const pf::Value& value) {
    if (!value.isString() || value.stringValue().size() != 64) return false;
    return pf::bytesFromHexString(value.stringValue()).has_value();
}

// The entry with its URLs absolute, or null when it cannot be used.
pf::Value checkedEntry(pf::Value entry, const pf::URL& base, std::string* reason) {
    if (!entry.isDictionary()) {
        *reason = "entry is not a dictionary";
        return {};
    }
    // A relative URL takes its scheme from the catalogue's address and passes, while an absolute
    // http one is refused by the check below.
    pf::URL payload = pf::URL::URLWithStringRelativeToURL(entry[ASAttributePayloadURL].stringValue(), base);
    if (payload.scheme() != "https") {
        *reason = "payload URL is not https";
        return {};
    }
    if (!isDigest(entry[ASAttributePayloadSHA256]) || !isSize(entry[ASAttributeDownloadSize]) ||
        !isSize(entry[ASAttributeUnarchivedSize])) {
        *reason = "payload digest or sizes missing";
        return {};
    }
    entry.setObjectForKey(payload.absoluteString(), ASAttributePayloadURL);
    // The digest later names the asset's folder and is compared as text, so "AB" and "ab" must not
    // count as different.
    entry.setObjectForKey(pf::lowercase(entry[ASAttributePayloadSHA256].stringValue()), ASAttributePayloadSHA256);
    // The brain keys are optional as a group: without the URL the entry passes, but with it the
    // digest and size must be valid too, or the whole entry is refused.
    if (entry.containsKey(ASAttributeBrainURL)) {
        pf::URL brain = pf::URL::URLWithStringRelativeToURL(entry[ASAttributeBrainURL].stringValue(), base);
        if (brain.scheme() != "https" || !isDigest(entry[ASAttributeBrainSHA256]) || !isSize(entry[ASAttributeBrainSize])) {
            *reason = "brain URL, digest or size unusable";
            return {};
        }
        entry.setObjectForKey(brain.absoluteString(), ASAttributeBrainURL);
        entry.setObjectForKey(pf::lowercase(entry[ASAttributeBrainSHA256].stringValue()), ASAttributeBrainSHA256);
    }
    return entry;
}

// Blocks until the body is complete. Only status 200 with a body counts as success; when there is
// neither a response nor an error, the reason reads "status 0".
std::optional<std::string> load(const pf::URL& url, pf::Ref<pf::Error>* error) {
    pf::Ref<pf::HTTPURLResponse> response;
    pf::Ref<pf::Error> loadError;
    auto body = as::loader()->sendSynchronousRequest(as::requestForURL(url), &response, &loadError);
    if (!body || !response || response->statusCode() != 200) {
        std::string reason = loadError ? loadError->description()
                                       : pf::format("status %d", response ? response->statusCode() : 0);
        pf::setError(error, refuse(kASErrorCatalogueUnavailable, pf::format("%@ could not be loaded (%@)",
                                                                             url.absoluteString(), reason)));
        return std::nullopt;
    }
    return std::string(body->begin(), body->end());
}

}  // namespace

// Returns "" on failure, which fetchCatalogue takes as its sign to stop. A value that is not a
// string counts as no URL.
std::string ASServerURLForAssetType(std::string_view assetType, pf::Ref<pf::Error>* error) {
    pf::Value url = pf::PreferenceStore::sharedInstance()->copyAppValue(assetType, kAssetsDomain);
    if (!url.isString() || url.stringValue().empty()) {
        pf::setError(error, pf::Error::withDescription(ASErrorDomain, kASErrorNoServerURL,
                                                       pf::format("no server URL for %@", std::string(assetType))));
        return "";
    }
    return url.stringValue();
}

// An empty URL is stored as a null value rather than as an empty string.
void ASSetAssetServerURLForAssetType(std::string_view url, std::string_view assetType) {
    auto store = pf::PreferenceStore::sharedInstance();
    store->setAppValue(assetType, url.empty() ? pf::Value() : pf::Value(url), kAssetsDomain);
    (void)store->appSynchronize(kAssetsDomain);
}

namespace as {

// Looks the key up afresh on each call, so it may read the root's key file and log a failure.
bool hasSigningKey() { return !signingKeyPEM().empty(); }

// Passing nullopt brings back the ordinary lookup. An empty string is still an override and makes
// catalogueEntries refuse as if there were no key.
void setSigningKeyForTesting(std::optional<std::string> pem) {
    std::lock_guard lock(hooksMutex);
    testSigningKey = std::move(pem);
}

void setExtraTrustAnchorFileForTesting(std::string path) {
    std::lock_guard lock(hooksMutex);
    testTrustAnchorFile = std::move(path);
}

// One loader for the whole process, created on the first call.
pf::Ref<pf::URLLoader> loader() {
    static pf::Ref<pf::URLLoader>& shared = pf::neverDestroyed(pf::make<pf::URLLoader>(nullptr, nullptr));
    return shared;
}

pf::URLRequest requestForURL(const pf::URL& url) {
    pf::URLRequest request(url);
    std::string anchors;
    {
        std::lock_guard lock(hooksMutex);
        anchors = testTrustAnchorFile;
    }
    // The test file takes precedence over the root's anchors; with neither, the request goes out
    // as constructed.
    if (anchors.empty()) anchors = pf::services::rootTrustFile(pf::services::kRootTrustAnchors);
    if (!anchors.empty()) request.setExtraTrustAnchorFile(anchors);
    return request;
}

// Does not look at the signature, so data from the network has to come through catalogueEntries.
// Bad entries are left out one by one: of three entries with one http payload, two are returned.
// If none is usable the result is an empty array, while nullopt means the document itself was
// refused.
std::optional<pf::Value::Array> parseCatalogue(std::string_view document, const pf::URL& base, pf::Ref<pf::Error>* error) {
    pf::Ref<pf::Error> readError;
    pf::Value root = pf::propertyListWithData(document, &readError);
    if (!root.isDictionary() || !root["Assets"].isArray()) {
        pf::setError(error, refuse(kASErrorCatalogueMalformed, "not a catalogue property list"));
        return std::nullopt;
    }
    pf::Value::Array entries;
    for (const pf::Value& entry : root["Assets"].arrayValue()) {
        std::string reason;
        pf::Value checked = checkedEntry(entry, base, &reason);
        if (checked.isNull()) {
            _KRXLog(3, kKRXSystemLog, "Update catalogue entry left out: %@", reason);
            continue;
        }
        entries.push_back(std::move(checked));
    }
    return entries;
}

std::optional<pf::Value::Array> catalogueEntries(std::string_view document, std::string_view signature,
                                                 const pf::URL& base, pf::Ref<pf::Error>* error) {
    std::string key = signingKeyPEM();
    if (key.empty()) {
        _KRXLog(3, kKRXSystemLog, "Update catalogue refused: no signing key built in.");
        pf::setError(error, pf::Error::withDescription(ASErrorDomain, kASErrorCatalogueSignatureRefused,
                                                       "no signing key built in"));
        return std::nullopt;
    }
    // Verification comes before parsing, so the property list reader is not given a document whose
    // signature fails.
    if (!signatureVerifies(key, document, signature)) {
        pf::setError(error, refuse(kASErrorCatalogueSignatureRefused, "signature does not verify"));
        return std::nullopt;
    }
    return parseCatalogue(document, base, error);
}

// Each step sets the error and ends the fetch if it fails. The catalogue's own URL is passed on as
// the base for relative URLs in its entries.
std::optional<pf::Value::Array> fetchCatalogue(std::string_view assetType, pf::Ref<pf::Error>* error) {
    std::string server = ASServerURLForAssetType(assetType, error);
    if (server.empty()) return std::nullopt;
    pf::URL url = pf::URL::URLWithString(server);
    if (url.scheme() != "https") {
        pf::setError(error, refuse(kASErrorInsecureURL, pf::format("server URL %@ is not https", server)));
        return std::nullopt;
    }
    auto document = load(url, error);
    if (!document) return std::nullopt;
    // The signature is expected beside the catalogue, under the same address with ".sig" added,
    // and is used as raw bytes.
    auto signature = load(pf::URL::URLWithString(server + ".sig"), error);
    if (!signature) return std::nullopt;
    return catalogueEntries(*document, *signature, url, error);
}

}  // namespace as
