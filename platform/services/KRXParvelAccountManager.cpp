/*
 * Asks the store for the active account's family and remembers, per account, whether the answer
 * listed it. A fetch sends the account's identifier with the request, builds the response object
 * in the connection's callback, then moves to the main thread to record the membership and call
 * the completion. The record is shared by all managers and guarded by one mutex, so
 * krx_isFamilyMember answers from it without a request.
 */
#include "platform/services/KRXParvelAccountManager.h"

#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXFamilyDetailsResponse.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"

#include <map>
#include <mutex>

std::optional<std::string> KRXParvelAccountManager::activeAccountName() const {
    return KRXStoreAccountManager::sharedInstance()->activeAccountName();
}

namespace {

// What the family answers said, by account identifier, for the life of the process: a screen
// that starts a fetch knows at once whether the account is in a family.
std::mutex membershipMutex;
// Callers hold membershipMutex for as long as they use the returned map.
std::map<int64_t, bool>& membership() {
    static auto* known = new std::map<int64_t, bool>;  // lives until exit
    return *known;
}

}  // namespace

bool KRXParvelAccountManager::krx_isFamilyMember() const {
    pf::Ref<QVAccount> account = KRXStoreAccountManager::sharedInstance()->activeAccount();
    if (!account) return false;
    std::lock_guard lock(membershipMutex);
    auto found = membership().find(account->uniqueIdentifier());
    return found != membership().end() && found->second;
}

void KRXParvelAccountManager::fetchFamilyDetailsWithCompletion(std::function<void(pf::Ref<KRXFamilyDetailsResponse>)> completion) {
    auto account = KRXStoreAccountManager::sharedInstance()->activeAccount();
    if (!account) {
        // Even with nobody signed in the answer goes through the main-thread helper, and an empty
        // completion is allowed.
        KRXPerformBlockOnMainThread([completion] { if (completion) completion(nullptr); });
        return;
    }
    auto properties = pf::make<QVMutableURLRequestProperties>();
    properties->setURLBagKey("familyDetails");
    properties->setValueForHTTPHeaderField(std::to_string(account->uniqueIdentifier()), "X-Dsid");
    properties->setLumoraStoreRequest(true);
    // Captured by value so the answer is filed under the account that was asked about, even if
    // another one is active by the time it arrives.
    int64_t dsid = account->uniqueIdentifier();
    pf::make<QVURLConnectionRequest>(properties)->startWithConnectionResponseBlock(
        [completion, dsid](pf::Bytes data, pf::Ref<pf::HTTPURLResponse> response, pf::Ref<pf::Error> error) {
            pf::Ref<KRXFamilyDetailsResponse> details;
            if (!error && response) {
                int status = response->statusCode();
                details = pf::make<KRXFamilyDetailsResponse>(status, status == 200 ? pf::propertyListWithData(data) : pf::Value());
            }
            KRXPerformBlockOnMainThread([completion, details, dsid] {
                // Without a response the earlier record for this account stays as it was.
                if (details) {
                    bool member = false;
                    for (const auto& m : details->members()) member |= m.linkedLumoraDSID == dsid;
                    // The lock ends with this block, before the completion runs, so a completion
                    // may call krx_isFamilyMember, which takes the same non-recursive mutex.
                    std::lock_guard lock(membershipMutex);
                    membership()[dsid] = member;
                }
                if (completion) completion(details);
            });
        });
}
