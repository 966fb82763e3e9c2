/*
 * Gives a channel its token in two stages: the user's consent, then one cloud request per caller.
 * A request that passes the account checks moves to the main queue, where `_waiting` gathers
 * callers under a key of person and channel. The first caller in a list drives it, with the kept
 * answer if there is one and the alert's otherwise. `finish` then empties the list and gives each
 * caller a token request or none.
 */
#include "accounts/KRXParvelChannelTokenIssuer.h"

#include "accounts/KRXParvelAccount.h"
#include "platform/accounts/CloudAccountRequests.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXLog.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

constexpr const char* kLog = "GXLog";

// The alert's rows, in order; Menu or the framework closing it answers neither.
constexpr int64_t kAllow = 0;
constexpr int64_t kDontAllow = 1;
constexpr int64_t kNoAnswer = 2;

// The line break keeps the parts apart: person "a" with channel "bc" and person "ab" with channel
// "c" would otherwise both give "abc" and share one list.
std::string waitingKey(const std::string& personID, const std::string& channel) { return personID + "\n" + channel; }

void issue(const pf::Ref<KRXParvelAccount>& account, const std::string& channel,
           const KRXChannelTokenIssuerInterface::Completion& completion) {
    // Checked again although the request was already checked on arrival, because the account may
    // have signed out while the alert was up.
    pf::Ref<pf::SystemAccount> record = account->isAuthenticated() ? account->zeltoAccount() : nullptr;
    if (!record) {
        completion(std::nullopt);
        return;
    }
    auto request = pf::make<KRXChannelTokenRequest>(record, channel, account->accountStore());
    // Read before the request starts, so the token is reported with the person it was requested
    // for.
    const std::string person = account->personID();
    request->start([completion, person](pf::Ref<KRXCloudAccountRequest> done) {
        auto* answered = static_cast<KRXChannelTokenRequest*>(done.get());
        std::optional<std::string> token = answered->channelToken();
        if (!token) {
            _KRXLog(3, kLog, "No channel token: status %d", answered->answer().statusCode);
            completion(std::nullopt);
            return;
        }
        completion(KRXChannelTokenIssuerInterface::ChannelToken{*token, person});
    });
}

}  // namespace

KRXParvelChannelTokenIssuer::KRXParvelChannelTokenIssuer(pf::Ref<pf::PreferenceStore> preferences)
    : _preferences(preferences ? std::move(preferences) : pf::PreferenceStore::sharedInstance()) {}

void KRXParvelChannelTokenIssuer::requestTokenForAccountMerchant(GXAccount& account, const std::string& merchantIdentifier,
                                                                 const std::string& merchantName, Completion completion) {
    if (!completion) completion = [](std::optional<ChannelToken>) {};
    auto* cloud = dynamic_cast<KRXParvelAccount*>(&account);
    const std::string person = cloud ? cloud->personID() : std::string();
    // These refusals answer on the caller's thread before the call returns, while later answers
    // arrive asynchronously. An empty person is refused because it would put different accounts
    // under one key.
    if (!cloud || !cloud->isAuthenticated() || person.empty() || merchantIdentifier.empty()) {
        completion(std::nullopt);
        return;
    }
    // Both references are captured by the block, so the issuer and the account outlive the wait in
    // the queue.
    pf::Ref<KRXParvelChannelTokenIssuer> self(this);
    pf::Ref<KRXParvelAccount> kept(cloud);
    pf::DispatchQueue::main()->async([self, kept, person, channel = merchantIdentifier, name = merchantName,
                                      completion = std::move(completion)] {
        const std::string key = waitingKey(person, channel);
        std::vector<Waiting>& waiting = self->_waiting[key];
        waiting.push_back({kept, channel, completion});
        // The question for this channel is already up, or its answer on its way: this request
        // shares it.
        if (waiting.size() > 1) return;
        // The test is for a kept answer, not for consent: a kept "don't allow" also skips the
        // alert and goes to `finish` as false.
        if (std::optional<bool> answer = self->consentForPersonChannel(person, channel)) {
            self->finish(key, *answer);
            return;
        }
        self->askThenIssue(person, channel, name);
    });
}

void KRXParvelChannelTokenIssuer::askThenIssue(const std::string& personID, const std::string& channel,
                                               const std::string& name) {
    const std::string identifier = std::string(kDialogIdentifier) + ":" + channel;
    const int64_t choice = GXOptionAlertControl::
        postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
            name, GXLocalizedString("ChannelAsksToUseParvelAccount"),
            GXLocalizedString("ChannelParvelAccountTokenIsItsOwn"), GXLocalizedString("Allow"),
            GXLocalizedString("DontAllow"), std::nullopt, kDontAllow, identifier, kNoAnswer, true, kNoAnswer);
    // Kept before `finish` runs, so a request that starts a new list finds the answer and does not
    // ask again. Leaving with Menu keeps nothing: the callers waiting now get none, and the next
    // request raises the alert again.
    if (choice == kAllow || choice == kDontAllow) keepConsent(personID, channel, choice == kAllow);
    finish(waitingKey(personID, channel), choice == kAllow);
}

void KRXParvelChannelTokenIssuer::finish(const std::string& key, bool allowed) {
    // The list leaves the map before any caller is answered. If the entry stayed, the next request
    // for this key would make it longer than one and wait for an answer that nobody is fetching.
    std::vector<Waiting> waiting;
    if (auto found = _waiting.find(key); found != _waiting.end()) {
        waiting = std::move(found->second);
        _waiting.erase(found);
    }
    for (const Waiting& request : waiting) {
        if (allowed) issue(request.account, request.channel, request.completion);
        else request.completion(std::nullopt);
    }
}

std::optional<bool> KRXParvelChannelTokenIssuer::consentForPersonChannel(const std::string& personID,
                                                                         const std::string& channel) const {
    const pf::Value answers = _preferences->copyAppValue(personID, kPreferencesDomain);
    const pf::Value& answer = answers.isDictionary() ? answers[channel] : pf::Value();
    // A missing entry or one of another type counts as never asked.
    if (!answer.isBool()) return std::nullopt;
    return answer.boolValue();
}

void KRXParvelChannelTokenIssuer::keepConsent(const std::string& personID, const std::string& channel, bool allowed) {
    // One dictionary per person maps channels to answers, so it is read, changed and written back
    // whole to preserve the answers for other channels.
    pf::Value answers = _preferences->copyAppValue(personID, kPreferencesDomain);
    if (!answers.isDictionary()) answers = pf::Value::dictionary();
    answers.setObjectForKey(allowed, channel);
    _preferences->setAppValue(personID, answers, kPreferencesDomain);
    if (!_preferences->appSynchronize(kPreferencesDomain)) _KRXLog(3, kLog, "The channel's answer could not be kept");
}
