#include "channels/pages/KRXFeedResourceEvaluation.h"

#include "merchants/KRXFeedResource.h"
#include "merchants/KRXFeedValueKind.h"
#include "platform/services/KRXLog.h"

#include <mutex>

namespace {

constexpr const char* kFeedLog = "FEED_PARSER";

pf::Value resourceFromUserInfo(const pf::Value& userInfo) {
    const pf::Value& arguments = userInfo[kKRXEvaluationArgumentsKey];
    if (!arguments.isArray() || arguments.count() != 1) {
        _KRXLog(3, kFeedLog, "Evaluator expected 1 argument for the resource name got none.");
        return pf::Value();
    }
    const pf::Value& name = arguments[size_t(0)];
    if (!name.isString()) {
        _KRXLog(3, kFeedLog, "Evaluator expected resource name to be a string but got a %@", KRXFeedValueKindName(name));
        return pf::Value();
    }
    pf::Ref<pf::Object> object = userInfo[kKRXEvaluationFeedResourceKey].objectValue();
    auto* resource = dynamic_cast<KRXReadOnlyFeedResource*>(object.get());
    if (!resource) {
        _KRXLog(4, kFeedLog, "Evaluator expected a feed resource in userInfo but got none.");
        return pf::Value();
    }
    return resource->feedResourceNamed(name.stringValue());
}

template <typename T> int order(const T& left, const T& right) { return left < right ? -1 : (right < left ? 1 : 0); }

}  // namespace

void KRXFeedResourceEvaluation::registerOnce() {
    static std::once_flag once;
    std::call_once(once, [] { registerEvaluationClassForName<KRXFeedResourceEvaluation>("resource"); });
}

std::optional<int> KRXFeedResourceEvaluation::compare(const pf::Value& value, const pf::Value& userInfo) {
    const pf::Value resource = resourceFromUserInfo(userInfo);
    const char* resourceKind = KRXFeedValueKindName(resource);
    const char* valueKind = KRXFeedValueKindName(value);
    if (std::string_view(resourceKind) != valueKind) {
        _KRXLog(3, kFeedLog, "Cannot compare feed resource (%@) and value (%@) because they are different types.",
                resourceKind, valueKind);
        return std::nullopt;
    }
    if (value.isString()) return order(resource.stringValue(), value.stringValue());
    if (value.isDate())
        return order(resource.dateValue().timeIntervalSinceReferenceDate(), value.dateValue().timeIntervalSinceReferenceDate());
    if (value.isNumber()) {
        if (value.isInteger() && resource.isInteger()) return order(resource.intValue(), value.intValue());
        return order(resource.doubleValue(), value.doubleValue());
    }
    return std::nullopt;
}

bool KRXFeedResourceEvaluation::eqUserInfo(const pf::Value& value, const pf::Value& userInfo) {
    std::optional<int> result = compare(value, userInfo);
    return result && *result == 0;
}
bool KRXFeedResourceEvaluation::neqUserInfo(const pf::Value& value, const pf::Value& userInfo) {
    return !eqUserInfo(value, userInfo);
}
bool KRXFeedResourceEvaluation::gtUserInfo(const pf::Value& value, const pf::Value& userInfo) {
    std::optional<int> result = compare(value, userInfo);
    return result && *result > 0;
}
bool KRXFeedResourceEvaluation::gteUserInfo(const pf::Value& value, const pf::Value& userInfo) {
    std::optional<int> result = compare(value, userInfo);
    return result && *result >= 0;
}
bool KRXFeedResourceEvaluation::ltUserInfo(const pf::Value& value, const pf::Value& userInfo) {
    std::optional<int> result = compare(value, userInfo);
    return result && *result < 0;
}
bool KRXFeedResourceEvaluation::lteUserInfo(const pf::Value& value, const pf::Value& userInfo) {
    std::optional<int> result = compare(value, userInfo);
    return result && *result <= 0;
}
bool KRXFeedResourceEvaluation::existsWithUserInfo(const pf::Value& userInfo) {
    return !resourceFromUserInfo(userInfo).isNull();
}
