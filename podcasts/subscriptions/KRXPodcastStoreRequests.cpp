/*
 * Fetches podcast data from the store in two ways. The page request turns an asynchronous load
 * into a blocking call with a dispatch group and returns null on failure or timeout. The lookup
 * builds its address from the URL bag, or a fallback, and reports through a completion handler on
 * the global queue, where the JSON answer is also decoded. Both go through KRXDocumentLoader with
 * store account authentication, but only the page request has the loader deserialize a property
 * list.
 */
#include "podcasts/subscriptions/KRXPodcastStoreRequests.h"

#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDocumentLoader.h"
#include "platform/services/KRXStoreURLBag.h"
#include "platform/store/QVLookupResponse.h"
#include "platform/store/QVURLRequestProperties.h"

#include <errno.h>
#include <mutex>

namespace {

// Used only when the signed bag has no lookup address; the parameters follow it directly.
constexpr const char* kFallbackLookupURL = "https://lookup.zelto.com/lookup?";

}  // namespace

pf::Value KRXPodcastPageForPodcastPID(int64_t podcastPID) {
    auto properties = pf::make<QVMutableURLRequestProperties>();
    properties->setURLBagKey("viewPodcast");
    properties->setValueForRequestParameter(std::to_string(podcastPID), "id");
    // The request gets the same limit as the wait below, so the load is not meant to run on long
    // after the caller has left.
    properties->setTimeoutInterval(KRXPodcastLookup::kPageWaitSeconds);
    auto loader = KRXDocumentLoader::documentLoaderWithRequestProperties(properties);
    loader->setAuthenticationType(KRXDocumentLoader::kAuthenticationStoreAccount);
    loader->setPostprocessor(pf::make<KRXDocumentPlistDeserializationPostProcessor>());

    // Shared with the load, which may answer after the wait has given up: its answer is dropped.
    struct Answer {
        std::mutex lock;
        pf::Value page;
    };
    auto answer = std::make_shared<Answer>();
    auto group = pf::make<pf::DispatchGroup>();
    // Entered before the load starts; otherwise the wait could find an empty group and return
    // before any answer.
    group->enter();
    loader->loadWithCompletionHandler([answer, group](pf::Value document, pf::Ref<pf::Error> error) {
        // An HTTP status other than 200 arrives as an error.
        if (!error && document.isDictionary()) {
            // The lock is released at the end of this block, before the group is left, so the
            // woken caller does not find it held.
            std::lock_guard guard(answer->lock);
            answer->page = std::move(document);
        }
        // Left on failure too, so a failed load ends the wait at once instead of after the full
        // 13.37 s.
        group->leave();
    });
    if (!group->wait(KRXPodcastLookup::kPageWaitSeconds)) return {};
    std::lock_guard guard(answer->lock);
    return answer->page;
}

namespace KRXPodcastLookup {

// Identifiers 12 and 34 under the profile "artwork" give "&caller=…&id=12,34&p=artwork&version=1"
// after the base. The comma is added after encoding, so it stays a separator.
std::string URLText(const std::string& base, const std::string& caller, const std::vector<std::string>& identifiers,
                    const std::string& profile) {
    std::string ids;
    for (const auto& identifier : identifiers) {
        if (!ids.empty()) ids += ",";
        ids += pf::percentEncode(identifier);
    }
    return base + "&caller=" + pf::percentEncode(caller) + "&id=" + ids + "&p=" + pf::percentEncode(profile) +
           "&version=1";
}

std::string callerValue() {
    pf::Value identifier = pf::Bundle::mainBundle() ? pf::Bundle::mainBundle()->infoDictionary()["CFBundleIdentifier"]
                                                    : pf::Value();
    if (identifier.isString() && !identifier.stringValue().empty()) return identifier.stringValue();
    return program_invocation_short_name ? program_invocation_short_name : "";
}

void makeNonPersonalizedRequest(const std::vector<std::string>& identifiers, const std::string& profile,
                                Completion completion) {
    pf::Value bagURL = KRXStoreURLBag::sharedInstance()->valueForKey("storeplatform-lookup-url-unpersonalized");
    // An empty bag entry counts as missing. The bag's address gets its "?" here, while the
    // fallback already ends in one.
    const std::string base =
        bagURL.isString() && !bagURL.stringValue().empty() ? bagURL.stringValue() + "?" : kFallbackLookupURL;
    pf::URL url = pf::URL::URLWithString(URLText(base, callerValue(), identifiers, profile));
    if (!url) {
        // Reported through the queue even though the failure is known at once, so the completion
        // never runs inside the caller's own call.
        pf::DispatchQueue::global()->async([completion] { completion(nullptr, nullptr); });
        return;
    }
    auto properties = pf::make<QVMutableURLRequestProperties>(url);
    // The store's request token would follow the timestamp; this box has none to send.
    properties->setValueForHTTPHeaderField(pf::format("X-JS-TIMESTAMP=%.0f", pf::Date::now().timeIntervalSince1970()),
                                           "Cookie");
    properties->setTimeoutInterval(kLookupTimeoutSeconds);
    auto loader = KRXDocumentLoader::documentLoaderWithRequestProperties(properties);
    loader->setAuthenticationType(KRXDocumentLoader::kAuthenticationStoreAccount);
    // No postprocessor is set, so the answer is expected as raw data and decoded below.
    loader->loadWithCompletionHandler([completion](pf::Value document, pf::Ref<pf::Error> error) {
        pf::DispatchQueue::global()->async([completion, document, error] {
            // A load that brings no data ends with both arguments null; the load's own error is
            // not passed on, so callers must test the response rather than the error.
            if (!document.isData()) return completion(nullptr, nullptr);
            pf::Ref<pf::Error> decodeError;
            auto object = pf::JSONObjectWithData(document.dataValue(), &decodeError);
            if (!object || !object->isDictionary()) return completion(nullptr, decodeError);
            completion(pf::make<QVLookupResponse>(*object), nullptr);
        });
    });
}

}  // namespace KRXPodcastLookup
