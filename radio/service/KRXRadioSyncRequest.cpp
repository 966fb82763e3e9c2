/*
 * Applies the client's content setting to a synchronisation, starts it through the base class and
 * looks at the outcome. The caller's handler runs first; then either of two refusal codes sends an
 * opt-out to the client on the main thread. The completion holds request and client weakly, so it
 * keeps neither alive.
 */
#include "radio/service/KRXRadioSyncRequest.h"

#include "platform/services/KRXMainThread.h"
#include "radio/service/KRXRadioDataClient.h"

namespace {

// The service's answers for an account that may not use the radio.
constexpr int64_t kNotOptedInErrorCode = 101;
constexpr int64_t kFreeloaderErrorCode = 123;

}  // namespace

KRXRadioSyncRequest::KRXRadioSyncRequest(const pf::Ref<KRXRadioDataClient>& client) : _client(client) {}

void KRXRadioSyncRequest::startWithCompletionHandler(Handler handler) {
    // If the client is already gone, the clean-tracks setting is left as it was.
    if (auto client = _client.strongRef(); client && !client->isExplicitContentAllowed()) setIncludeCleanTracksOnly(true);
    setDisableArtworkLoading(true);
    pf::Weak<KRXRadioSyncRequest> weakThis(this);
    pf::Weak<KRXRadioDataClient> weakClient = _client;
    RadioSyncRequest::startWithCompletionHandler(
        [weakThis, weakClient, handler](uint64_t version, bool changed, const pf::Ref<pf::Error>& error) {
            if (handler) handler(version, changed, error);
            auto request = weakThis.strongRef();
            if (!request) return;
            // The code is read from the request, not from the error argument.
            int64_t code = request->errorCode();
            if (code != kNotOptedInErrorCode && code != kFreeloaderErrorCode) return;
            KRXPerformBlockOnMainThread([weakClient] {
                if (auto client = weakClient.strongRef()) client->optOut();
            });
        });
}
