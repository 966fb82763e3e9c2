#include "platform/services/KRXParvelAccountManager.h"

#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXFamilyDetailsResponse.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"

std::optional<std::string> KRXParvelAccountManager::activeAccountName() const {
    return KRXStoreAccountManager::sharedInstance()->activeAccountName();
}

bool KRXParvelAccountManager::krx_isFamilyMember() const { return _familyMember; }

void KRXParvelAccountManager::fetchFamilyDetailsWithCompletion(std::function<void(pf::Ref<KRXFamilyDetailsResponse>)> completion) {
    auto account = KRXStoreAccountManager::sharedInstance()->activeAccount();
    if (!account) {
        KRXPerformBlockOnMainThread([completion] { if (completion) completion(nullptr); });
        return;
    }
    auto properties = pf::make<QVMutableURLRequestProperties>();
    properties->setURLBagKey("familyDetails");
    properties->setValueForHTTPHeaderField(std::to_string(account->uniqueIdentifier()), "X-Dsid");
    properties->setLumoraStoreRequest(true);
    pf::Ref<KRXParvelAccountManager> protectedThis(this);
    int64_t dsid = account->uniqueIdentifier();
    pf::make<QVURLConnectionRequest>(properties)->startWithConnectionResponseBlock(
        [protectedThis, completion, dsid](pf::Bytes data, pf::Ref<pf::HTTPURLResponse> response, pf::Ref<pf::Error> error) {
            pf::Ref<KRXFamilyDetailsResponse> details;
            if (!error && response) {
                int status = response->statusCode();
                details = pf::make<KRXFamilyDetailsResponse>(status, status == 200 ? pf::propertyListWithData(data) : pf::Value());
            }
            KRXPerformBlockOnMainThread([protectedThis, completion, details, dsid] {
                bool member = false;
                if (details)
                    for (const auto& m : details->members()) member |= m.linkedLumoraDSID == dsid;
                protectedThis->_familyMember = member;
                if (completion) completion(details);
            });
        });
}
