#include "platform/store/KRX2SVerificationOperation.h"

#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"

#include <openssl/crypto.h>

// devices ──▶ a device chosen ──▶ the code sent to it ──▶ the code typed ──▶ verified: button 0
//    any refusal, a prompt left, a failure ──▶ cancelled (after the failure prompt where there is one)

namespace {

using Answer = std::function<void(const pf::Value& answer)>;

// One exchange with the service over the bag's URL of that key (verified TLS; the store's
// identity goes with it): the answer's property list, null when there is none.
void exchange(const char* bagKey, pf::Value body, Answer answer) {
    auto properties = pf::make<QVMutableURLRequestProperties>();
    properties->setURLBagKey(bagKey);
    properties->setHTTPMethod("POST");
    properties->setValueForHTTPHeaderField("application/x-plist", "Content-Type");
    auto data = pf::dataWithPropertyList(body, pf::PropertyListFormat::XML);
    properties->setHTTPBody(data ? *data : pf::Bytes());
    properties->setLumoraStoreRequest(true);
    auto request = pf::make<QVURLConnectionRequest>(properties);
    request->startWithConnectionResponseBlock(
        [answer](pf::Bytes data, pf::Ref<pf::HTTPURLResponse>, pf::Ref<pf::Error> error) {
            pf::Value plist = error ? pf::Value() : pf::propertyListWithData(data);
            OPENSSL_cleanse(data.data(), data.size());
            answer(plist.isDictionary() ? plist : pf::Value());
        });
}

bool succeeded(const pf::Value& answer) { return answer.isDictionary() && answer["status"].intValue(-1) == 0; }

}  // namespace

void KRX2SVerificationOperation::start() {
    if (!_notification) return;
    pf::Ref<KRX2SVerificationOperation> self(this);
    exchange("twoStepDevices", pf::Value::dictionary({{"accountName", _notification->accountName()}}),
             [self](const pf::Value& answer) { self->chooseDevice(answer); });
}

void KRX2SVerificationOperation::chooseDevice(const pf::Value& answer) {
    if (!succeeded(answer)) return finish(false);
    std::vector<std::string> labels;
    for (const auto& device : answer["devices"].arrayValue()) labels.push_back(device["label"].stringValue());
    if (labels.empty()) return finish(false);
    pf::Ref<KRX2SVerificationOperation> self(this);
    const size_t count = labels.size();
    presentDevicesAlertWithTitleMessageDeviceListCompletion(answer["title"].stringValue(), answer["message"].stringValue(),
                                                           labels, [self, count](int64_t index) {
                                                               if (index < 0 || size_t(index) >= count)
                                                                   return self->finish(false);
                                                               self->sendCode(index);
                                                           });
}

void KRX2SVerificationOperation::sendCode(int64_t device) {
    pf::Ref<KRX2SVerificationOperation> self(this);
    exchange("twoStepSend", pf::Value::dictionary({{"accountName", _notification->accountName()}, {"device", device}}),
             [self, device](const pf::Value& answer) {
                 if (!succeeded(answer)) return self->finish(false);
                 self->askForCode(device, answer);
             });
}

void KRX2SVerificationOperation::askForCode(int64_t device, const pf::Value& answer) {
    pf::Ref<KRX2SVerificationOperation> self(this);
    pf::Weak<KRX2SVerificationOperation> weakSelf(this);
    const std::string accountName = _notification->accountName();
    presentCodeEntryAlertWithTitleMessageNewCodeLabelSubmitLabelNewCodeRequestHandlerCompletion(
        answer["title"].stringValue(), answer["message"].stringValue(), std::string(), std::string(),
        [accountName, device] {
            // A new code to the same device; the entry stays open.
            exchange("twoStepSend", pf::Value::dictionary({{"accountName", accountName}, {"device", device}}),
                     [](const pf::Value&) {});
        },
        [self, device](const std::optional<std::string>& code) {
            if (!code || code->empty()) return self->finish(false);
            self->verify(device, *code);
        });
}

void KRX2SVerificationOperation::verify(int64_t device, const std::string& code) {
    pf::Ref<KRX2SVerificationOperation> self(this);
    exchange("twoStepVerify",
             pf::Value::dictionary({{"accountName", _notification->accountName()}, {"device", device}, {"code", code}}),
             [self](const pf::Value& answer) {
                 if (succeeded(answer)) return self->finish(true);
                 if (!answer.isDictionary()) return self->finish(false);
                 self->presentFailureAlertWithTitleMessageCompletion(answer["title"].stringValue(),
                                                                     answer["message"].stringValue(),
                                                                     [self] { self->finish(false); });
             });
}

void KRX2SVerificationOperation::finish(bool verified) {
    if (verified)
        _notification->didSelectButtonAtIndex(0);
    else
        _notification->cancel();
}
