/*
 * Keeps secret items in one file encrypted with AES-256-GCM under a key that lies in a file of its
 * own. Adding, finding, updating and deleting all go through withLockedItems, which takes the
 * mutex and the file lock, decrypts the whole file and hands the items to a body; a body that
 * changes them ends by writing the whole file back through store. Nothing is cached between calls,
 * so each one sees what other processes wrote, and a body that fails before store leaves the file
 * as it was.
 */
#include "platform/prefs/Keychain.h"

#include "platform/foundation/FileLock.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {

namespace {

// File layout: magic, 12-byte nonce, ciphertext of a binary property list (an array of item
// dictionaries), 16-byte tag. The magic is authenticated too.
constexpr char kMagic[4] = {'V', 'K', 'C', '1'};
constexpr size_t kNonceLength = 12;
constexpr size_t kTagLength = 16;
// AES-256 takes 32 bytes; key() accepts a key file of exactly this size.
constexpr size_t kKeyLength = 32;

// Returns false in every case, so that a failing method can report and return in one statement.
bool keychainError(Ref<Error>* error, int64_t code, const std::string& description) {
    setError(error, Error::withDescription(PFKeychainErrorDomain, code, description));
    return false;
}

// Never given a secret: only paths and what went wrong.
void logKeychainProblem(const std::string& message) {
    _KRXLog(1, kKRXSystemLog, "Keychain: %@", message);
}

// Plaintext and keys are wiped before their memory goes back.
struct WipedBytes : Bytes {
    using Bytes::Bytes;
    // Wipes only the buffer held at the end. Give the object its size when it is made: growing it
    // later would free the old buffer with its contents still in it.
    ~WipedBytes() {
        if (!empty()) OPENSSL_cleanse(data(), size());
    }
};

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A service or account left unset in the query matches any item, and each attribute in the query
// must be equal. A query with nothing set therefore selects every item, also for deleteItems.
bool matches(const KeychainItem& item, const KeychainQuery& query) {
    if (query.service && *query.service != item.service) return false;
    if (query.account && *query.account != item.account) return false;
    for (const auto& [key, value] : query.attributes.dictionaryValue())
        if (item.attributes[key] != value) return false;
    return true;
}

// Service, account and access group together make an item unique; other attributes and the secret
// do not count. addItem and updateItems both keep this rule.
bool sameIdentity(const KeychainItem& a, const KeychainItem& b) {
    return a.service == b.service && a.account == b.account &&
           a.attributes[kPFKeychainAccessGroupAttribute] ==
               b.attributes[kPFKeychainAccessGroupAttribute];
}

std::atomic<int> findFaultCountdown{0};

// True when this find is the one a test asked to fail.
bool findFaultFires() {
    int remaining = findFaultCountdown.load();
    while (remaining > 0) {
        // A failed exchange reloads remaining, so concurrent finds each take their own step. Set
        // to 2, the first find moves it to 1 and goes on, the second moves it to 0 and fails, and
        // later finds see 0 and pass.
        if (findFaultCountdown.compare_exchange_weak(remaining, remaining - 1)) return remaining == 1;
    }
    return false;
}

}  // namespace

void Keychain::setFindFaultForTesting(int nthCall) { findFaultCountdown.store(nthCall > 0 ? nthCall : 0); }

Ref<Keychain> Keychain::sharedInstance() {
    // One per box root, so that a root chosen after start-up (or a test's own) is honoured.
    static std::mutex mutex;
    static auto* keychains = new std::map<std::string, Ref<Keychain>>;  // lives until exit
    const std::string folder = boxPath("/var/db/keychain");
    std::lock_guard guard(mutex);
    // Creates an empty slot on first use of a folder, which the next lines fill while the mutex is
    // held, so two threads cannot make two objects for the same files.
    Ref<Keychain>& keychain = (*keychains)[folder];
    if (!keychain) keychain = make<Keychain>(folder + "/keychain.vkc", folder + "/box.key");
    return keychain;
}

Keychain::Keychain(std::string itemsPath, std::string keyPath)
    : _itemsPath(std::move(itemsPath)), _keyPath(std::move(keyPath)) {}

Keychain::~Keychain() = default;

std::string Keychain::description() const { return "<Keychain " + _itemsPath + ">"; }

// Copies the key into the caller's buffer, which both callers make a WipedBytes. Only store passes
// create, and it runs only after load succeeded. Since load fails when the items file exists
// without its key, a new key is made only when there is no items file that it could not decrypt.
bool Keychain::key(Bytes& key, bool create, Ref<Error>* error) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, so the key
    // is not read from wherever that points.
    int fd = ::open(_keyPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
        WipedBytes fresh(kKeyLength);
        if (RAND_bytes(fresh.data(), int(fresh.size())) != 1)
            return keychainError(error, kPFKeychainParameterError, "no random bytes for a key");
        if (!writeFileAtomically(_keyPath, fresh, error, 0600)) return false;
        key.assign(fresh.begin(), fresh.end());
        return true;
    }
    if (fd < 0) {
        // Reached only without create: load has found an items file, so a missing key means that
        // file cannot be read.
        if (errno == ENOENT)
            return keychainError(error, kPFKeychainCorruptError, "the keychain's key is missing");
        setError(error, Error::posix(errno, _keyPath));
        return false;
    }
    struct stat info;
    // Checks the opened descriptor and not the path, so the file examined is the one read below
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != off_t(kKeyLength)) {
        ::close(fd);
        return keychainError(error, kPFKeychainCorruptError, "the keychain's key is damaged");
    }
    // 077 covers every group and other permission bit: 0640 leaves 040 and is reset, 0600 leaves 0
    // and passes.
    if ((info.st_mode & 077) != 0) {
        // Someone widened the key's mode; take it back to the owner alone.
        logKeychainProblem("key file " + _keyPath + " was readable by others; mode reset to 0600");
        (void)::fchmod(fd, 0600);  // best effort: the key is still usable
    }
    WipedBytes bytes(kKeyLength);
    ssize_t n = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (n != ssize_t(kKeyLength))
        return keychainError(error, kPFKeychainCorruptError, "the keychain's key is damaged");
    key.assign(bytes.begin(), bytes.end());
    return true;
}

// Decrypts and parses the whole file. A file that does not exist is an empty keychain and
// succeeds; any other read failure is an error, since taking it for empty would let the next store
// overwrite the items. After a failure items may be partly filled and must not be used.
bool Keychain::load(std::vector<KeychainItem>& items, Ref<Error>* error) {
    items.clear();
    Ref<Error> readError;
    auto contents = readFile(_itemsPath, &readError);
    if (!contents) {
        if (isNoSuchFileError(readError.get())) return true;  // no items yet
        setError(error, readError);
        return false;
    }
    const Bytes& file = *contents;
    // The smallest file is 4 + 12 + 16 = 32 bytes. This check also keeps the subtraction for
    // cipherLength from wrapping below zero; a file of 100 bytes leaves 68 of ciphertext.
    if (file.size() < sizeof kMagic + kNonceLength + kTagLength ||
        memcmp(file.data(), kMagic, sizeof kMagic) != 0)
        return keychainError(error, kPFKeychainCorruptError, "the keychain file is damaged");
    WipedBytes keyBytes;
    if (!key(keyBytes, false, error)) return false;

    const uint8_t* nonce = file.data() + sizeof kMagic;
    const uint8_t* cipher = nonce + kNonceLength;
    const size_t cipherLength = file.size() - sizeof kMagic - kNonceLength - kTagLength;
    const uint8_t* tag = cipher + cipherLength;
    CipherContext context(EVP_CIPHER_CTX_new());
    // GCM output is as long as its input; the extra 16 bytes are one spare block for the decrypt
    // call.
    WipedBytes plain(cipherLength + 16);
    int length = 0, finalLength = 0;
    // The order matters to OpenSSL: cipher, nonce length, then key and nonce. The call with a null
    // output feeds the magic in as authenticated data. The tag has to be set before the final
    // call, which verifies it; until that succeeds the bytes in plain are unverified and must not
    // be parsed.
    bool ok = context &&
              EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceLength), nullptr) == 1 &&
              EVP_DecryptInit_ex(context.get(), nullptr, nullptr, keyBytes.data(), nonce) == 1 &&
              EVP_DecryptUpdate(context.get(), nullptr, &length,
                                reinterpret_cast<const uint8_t*>(kMagic), sizeof kMagic) == 1 &&
              EVP_DecryptUpdate(context.get(), plain.data(), &length, cipher, int(cipherLength)) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(kTagLength),
                                  const_cast<uint8_t*>(tag)) == 1 &&
              EVP_DecryptFinal_ex(context.get(), plain.data() + length, &finalLength) == 1;
    if (!ok)
        return keychainError(error, kPFKeychainCorruptError,
                             "the keychain file does not decrypt (damaged or tampered with)");
    plain.resize(size_t(length + finalLength));

    Value list = propertyListWithData(plain);
    if (!list.isArray())
        return keychainError(error, kPFKeychainCorruptError, "the keychain contents do not parse");
    for (const Value& entry : list.arrayValue()) {
        auto item = itemFromDictionary(entry, nullptr);
        // One bad item fails the whole load. Skipping it would make the next store write the file
        // back without it.
        if (!item) return keychainError(error, kPFKeychainCorruptError, "a keychain item is damaged");
        items.push_back(std::move(*item));
    }
    return true;
}

// Replaces the file with exactly the items given, so callers pass the full list and hold the lock
// from withLockedItems.
bool Keychain::store(const std::vector<KeychainItem>& items, Ref<Error>* error) {
    Value list = Value::array();
    for (const auto& item : items) list.append(dictionaryFromItem(item));
    auto encoded = dataWithPropertyList(list, PropertyListFormat::Binary, error);
    if (!encoded) return false;
    // The encoder's buffer is an ordinary one, so the plaintext moves into a wiped one and the
    // original is cleared at once, before any of the later steps can return early.
    WipedBytes plain(encoded->begin(), encoded->end());
    OPENSSL_cleanse(encoded->data(), encoded->size());

    WipedBytes keyBytes;
    if (!key(keyBytes, true, error)) return false;
    Bytes file(sizeof kMagic + kNonceLength + plain.size() + kTagLength);
    memcpy(file.data(), kMagic, sizeof kMagic);
    uint8_t* nonce = file.data() + sizeof kMagic;
    uint8_t* cipher = nonce + kNonceLength;
    // A fresh nonce for each write: the key stays the same, and GCM loses its protection when a
    // nonce is used twice with one key.
    if (RAND_bytes(nonce, int(kNonceLength)) != 1)
        return keychainError(error, kPFKeychainParameterError, "no random bytes for a nonce");
    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0, finalLength = 0;
    // Mirrors the steps in load, with the same magic as authenticated data. The ciphertext must be
    // as long as the plaintext, because the tag goes right behind it and load finds both by length
    // alone.
    bool ok = context &&
              EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceLength), nullptr) == 1 &&
              EVP_EncryptInit_ex(context.get(), nullptr, nullptr, keyBytes.data(), nonce) == 1 &&
              EVP_EncryptUpdate(context.get(), nullptr, &length,
                                reinterpret_cast<const uint8_t*>(kMagic), sizeof kMagic) == 1 &&
              EVP_EncryptUpdate(context.get(), cipher, &length, plain.data(), int(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(context.get(), cipher + length, &finalLength) == 1 &&
              size_t(length + finalLength) == plain.size() &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, int(kTagLength),
                                  cipher + plain.size()) == 1;
    if (!ok) return keychainError(error, kPFKeychainParameterError, "encryption failed");
    // Done under the file lock, so another process that keeps to that lock is not in the middle of
    // its own write here.
    removeStaleTemporaryFiles(folderOf(_itemsPath));
    return writeFileAtomically(_itemsPath, file, error, 0600);
}

bool Keychain::withLockedItems(Ref<Error>* error,
                               const std::function<bool(std::vector<KeychainItem>&)>& body) {
    std::lock_guard guard(_mutex);
    // The mutex keeps this object's threads apart and the file lock keeps processes apart. The
    // lock has a file of its own because the items file is replaced by each store.
    FileLock lock(folderOf(_itemsPath) + "/.keychain.lock", 0700);
    if (!lock.isHeld()) {
        setError(error, lock.error());
        return false;
    }
    std::vector<KeychainItem> items;
    if (!load(items, error)) return false;
    // The body's result is the result of the whole call. Its changes to items last only if it
    // calls store.
    return body(items);
}

bool Keychain::addItem(const KeychainItem& item, Ref<Error>* error) {
    if (!item.attributes.isDictionary() && !item.attributes.isNull())
        return keychainError(error, kPFKeychainParameterError, "attributes must be a dictionary");
    // The duplicate check and the write share one locked pass, so two callers adding the same item
    // cannot both succeed.
    return withLockedItems(error, [&](std::vector<KeychainItem>& items) {
        for (const auto& existing : items)
            if (sameIdentity(existing, item))
                return keychainError(error, kPFKeychainDuplicateItemError, "the item already exists");
        KeychainItem added = item;
        if (added.attributes.isNull()) added.attributes = Value::dictionary();
        // Replaces any dates the caller set, and one reading of the clock makes both equal.
        added.creationDate = added.modificationDate = Date::now();
        items.push_back(std::move(added));
        return store(items, error);
    });
}

// Has three outcomes: nullopt when the keychain could not be read, an empty list with the
// not-found error when nothing matches, and otherwise the matches. Callers that must tell "none"
// from "unreadable" have to look at the optional as well as the list.
std::optional<std::vector<KeychainItem>> Keychain::findItems(const KeychainQuery& query,
                                                             Ref<Error>* error) {
    if (findFaultFires()) {
        setError(error, Error::posix(EIO, _itemsPath));
        return std::nullopt;
    }
    std::vector<KeychainItem> found;
    bool read = withLockedItems(error, [&](std::vector<KeychainItem>& items) {
        // Moving the items out is fine because this list is the call's own copy and is not stored
        // again.
        for (auto& item : items)
            if (matches(item, query)) found.push_back(std::move(item));
        return true;
    });
    if (!read) return std::nullopt;
    if (found.empty())
        keychainError(error, kPFKeychainItemNotFoundError, "no matching item");
    return found;
}

// Takes the first match in file order, which is the order of adding, and folds both "none" and
// "unreadable" into nullopt; only the error tells them apart.
std::optional<KeychainItem> Keychain::findItem(const KeychainQuery& query, Ref<Error>* error) {
    auto found = findItems(query, error);
    if (!found || found->empty()) return std::nullopt;
    return std::move(found->front());
}

// Changes every matching item. An absent secret keeps the old one, while a present but empty one
// replaces it.
bool Keychain::updateItems(const KeychainQuery& query, const std::optional<Bytes>& secret,
                           const Value& attributesToSet, Ref<Error>* error) {
    return withLockedItems(error, [&](std::vector<KeychainItem>& items) {
        bool any = false;
        for (auto& item : items) {
            if (!matches(item, query)) continue;
            any = true;
            if (secret) item.secret = *secret;
            for (const auto& [key, value] : attributesToSet.dictionaryValue()) {
                // A null value stands for removal of that attribute; others are added or replaced.
                if (value.isNull()) item.attributes.removeObjectForKey(key);
                else item.attributes.setObjectForKey(value, key);
            }
            item.modificationDate = Date::now();
        }
        if (!any) return keychainError(error, kPFKeychainItemNotFoundError, "no matching item");
        // Runs after all changes, since a clash may come from two items changed together. If two
        // items differ only in access group and the update gives both the same group, the call
        // fails here before store and the file keeps both as they were.
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t j = i + 1; j < items.size(); ++j)
                if (sameIdentity(items[i], items[j]))
                    return keychainError(error, kPFKeychainDuplicateItemError,
                                         "the change would make two items the same");
        return store(items, error);
    });
}

bool Keychain::deleteItems(const KeychainQuery& query, Ref<Error>* error) {
    return withLockedItems(error, [&](std::vector<KeychainItem>& items) {
        size_t before = items.size();
        std::erase_if(items, [&](const KeychainItem& item) { return matches(item, query); });
        // No match is an error and skips the write. Deleting the last item is not: store then
        // writes an empty list and the key stays in use.
        if (items.size() == before)
            return keychainError(error, kPFKeychainItemNotFoundError, "no matching item");
        return store(items, error);
    });
}

// The item's own fields are set after the attributes, so they win if an attribute has one of the
// reserved keys.
Value Keychain::dictionaryFromItem(const KeychainItem& item) {
    Value dictionary = item.attributes.isDictionary() ? item.attributes : Value::dictionary();
    dictionary.setObjectForKey(item.service, kPFKeychainServiceKey);
    dictionary.setObjectForKey(item.account, kPFKeychainAccountKey);
    dictionary.setObjectForKey(item.secret, kPFKeychainDataKey);
    dictionary.setObjectForKey(item.creationDate, kPFKeychainCreationDateKey);
    dictionary.setObjectForKey(item.modificationDate, kPFKeychainModificationDateKey);
    return dictionary;
}

std::optional<KeychainItem> Keychain::itemFromDictionary(const Value& dictionary,
                                                         Ref<Error>* error) {
    if (!dictionary.isDictionary()) {
        keychainError(error, kPFKeychainParameterError, "an item must be a dictionary");
        return std::nullopt;
    }
    const Value& service = dictionary[kPFKeychainServiceKey];
    const Value& account = dictionary[kPFKeychainAccountKey];
    const Value& data = dictionary[kPFKeychainDataKey];
    // A missing service, account or secret is accepted, but one of another type is refused, so a
    // damaged entry is not quietly read as empty.
    if ((!service.isString() && !service.isNull()) || (!account.isString() && !account.isNull()) ||
        (!data.isData() && !data.isNull())) {
        keychainError(error, kPFKeychainParameterError, "an item has attributes of the wrong type");
        return std::nullopt;
    }
    KeychainItem item;
    item.service = service.stringValue();
    item.account = account.stringValue();
    item.secret = data.dataValue();
    item.creationDate = dictionary[kPFKeychainCreationDateKey].dateValue();
    item.modificationDate = dictionary[kPFKeychainModificationDateKey].dateValue();
    item.attributes = dictionary;
    // Undoes the merge in dictionaryFromItem: the reserved keys already sit in their fields, and
    // what is left are the attributes alone.
    for (const char* key : {kPFKeychainServiceKey, kPFKeychainAccountKey, kPFKeychainDataKey,
                            kPFKeychainCreationDateKey, kPFKeychainModificationDateKey})
        item.attributes.removeObjectForKey(key);
    return item;
}

}  // namespace pf
