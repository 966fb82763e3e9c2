#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/FileSystem.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pf {

class PreferenceDomain;
class SystemAccount;

inline constexpr const char* kSystemAccountErrorDomain = "com.zelto.accounts";
// Codes of that domain: the service refused the request (see the answer's status and protocol
// error); no service address the credentials may go to; the answer made no sense; the record
// cannot be saved.
inline constexpr int64_t kSystemAccountErrorRefused = 1;
inline constexpr int64_t kSystemAccountErrorNoService = 2;
inline constexpr int64_t kSystemAccountErrorBadAnswer = 3;
inline constexpr int64_t kSystemAccountErrorNotSaved = 4;

// The protocol errors of the cloud account service, as its answers name them.
inline constexpr const char* kCloudProtocolErrorUnsupportedDevice = "unsupportedDevice";
inline constexpr const char* kCloudProtocolErrorInvalidSignature = "invalidSignature";
inline constexpr const char* kCloudProtocolErrorRegionDenied = "regionDenied";
inline constexpr const char* kCloudProtocolErrorAccountDisabled = "accountDisabled";
inline constexpr const char* kCloudProtocolErrorMissingInformation = "missingInformation";
inline constexpr const char* kCloudProtocolErrorTermsUpdate = "termsUpdate";
inline constexpr const char* kCloudProtocolErrorInvalidTwoStepToken = "invalidTwoStepToken";

// The outcome of one request of the account services: success, the HTTP status (0 when no
// answer came) and the service's protocol-error value ("" when it named none).
struct SystemAccountAnswer {
    bool success = false;
    int statusCode = 0;
    std::string protocolError;
    Ref<Error> error;
    Value body;  // the answer's JSON object (null when there was none)
};
using SystemAccountCompletion = std::function<void(const SystemAccountAnswer& answer)>;

// The box's system account store: the account records by person identifier, and the cloud
// account services that register, update and save them. The services speak JSON to the address
// set with setServiceURL; a password or token goes only to https or to http on 127.0.0.1 (the
// loopback stand-ins), otherwise no request is made and the completion reports kNoService.
// Completions run on a background queue. Tokens go to the keychain, never into a log.
//
// A kept store writes its records (without passwords or tokens) to a property-list file on every
// save and removal and reads them back when it is made; the authentication and two-step tokens
// are keychain items, so they outlive a restart by themselves. A file that cannot be read is set
// aside with a log line and the store starts empty. Thread-safe.
class SystemAccountStore final : public Object {
public:
    // The box's store, kept under the box root in force: when the root changes (a test's own
    // root), it holds that root's records from then on.
    static Ref<SystemAccountStore> sharedInstance();
    // The records file of the box's store.
    static constexpr const char* kRecordsPath = "/var/mobile/Library/Accounts/SystemAccounts.plist";

    // Memory only.
    SystemAccountStore();
    // Kept in the file at `recordsPath`, whose records it reads now.
    explicit SystemAccountStore(std::string recordsPath);

    // The lock every record's fields are read and written under.
    static std::mutex& recordLock();

    // Null when the store holds no account for the person.
    Ref<SystemAccount> accountForPersonID(const std::string& personID) const;
    // The account marked primary; null when none is.
    Ref<SystemAccount> primaryAccount() const;

    void setServiceURL(std::string url);
    std::string serviceURL() const;
    // Whether credentials may be sent to `url`.
    static bool mayCarryCredentials(const std::string& url);

    // A new record of the cloud type, not yet in the store.
    Ref<SystemAccount> newCloudAccount(const std::string& username, const std::optional<std::string>& password,
                                       bool primary);
    // Asks the service for the account of the record's user name and credential (and, when the
    // box holds one for the user, its two-step token); on success the record takes the person
    // identifier, the service's facts and the token.
    void registerAccount(const Ref<SystemAccount>& account, SystemAccountCompletion completion);
    // The same for a record the service knows: its credential when it has a new one.
    void updateAccountProperties(const Ref<SystemAccount>& account, SystemAccountCompletion completion);
    // Keeps the record in the store; fails for a record without a person identifier.
    void saveAccount(const Ref<SystemAccount>& account, SystemAccountCompletion completion);
    // Drops the record and its token; the completion may be empty.
    void removeAccount(const Ref<SystemAccount>& account, SystemAccountCompletion completion);

    // The two-step token the service gave for a user name after a verified code.
    void setTwoStepTokenForUsername(const std::string& username, std::string token);
    std::optional<std::string> twoStepTokenForUsername(const std::string& username) const;

    // Posts `body` as JSON to the service's `path` (or to `url` when it is absolute).
    void postJSON(const std::string& pathOrURL, const Value& body, SystemAccountCompletion completion) const;

    // Tests: adds (or replaces) an account; `dataclassProperties` maps data classes to their
    // properties dictionaries; a token, when given, goes to the keychain.
    Ref<SystemAccount> addAccountForTesting(const std::string& personID, const std::string& firstName,
                                            const std::string& lastName, const std::string& primaryEmail,
                                            const Value& dataclassProperties,
                                            const std::optional<std::string>& authenticationToken);
    void removeAllAccountsForTesting();

    // The keychain item names of a person's token, and of a user name's two-step token.
    static constexpr const char* kTokenService = "com.zelto.vimmera.account-token";
    static constexpr const char* kTwoStepTokenService = "com.zelto.vimmera.two-step-token";
    static void storeToken(const std::string& personID, const std::optional<std::string>& token);
    static std::optional<std::string> tokenForPerson(const std::string& personID);

private:
    struct FollowsBoxRoot {};

public:
    explicit SystemAccountStore(FollowsBoxRoot);  // only sharedInstance() can name the tag

private:
    ~SystemAccountStore() override;
    void sendAccount(const char* path, const Ref<SystemAccount>& account, bool includeIdentity,
                     SystemAccountCompletion completion);
    void followBoxRootLocked() const;
    void loadLocked() const;
    // Writes the records as they are now; false (logged) when the file could not be written.
    bool writeRecords() const;

    mutable std::mutex _writeMutex;  // taken before _mutex: one write at a time, in order
    mutable std::mutex _mutex;
    mutable std::map<std::string, Ref<SystemAccount>> _accounts;
    mutable Ref<PreferenceDomain> _records;  // null: memory only
    const bool _followsBoxRoot = false;
    mutable BoxRootWatch _boxRoot;
    std::string _serviceURL;
};

}  // namespace pf
