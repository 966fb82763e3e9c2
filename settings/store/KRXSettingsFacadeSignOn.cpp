// The facade's internal sign-on credentials: one keychain item, checked through the maker's
// sign-on library on internal builds only.
#include "settings/store/KRXSettingsFacade.h"

#include "platform/base/Error.h"
#include "platform/prefs/Keychain.h"
#include "platform/services/KRXLog.h"

#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

#ifndef VIMMERA_SIGNON_LIBRARY_PATH
#define VIMMERA_SIGNON_LIBRARY_PATH ""
#endif

namespace {

constexpr const char* kSignOnService = "ZeltoConnect";
// The item's generic attribute: 22 upper-case characters in the form of a domain name.
constexpr std::string_view kSignOnItemID = "COM.ZELTO.CONNECT.AUTH";
static_assert(kSignOnItemID.size() == 22);

pf::KeychainQuery signOnQuery() {
    pf::KeychainQuery query;
    query.service = kSignOnService;
    query.attributes = pf::Value::dictionary(
        {{pf::kPFKeychainGenericAttribute, pf::Value::data(kSignOnItemID.data(), kSignOnItemID.size())}});
    return query;
}

// The sign-on library's ticket call: status 0 with a ticket and no error means valid. The ticket
// and the error text are the library's malloc'd memory.
using TicketFunction = int (*)(const char* account, const char* password, void** ticket, char** error);
constexpr const char* kTicketFunctionName = "KRXSignOnCopyTicket";

// Only a library that nobody but root can have changed is loaded.
bool isTrustedLibrary(const std::string& path) {
    if (path.empty() || path.front() != '/') return false;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

void KRXSettingsFacade::zeltoConnectIDPassword(std::string* accountName, std::string* password) {
    pf::Ref<pf::Error> error;
    auto item = pf::Keychain::sharedInstance()->findItem(signOnQuery(), &error);
    if (!item) {
        if (!error || error->code() != pf::kPFKeychainItemNotFoundError)
            _KRXLog(3, kKRXSystemLog, "Failed to get ZeltoConnect credentials [%d]", error ? int(error->code()) : 0);
        return;
    }
    if (!item->account.empty()) {
        if (accountName) *accountName = item->account;
    } else {
        _KRXLog(3, kKRXSystemLog, "Failed to get ZeltoConnect account string (%@)", item->account);
    }
    if (!item->secret.empty()) {
        if (password) *password = std::string(item->secret.begin(), item->secret.end());
    } else {
        _KRXLog(3, kKRXSystemLog, "Failed to get ZeltoConnect password");
    }
}

bool KRXSettingsFacade::setZeltoConnectIDPassword(const std::optional<std::string>& accountName,
                                                  const std::optional<std::string>& password) {
    auto keychain = pf::Keychain::sharedInstance();
    pf::Ref<pf::Error> error;
    auto existing = keychain->findItem(signOnQuery(), &error);
    if (!existing && error && error->code() != pf::kPFKeychainItemNotFoundError) {
        _KRXLog(3, kKRXSystemLog, "Failed to get ZeltoConnect credentials [%d]", int(error->code()));
        return false;
    }
    error = nullptr;
    if (!accountName && !password) {
        if (keychain->deleteItems(signOnQuery(), &error) || (error && error->code() == pf::kPFKeychainItemNotFoundError))
            return true;
        _KRXLog(3, kKRXSystemLog, "Failed to remove ZeltoConnect data [%d]", error ? int(error->code()) : 0);
        return false;
    }
    std::string account = accountName.value_or("");
    pf::Bytes data;
    if (password) data.assign(password->begin(), password->end());
    if (existing && existing->account == account) {
        if (keychain->updateItems(signOnQuery(), data, pf::Value::dictionary(), &error)) return true;
        _KRXLog(3, kKRXSystemLog, "Failed to update ZeltoConnect data [%d]", error ? int(error->code()) : 0);
        return false;
    }
    // The account names the item in this keychain, so a new account replaces the item whole.
    if (existing && !keychain->deleteItems(signOnQuery(), &error)) {
        _KRXLog(3, kKRXSystemLog, "Failed to update ZeltoConnect data [%d]", error ? int(error->code()) : 0);
        return false;
    }
    pf::KeychainItem item;
    item.service = kSignOnService;
    item.account = account;
    item.secret = std::move(data);
    item.attributes = signOnQuery().attributes;
    if (keychain->addItem(item, &error)) return true;
    _KRXLog(3, kKRXSystemLog, "Failed to add ZeltoConnect data [%d]", error ? int(error->code()) : 0);
    return false;
}

bool KRXSettingsFacade::zeltoConnectCredentialsValid(pf::Ref<pf::Error>* error) {
    std::string account, password;
    zeltoConnectIDPassword(&account, &password);
    if (account.empty() && password.empty()) return true;
    // Release builds never load outside code for this.
    if (!runningAnInternalBuild()) return false;
    const std::string path = VIMMERA_SIGNON_LIBRARY_PATH;
    if (!isTrustedLibrary(path)) return false;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    auto ticketFunction = reinterpret_cast<TicketFunction>(dlsym(library, kTicketFunctionName));
    if (!ticketFunction) {
        dlclose(library);
        return false;
    }
    void* ticket = nullptr;
    char* failure = nullptr;
    int status = ticketFunction(account.c_str(), password.c_str(), &ticket, &failure);
    bool valid = status == 0 && ticket && !failure;
    if (!valid) {
        std::string reason = failure ? failure : "";
        _KRXLog(3, kKRXSystemLog, "ZeltoConnect credentials invalid: status:%d error:%@", status, reason);
        if (error)
            *error = pf::Error::withDescription("KRXSignOnErrorDomain", status, reason);
    }
    std::free(ticket);
    std::free(failure);
    dlclose(library);
    return valid;
}
