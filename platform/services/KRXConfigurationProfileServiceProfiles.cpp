/*
 * Verifies signed profile data against the anchor certificates, turns it into a property list and
 * keeps each installed profile as one file named by its UUID. Installing and inspecting share
 * checkedPropertyList, which reads a property list out of the data only after the signature holds.
 * Installed profiles are read from disk on each call; no list is cached. One mutex, folderLock,
 * covers installs, removals and the queue, and helpers ending in Locked expect it to be held.
 * After an install or removal the Wi-Fi lists are rebuilt from the files present, then the change
 * is announced.
 */
#include "platform/services/KRXConfigurationProfileService.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <set>

namespace KRXConfigurationProfileService {
namespace {

// Profile data larger than this is no profile.
constexpr size_t kMaxProfileBytes = 4 * 1024 * 1024;

// Not recursive: code that holds it must call readInstalledLocked rather than installedProfiles or
// profileWithUUID, which would lock again and deadlock. As a function static it is made on first
// use, whichever thread comes first.
std::mutex& folderLock() {
    static std::mutex lock;
    return lock;
}

pf::Ref<pf::Error> profileError(int64_t code, const std::string& description) {
    return pf::Error::withDescription(kKRXConfigurationProfileErrorDomain, code, description);
}

// Also used for plain files directly under the profiles folder, such as
// "CloudConfiguration.plist".
std::string folder(const char* name) { return profilesFolder() + "/" + name; }

// The parent comes first in the list, since the other three lie inside it.
bool ensureFolders(pf::Ref<pf::Error>* error) {
    for (const std::string& path : {profilesFolder(), folder("Installed"), folder("Queue"), folder("Stored")})
        if (!pf::createPrivateDirectory(path, error)) return false;
    return true;
}

// The certificates the box trusts to sign profiles; none by default.
std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> anchorStore() {
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
    const std::string anchors = pf::boxPath("etc/ConfigurationProfiles/Anchors");
    auto names = pf::contentsOfDirectory(anchors);
    // Without the folder the store stays empty, and no signature verifies against an empty store.
    if (!names) return store;
    for (const std::string& name : *names) {
        auto pem = pf::readRegularFileNoFollow(anchors + "/" + name, 1024 * 1024);
        if (!pem) continue;
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem->data(), int(pem->size())), BIO_free);
        // One file may hold several certificates; reading goes on until no further PEM block can
        // be parsed.
        while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
            X509_STORE_add_cert(store.get(), certificate);
            // The store took its own reference in X509_STORE_add_cert, so the one from reading is
            // released here.
            X509_free(certificate);
        }
    }
    return store;
}

// What the service records beside the profile's own keys in its installed copy.
constexpr const char* kSignerKey = "KRXInstalledSignerCommonName";
constexpr const char* kInstallDateKey = "KRXInstalledDate";

struct Verified {
    pf::Bytes content;
    std::string signer;  // the common name of the first signer
};

std::string commonName(X509* certificate) {
    X509_NAME* subject = certificate ? X509_get_subject_name(certificate) : nullptr;
    int index = subject ? X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
    if (index < 0) return std::string();
    ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    unsigned char* text = nullptr;
    // Converts whatever string type the certificate uses into a newly allocated UTF-8 buffer,
    // which has to go back through OPENSSL_free. A negative length means failure, with no buffer
    // to free.
    int length = ASN1_STRING_to_UTF8(&text, value);
    if (length < 0) return std::string();
    std::string name(reinterpret_cast<char*>(text), size_t(length));
    OPENSSL_free(text);
    return name;
}

// The signed content, when the signature verifies against the anchors.
std::optional<Verified> verifiedContent(const pf::Bytes& data) {
    // The size limit, 4194304 bytes, also keeps the cast to int below within range.
    if (data.empty() || data.size() > kMaxProfileBytes) return std::nullopt;
    std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(data.data(), int(data.size())), BIO_free);
    std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(d2i_CMS_bio(in.get(), nullptr),
                                                                       CMS_ContentInfo_free);
    if (!cms) return std::nullopt;
    auto store = anchorStore();
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
    // The null third-last content argument means the signed content must be embedded in the data,
    // and the signer's certificate is looked up among those the data carries. CMS_BINARY keeps the
    // content byte for byte, without text line-ending translation.
    if (CMS_verify(cms.get(), nullptr, store.get(), nullptr, out.get(), CMS_BINARY) != 1) return std::nullopt;
    char* bytes = nullptr;
    long length = BIO_get_mem_data(out.get(), &bytes);
    // BIO_get_mem_data only lends a pointer into the BIO's buffer, so the bytes are copied before
    // `out` is destroyed.
    Verified verified{pf::Bytes(bytes, bytes + std::max(0L, length)), std::string()};
    // The signers are known only after CMS_verify succeeded. The stack belongs to the caller but
    // the certificates in it do not, hence sk_X509_free and not a call that frees the elements
    // too.
    if (STACK_OF(X509)* signers = CMS_get0_signers(cms.get())) {
        if (sk_X509_num(signers) > 0) verified.signer = commonName(sk_X509_value(signers, 0));
        sk_X509_free(signers);
    }
    return verified;
}

std::optional<std::string> optionalString(const pf::Value& value) {
    if (!value.isString() || value.stringValue().empty()) return std::nullopt;
    return value.stringValue();
}

// Reads both freshly checked data and the installed copies, so it tolerates missing or mistyped
// keys and leaves the defaults. An empty uuid is how callers learn that the list is no usable
// profile.
Profile profileFromPropertyList(const pf::Value& plist) {
    Profile profile;
    profile.uuid = plist["PayloadUUID"].isString() ? plist["PayloadUUID"].stringValue() : std::string();
    profile.displayName = optionalString(plist["PayloadDisplayName"]).value_or(profile.uuid);
    profile.locked = plist["PayloadRemovalDisallowed"].boolValue();
    profile.description = optionalString(plist["PayloadDescription"]);
    profile.organization = optionalString(plist["PayloadOrganization"]);
    profile.signerSummary = optionalString(plist[kSignerKey]);
    if (plist[kInstallDateKey].isDate()) profile.installDate = plist[kInstallDateKey].dateValue();
    // A vector of pairs rather than a map, to keep the order in which types first appear. Two
    // payloads of one type named "Home" and "Office" become the single line "Home, Office".
    std::vector<std::pair<std::string, std::string>> byType;
    const pf::Value& payloads = plist["PayloadContent"];
    for (size_t i = 0; i < payloads.count(); ++i) {
        const pf::Value& payload = payloads[i];
        const pf::Value& ssid = payload["SSID_STR"];
        if (ssid.isString() && !ssid.stringValue().empty()) profile.wiFiSSIDs.push_back(ssid.stringValue());
        if (payload["PayloadRequiresRestart"].boolValue()) profile.needsRestart = true;
        std::string type = optionalString(payload["PayloadType"]).value_or("");
        // A payload without a display name is listed by its type; one with neither adds no line,
        // though its SSID and restart flag have already been counted.
        std::string name = optionalString(payload["PayloadDisplayName"]).value_or(type);
        if (name.empty()) continue;
        auto same = std::find_if(byType.begin(), byType.end(), [&](const auto& entry) { return entry.first == type; });
        if (same == byType.end()) byType.emplace_back(type, name);
        else same->second += ", " + name;
    }
    for (auto& entry : byType) profile.payloadSummaries.push_back(std::move(entry.second));
    return profile;
}

std::vector<Profile> readInstalledLocked() {
    std::vector<Profile> profiles;
    const std::string installed = folder("Installed");
    auto names = pf::contentsOfDirectory(installed);
    if (!names) return profiles;
    for (const std::string& name : *names) {
        pf::Value plist = pf::propertyListWithContentsOfFile(installed + "/" + name);
        Profile profile = profileFromPropertyList(plist);
        // The file name must equal the UUID inside. This passes over stray or unreadable files and
        // guarantees that profileWithUUID and removeProfileWithUUID mean the same file by the same
        // UUID.
        if (!profile.uuid.empty() && profile.uuid == name) profiles.push_back(std::move(profile));
    }
    return profiles;
}

// The network core reads both lists; every installed Wi-Fi payload is a managed network.
void writeWiFiListsLocked(const std::vector<Profile>& profiles) {
    // The set removes duplicates and sorts, so two profiles for the same network yield one entry.
    std::set<std::string> ssids;
    for (const Profile& profile : profiles) ssids.insert(profile.wiFiSSIDs.begin(), profile.wiFiSSIDs.end());
    pf::Value list = pf::Value::array();
    for (const std::string& ssid : ssids) list.append(pf::Value(ssid));
    auto preferences = KRXPreferences::preferencesForDomain(kKRXConfigurationProfileDomain);
    // With no networks left an empty array is written, replacing the old names; the readers of
    // these lists report it as absent.
    preferences->setObjectForKey(list, kKRXConfigurationInstalledWiFiPayloadSSIDsKey);
    preferences->setObjectForKey(list, kKRXConfigurationManagedWiFiNetworksKey);
    if (!preferences->synchronize()) _KRXLog(3, kKRXSystemLog, "Profiles: the managed networks were not written");
}

// The UUID becomes a file name, so the character check keeps it to one path component: "a/b" and
// ".hidden" are refused. The 36-character UUID form is not required. The lambda takes unsigned
// char because std::isalnum is undefined for negative values.
bool isUsableUUID(const std::string& uuid) {
    return !uuid.empty() && uuid.size() <= 128 && pf::isSafeFileName(uuid) &&
           std::all_of(uuid.begin(), uuid.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.'; }) &&
           uuid[0] != '.';
}

}  // namespace

std::string profilesFolder() { return pf::boxPath("var/db/ConfigurationProfiles"); }

std::vector<Profile> installedProfiles(int filterFlags) {
    if (!(filterFlags & kKRXProfileFilterInstalled)) return {};
    std::lock_guard lock(folderLock());
    return readInstalledLocked();
}

namespace {

// The profile's property list, signer recorded, when the data verifies and names a usable UUID.
std::optional<pf::Value> checkedPropertyList(const pf::Bytes& data, pf::Ref<pf::Error>* error) {
    std::optional<Verified> verified = verifiedContent(data);
    if (!verified) {
        if (error) *error = profileError(kKRXProfileErrorUnsigned, "The profile is not signed by a trusted signer.");
        return std::nullopt;
    }
    pf::Value plist = pf::propertyListWithData(verified->content);
    if (!plist.isDictionary() || !isUsableUUID(profileFromPropertyList(plist).uuid)) {
        if (error) *error = profileError(kKRXProfileErrorMalformed, "The profile has no usable PayloadUUID.");
        return std::nullopt;
    }
    // The profile's own keys cannot pose as what the service recorded.
    plist.removeObjectForKey(kInstallDateKey);
    plist.removeObjectForKey(kSignerKey);
    // A signer without a common name leaves the key out, and signerSummary is then empty although
    // the signature verified.
    if (!verified->signer.empty()) plist.setObjectForKey(pf::Value(verified->signer), kSignerKey);
    return plist;
}

void announceListChange() {
    if (!pf::SystemNotifications::postNotificationName(kKRXProfileListChangedNotification))
        _KRXLog(3, kKRXSystemLog, "Profiles: the list change was not announced");
}

}  // namespace

// The install date stays at its default here, because checkedPropertyList strips that key and only
// an install sets it.
std::optional<Profile> inspectProfileData(const pf::Bytes& data, pf::Ref<pf::Error>* error) {
    std::optional<pf::Value> plist = checkedPropertyList(data, error);
    if (!plist) return std::nullopt;
    return profileFromPropertyList(*plist);
}

bool installProfileData(const pf::Bytes& data, pf::Ref<pf::Error>* error, std::string* installedUUID) {
    std::optional<pf::Value> plist = checkedPropertyList(data, error);
    if (!plist) return false;
    plist->setObjectForKey(pf::Value(pf::Date::now()), kInstallDateKey);
    const std::string uuid = (*plist)["PayloadUUID"].stringValue();
    {
        std::lock_guard lock(folderLock());
        // Created before the write, since on a new box the "Installed" folder may not exist yet.
        if (!ensureFolders(error)) return false;
        auto written = pf::dataWithPropertyList(*plist, pf::PropertyListFormat::XML);
        if (!written || !pf::writeFileAtomically(folder("Installed") + "/" + uuid, *written, error, 0600)) {
            // An error already given by the file write is kept; the general one covers a failure
            // to serialize, which reports none itself.
            if (error && !*error) *error = profileError(kKRXProfileErrorWrite, "The profile could not be kept.");
            return false;
        }
        // Read back from disk rather than extended with the new profile: installing a UUID again
        // replaces its file, and networks found only in the old copy must drop out.
        writeWiFiListsLocked(readInstalledLocked());
    }
    _KRXForceLog(5, "GXLog", "Installed profile %@", uuid);
    if (installedUUID) *installedUUID = uuid;
    // Announced after the lock is released, so an observer that reads the list in response does
    // not meet a lock still held by this call.
    announceListChange();
    return true;
}

std::optional<Profile> profileWithUUID(const std::string& uuid) {
    if (!isUsableUUID(uuid)) return std::nullopt;
    std::lock_guard lock(folderLock());
    for (Profile& profile : readInstalledLocked())
        if (profile.uuid == uuid) return std::move(profile);
    return std::nullopt;
}

bool removeProfileWithUUID(const std::string& uuid, pf::Ref<pf::Error>* error) {
    {
        std::lock_guard lock(folderLock());
        const std::string path = folder("Installed") + "/" + uuid;
        // The UUID is checked first, so a name that could lead out of the folder never reaches the
        // file system.
        if (!isUsableUUID(uuid) || !pf::fileExists(path)) {
            if (error) *error = profileError(kKRXProfileErrorMalformed, "No such profile is installed.");
            return false;
        }
        if (!pf::removeItem(path, error)) return false;
        // Rebuilt from the remaining profiles, so an SSID that another installed profile also
        // carries stays managed.
        writeWiFiListsLocked(readInstalledLocked());
    }
    _KRXForceLog(5, "GXLog", "Removed profile %@", uuid);
    announceListChange();
    return true;
}

std::optional<pf::Bytes> takeHeadOfInstallationQueue() {
    std::lock_guard lock(folderLock());
    const std::string queue = folder("Queue");
    auto names = pf::contentsOfDirectory(queue);
    if (!names) return std::nullopt;
    for (const std::string& name : *names) {
        const std::string path = queue + "/" + name;
        // Read before the removal below, which destroys the queued copy. An entry that cannot be
        // read gives no data, and the loop moves on to the next.
        std::optional<pf::Bytes> data = pf::readRegularFileNoFollow(path, kMaxProfileBytes);
        // Taken off whatever it holds: a bad entry must not stop the queue.
        if (!pf::removeItem(path)) _KRXLog(3, kKRXSystemLog, "Profiles: a queued profile could not be removed");
        if (data) return data;
    }
    return std::nullopt;
}

pf::Value cloudConfigurationDetails() {
    pf::Value details = pf::propertyListWithContentsOfFile(folder("CloudConfiguration.plist"));
    // Anything but a dictionary becomes null, so callers have one case to test for.
    return details.isDictionary() ? details : pf::Value();
}

bool deviceRecordHasCloudConfiguration() {
    return cloudConfigurationDetails()["CloudConfigurationAvailable"].boolValue();
}

void retrieveStoredProfileDataForPurpose(int purpose, StoredProfileCompletion completion) {
    const std::string path = folder("Stored") + "/" + std::to_string(purpose);
    pf::DispatchQueue::global()->async([path, completion = std::move(completion)] {
        std::optional<pf::Bytes> data;
        {
            std::lock_guard lock(folderLock());
            data = pf::readRegularFileNoFollow(path, kMaxProfileBytes);
        }
        // Called outside the lock, so the completion may itself install the data or mark it as
        // installed.
        completion(std::move(data));
    });
}

// The record is an empty file beside the data: purpose 1 has its data in "Stored/1" and its mark
// in "Stored/1.installed". Its presence alone counts, so marking twice changes nothing.
bool markStoredProfileInstalledForPurpose(int purpose) {
    std::lock_guard lock(folderLock());
    if (!ensureFolders(nullptr)) return false;
    return pf::writeFileAtomically(folder("Stored") + "/" + std::to_string(purpose) + ".installed", std::string_view(),
                                   nullptr, 0600);
}

bool isStoredProfileInstalledForPurpose(int purpose) {
    return pf::fileExists(folder("Stored") + "/" + std::to_string(purpose) + ".installed");
}

// Like the installed mark, an empty file whose existence is the whole record.
bool setupAssistantDidFinish() {
    std::lock_guard lock(folderLock());
    if (!ensureFolders(nullptr)) return false;
    return pf::writeFileAtomically(folder("SetupAssistantFinished"), std::string_view(), nullptr, 0600);
}

}  // namespace KRXConfigurationProfileService
