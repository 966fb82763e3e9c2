#include "sharing/library/VQLumoraCoreMessageCallback.h"

#include "mediacore/radiotuner/LMTunerLists.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "platform/base/Strings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVURLBag.h"
#include "sharing/library/KRXInternetRadioResultsInterface.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/library/VQLumoraNotifications.h"
#include "sharing/server/KRXServerRequestHandler.h"
#include "ui/controls/GXOptionAlertControlInterface.h"
#include "ui/controls/GXScrollingTextControlInterface.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/textentry/GXRemotePromptNotifications.h"
#include "ui/textentry/GXTextEntryDialogInterface.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace {

enum : uintptr_t {
    kStoreSignInFinished = 1,
    kNetworkLogFinished = 12,
};

constexpr int32_t kUserCancelled = -128;
constexpr size_t kLongestAlertExplanation = 1024;
constexpr int32_t kVerificationCodeStyle = 3;

int32_t signedWord(uintptr_t word) { return int32_t(uint32_t(word)); }

pf::Value numberWord(uintptr_t word) { return pf::Value(int64_t(uint32_t(word))); }

void post(const char* name, pf::Ref<pf::Object> object = nullptr, pf::Value userInfo = {}) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, object.get(), std::move(userInfo));
}

pf::Ref<pf::Object> valueObject(pf::Value value) { return pf::make<VQLumoraNotificationObject>(std::move(value)); }

// Kind 9's words point at the poster's values.
const pf::Value* pointedValue(uintptr_t word) { return reinterpret_cast<const pf::Value*>(word); }

std::optional<std::string> pointedString(uintptr_t word) {
    const pf::Value* value = pointedValue(word);
    if (!value || !value->isString()) return std::nullopt;
    return value->stringValue();
}

void signInFinished(const LMAppNotification& record) {
    int32_t status = signedWord(record.words[2]);
    pf::Value details = LMAppNotificationTakeValue(record.words[3]);
    (void)LMAppNotificationTakeValue(record.words[4]);  // nobody here reads the further object
    if (status == kUserCancelled) {
        post(VQLumoraAuthenticationCancelledNotification, nullptr, details);
    } else if (status == 0) {
        post(VQLumoraAuthenticationSucceededNotification, nullptr, details);
    } else {
        _KRXLog(3, kKRXSystemLog, "VQLumoraContext:  User authentication failed with status [%ld]", long(status));
        if (!details.isNull()) _KRXLog(3, kKRXSystemLog, "VQLumoraContext: Authentication failure dictionary [%@]", details);
        post(VQLumoraAuthenticationFailedNotification, nullptr, details);
    }
}

// Only the store's own hosts, over https, may receive a payment-card code.
bool isTrustedVerificationURL(const std::string& text) {
    pf::URL url = pf::URL::URLWithString(text);
    return url && url.scheme() == "https" && QVURLBag::URLBagForContext()->isTrustedStoreURL(url);
}

void askForVerificationCode(const pf::Value& protocol) {
    GXTextEntryDialogSettings settings;
    settings.textEntryStyle = kVerificationCodeStyle;
    settings.title = protocol["customerTitleMessage"].stringValue();
    if (settings.title.empty()) {
        settings.title = GXLocalizedString("VerifyCVVCode");
        settings.allowAutoDismiss = false;
        settings.autoDismissResult = -1;
    }
    settings.displayTextEntryHistory = false;
    settings.supplementaryText = protocol["customerMessage"].stringValue();
    settings.backgroundColor = GXColorBlack();
    std::string code = GXTextEntryDialogInterface::runModalDialog(settings);
    const std::string& url = protocol["nextActionUrl"].stringValue();
    size_t length = pf::utf16Length(code);
    VQLumoraContext* handle = VQLumoraContext::existingInstance();  // the dialog came from its media core
    if ((length == 3 || length == 4) && handle && isTrustedVerificationURL(url))
        (void)LMContextSubmitVerificationCode(handle->context(), url.c_str(), code.c_str());
    // The code is a secret: no copy of it outlives the call.
    std::fill(code.begin(), code.end(), '\0');
}

void showStoreDialog(const LMAppNotification& record) {
    auto* answer = reinterpret_cast<int32_t*>(record.words[10]);
    const pf::Value* protocol = pointedValue(record.words[2]);
    if (protocol && (*protocol)["failureType"].stringValue() == "machineVerificationFailed" &&
        !(*protocol)["nextActionUrl"].isNull()) {
        askForVerificationCode(*protocol);
        return;  // the answer stays -1, which the media core takes as the cancel button
    }
    std::optional<std::string> title = pointedString(record.words[3]);
    std::optional<std::string> message = pointedString(record.words[4]);
    std::optional<std::string> explanation = pointedString(record.words[5]);
    std::optional<std::string> first = pointedString(record.words[6]);
    std::optional<std::string> second = pointedString(record.words[7]);
    std::optional<std::string> third = pointedString(record.words[8]);
    int32_t defaultButton = int32_t(record.words[9]);
    int32_t chosen;
    if (explanation && pf::utf16Length(*explanation) > kLongestAlertExplanation) {
        std::string text = message && !message->empty() ? *message + "\n\n" + *explanation : *explanation;
        chosen = GXScrollingTextControlInterface::postControlAsDialog(title, text, first, second, third, defaultButton,
                                                                      true, LumoraContextModalIdentifier);
    } else {
        chosen = GXOptionAlertControlInterface::postAlert(title, message, explanation, first, second, third,
                                                          defaultButton, LumoraContextModalIdentifier);
    }
    if (answer) *answer = chosen;
}

void remoteAnnounced(const LMAppNotification& record) {
    pf::Value names = pf::Value::dictionary();
    const char* keys[] = {GXTapdeckServiceNameKey, GXTapdeckDisplayNameKey, GXTapdeckDeviceTypeKey};
    for (int i = 0; i < 3; ++i) {
        pf::Value name = LMAppNotificationTakeValue(record.words[2 + i]);
        if (name.isString()) names.setObjectForKey(name, keys[i]);
    }
    post(GXRemoteReadyForPairingNotification, valueObject(names));
}

void remoteNamed(const LMAppNotification& record, const char* name) {
    pf::Value serviceName = LMAppNotificationTakeValue(record.words[2]);
    post(name, serviceName.isNull() ? nullptr : valueObject(serviceName));
}

void remoteRemoved(const LMAppNotification& record) {
    pf::Value serviceName = LMAppNotificationTakeValue(record.words[2]);
    if (serviceName.isNull()) {
        post(GXRemotePairingRemovedNotification);
        return;
    }
    post(GXRemotePairingRemovedNotification, valueObject(pf::Value::dictionary({{GXTapdeckServiceNameKey, serviceName}})));
}

// The media core takes prompt entries only from live remote sessions and puts the remote's pairing
// GUID under key 0 of the fields; the text-entry control binds each prompt to the remote that
// answers it, so the GUID travels in the user info, apart from the prompt's own fields.
void remotePrompt(const LMAppNotification& record) {
    pf::Value prompt = LMAppNotificationTakeValue(record.words[3]);
    if (!prompt.isDictionary()) {
        KRXPostNotificationOnMainThread(GXRemotePromptReceivedNotification, valueObject(std::move(prompt)));
        return;
    }
    pf::Value::Dictionary fields = prompt.dictionaryValue();
    pf::Value peer;
    if (auto found = fields.find("0"); found != fields.end()) {
        peer = found->second;
        fields.erase(found);
    }
    pf::Value prompted(fields);
    pf::Value userInfo = prompted;
    if (peer.isString()) userInfo.setObjectForKey(peer, GXRemotePromptPeerKey);
    KRXPostNotificationOnMainThread(GXRemotePromptReceivedNotification, valueObject(std::move(prompted)), std::move(userInfo));
}

void serverRequest(const LMAppNotification& record, KRXServerRequestHandler::RequestKey key) {
    auto* request = reinterpret_cast<KRXServerRequest*>(record.words[2]);
    if (!request) return;
    KRXServerRequestHandler::sharedInstance()->handleRequest(key, request);
    // The media core's reference for the delivery; a handler that answers later holds its own.
    LMServerRequestRelease(request);
}

KRXInternetRadioResultsInterface* internetRadioClient(pf::Ref<KRXDataClient>& holder) {
    holder = KRXDataServer::defaultServer()->dataClientOfType(8);
    return dynamic_cast<KRXInternetRadioResultsInterface*>(holder.get());
}

void radioCategories(LMTunerCategoryList* list, OSStatus status) {
    pf::Ref<KRXDataClient> holder;
    if (auto* client = internetRadioClient(holder))
        client->categoriesLoadedWithStatus(list, status);
    else
        LMSourceInfoListFree(list);
}

void radioStations(LMTunerStationList* list, OSStatus status) {
    pf::Ref<KRXDataClient> holder;
    if (auto* client = internetRadioClient(holder))
        client->stationsLoadedWithStatus(list, status);
    else
        LMTunerStationListFree(list);
}

}  // namespace

void VQLumoraCoreMessageCallback(LMAppNotification* notification) {
    if (!notification) return;
    const LMAppNotification& record = *notification;
    switch (record.words[1]) {
    case kStoreSignInFinished: signInFinished(record); break;
    case kLMAppNotificationStoreCommandFinished: (void)LMAppNotificationTakeValue(record.words[3]); break;
    case kLMAppNotificationStoreDialog: showStoreDialog(record); break;
    case kNetworkLogFinished:
        post(VQLumoraNetworkLogFinishedNotification, nullptr,
             pf::Value::dictionary({{"status", pf::Value(int64_t(signedWord(record.words[2])))}}));
        break;
    case kLMAppNotificationRemoteAnnounced: remoteAnnounced(record); break;
    case kLMAppNotificationRemotePaired: remoteNamed(record, GXRemotePairingSucceededNotification); break;
    case kLMAppNotificationRemotePairingFailed: remoteNamed(record, GXRemotePairingFailedNotification); break;
    case kLMAppNotificationRemoteGone: remoteRemoved(record); break;
    case kLMAppNotificationRemoteLoggedIn:
        post(GXRemoteLoggedNotification, nullptr, pf::Value::dictionary({{"sessionID", numberWord(record.words[2])}}));
        break;
    case kLMAppNotificationRemoteLoggedOut:
        post(GXRemoteLoggedOutNotification, nullptr, pf::Value::dictionary({{"sessionID", numberWord(record.words[2])}}));
        break;
    case kLMAppNotificationRemotePrompt: remotePrompt(record); break;
    case kLMAppNotificationServerRequest: serverRequest(record, KRXServerRequestHandler::RequestKey()); break;
    case kLMAppNotificationRadioCategories:
        radioCategories(reinterpret_cast<LMTunerCategoryList*>(record.words[2]), 0);
        break;
    case kLMAppNotificationRadioCategoriesFailed: radioCategories(nullptr, signedWord(record.words[2])); break;
    case kLMAppNotificationRadioStations: radioStations(reinterpret_cast<LMTunerStationList*>(record.words[2]), 0); break;
    case kLMAppNotificationRadioStationsFailed: radioStations(nullptr, signedWord(record.words[3])); break;
    default: break;  // kinds the shell does not act on
    }
}
