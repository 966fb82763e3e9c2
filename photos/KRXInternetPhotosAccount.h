#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

class KRXInternetPhotosCollection;

// One account on a photo-sharing service, or one contact of such an account. Loads fill it on
// worker threads while screens read it on the main thread, so every property is read and written
// whole under the account's own lock; lists are replaced, never changed in place.
class KRXInternetPhotosAccount : public pf::Object {
public:
    KRXInternetPhotosAccount() = default;
    static pf::Ref<KRXInternetPhotosAccount> account();

    std::optional<std::string> accountName() const;
    void setAccountName(std::optional<std::string> name);
    // The service's identifier of the user; absent until looked up.
    std::optional<std::string> accountID() const;
    void setAccountID(std::optional<std::string> identifier);
    std::optional<std::string> displayName() const;
    // Stored without the blanks and line breaks around it.
    void setDisplayName(std::optional<std::string> name);
    std::vector<pf::Ref<KRXInternetPhotosAccount>> subAccounts() const;
    void setSubAccounts(std::vector<pf::Ref<KRXInternetPhotosAccount>> accounts);
    std::vector<pf::Ref<KRXInternetPhotosCollection>> mediaCollections() const;
    void setMediaCollections(std::vector<pf::Ref<KRXInternetPhotosCollection>> collections);
    // The collection whose key photo pictures the account.
    pf::Ref<KRXInternetPhotosCollection> lastModifiedCollection() const;
    void setLastModifiedCollection(pf::Ref<KRXInternetPhotosCollection> collection);
    std::optional<pf::Date> modDate() const;
    void setModDate(std::optional<pf::Date> date);
    // When the collections were last fetched.
    std::optional<pf::Date> lastCheckedDate() const;
    void setLastCheckedDate(std::optional<pf::Date> date);
    std::optional<std::string> accountIconPath() const;
    void setAccountIconPath(std::optional<std::string> path);

    std::string description() const override;

protected:
    ~KRXInternetPhotosAccount() override;

private:
    mutable std::mutex _lock;
    std::optional<std::string> _accountName;
    std::optional<std::string> _accountID;
    std::optional<std::string> _displayName;
    std::vector<pf::Ref<KRXInternetPhotosAccount>> _subAccounts;
    std::vector<pf::Ref<KRXInternetPhotosCollection>> _mediaCollections;
    pf::Ref<KRXInternetPhotosCollection> _lastModifiedCollection;
    std::optional<pf::Date> _modDate;
    std::optional<pf::Date> _lastCheckedDate;
    std::optional<std::string> _accountIconPath;
};
