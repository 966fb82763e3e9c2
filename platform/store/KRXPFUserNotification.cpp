#include "platform/store/KRXPFUserNotification.h"

#include "platform/base/Format.h"

namespace {

std::vector<std::string> strings(const pf::Value& value) {
    std::vector<std::string> result;
    if (value.isString()) result.push_back(value.stringValue());
    for (const auto& item : value.arrayValue()) result.push_back(item.stringValue());
    return result;
}

}  // namespace

KRXPFUserNotification::KRXPFUserNotification(const pf::Value& message, Reply reply)
    : _message(message), _source(message["source"].stringValue()), _reply(std::move(reply)) {}

std::vector<std::string> KRXPFUserNotification::textFieldTitles() const { return strings(_message["fieldTitles"]); }

std::vector<std::string> KRXPFUserNotification::textFieldInitialValues() const { return strings(_message["fieldValues"]); }

bool KRXPFUserNotification::isSecureTextField(size_t index) const {
    for (const auto& secure : _message["secureFields"].arrayValue())
        if (secure.intValue(-1) == int64_t(index)) return true;
    return false;
}

void KRXPFUserNotification::setTextFieldEnteredValues(std::vector<std::string> values) { _entered = std::move(values); }

void KRXPFUserNotification::didSelectButtonAtIndex(int64_t index) {
    pf::Value values = pf::Value::array();
    for (const auto& value : _entered) values.append(value);
    answer(pf::Value::dictionary({{"token", token()}, {"button", index}, {"values", values}}));
}

void KRXPFUserNotification::cancel() {
    pf::Value reply = pf::Value::dictionary({{"token", token()}, {"cancelled", true}});
    // What was typed before the user gave up still goes back.
    if (!_entered.empty()) {
        pf::Value values = pf::Value::array();
        for (const auto& value : _entered) values.append(value);
        reply.setObjectForKey(values, "values");
    }
    answer(std::move(reply));
}

void KRXPFUserNotification::answer(pf::Value value) {
    if (_answered.exchange(true)) return;
    if (_reply) _reply(value);
}

std::string KRXPFUserNotification::description() const {
    return pf::format("<KRXPFUserNotification %@ type %lld token %lld>", _source, (long long)notificationType(),
                      (long long)token());
}

std::optional<int64_t> KRXPFUserNotification::failureType() const {
    const pf::Value& type = _message["failureType"];
    if (!type.isInteger()) return std::nullopt;
    return type.intValue();
}
