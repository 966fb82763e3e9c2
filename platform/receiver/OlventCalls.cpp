/*
 * Turns an operation named by a selector string into a call on the user interface's delegate, and
 * shapes the values that travel with it. Arguments are packed by position with olventArguments,
 * olventWireValue reduces them to what can be sent, and olventInvoke unpacks them, checks their
 * kinds and wraps the delegate's answer in an OlventCallResult. An empty optional from the
 * delegate means that it does not offer the operation.
 */
#include "platform/receiver/OlventCalls.h"

#include "platform/receiver/OlventReceiverUIDelegate.h"

#include <optional>

namespace pf {

// Positions survive a gap: ("x", null, 5) becomes {"0": "x", "2": 5}, so the third argument is
// still found at index 2.
Value olventArguments(const Value::Array& arguments) {
    Value dictionary = Value::dictionary();
    for (size_t i = 0; i < arguments.size(); ++i)
        if (!arguments[i].isNull()) dictionary.setObjectForKey(arguments[i], std::to_string(i));
    return dictionary;
}

// The result refers into `arguments`, which must outlive it.
const Value& olventArgument(const Value& arguments, size_t index) {
    return arguments[std::to_string(index)];
}

// Works down through nested containers. Dropping a null from an array moves the later items up, so
// [1, null, 2] arrives as [1, 2]; a null that is itself the whole value is returned unchanged.
Value olventWireValue(const Value& value) {
    if (value.isObject()) return Value(true);
    if (value.isArray()) {
        Value copy = Value::array();
        for (const auto& item : value.arrayValue())
            if (!item.isNull()) copy.append(olventWireValue(item));
        return copy;
    }
    if (value.isDictionary()) {
        Value copy = Value::dictionary();
        for (const auto& [key, item] : value.dictionaryValue())
            if (!item.isNull()) copy.setObjectForKey(olventWireValue(item), key);
        return copy;
    }
    return value;
}

// Rebuilds containers at every depth, so a secret nested in an array of dictionaries is found too.
// Key names must match exactly.
Value olventMaskedValue(const Value& value) {
    if (value.isArray()) {
        Value copy = Value::array();
        for (const auto& item : value.arrayValue()) copy.append(olventMaskedValue(item));
        return copy;
    }
    if (value.isDictionary()) {
        Value copy = Value::dictionary();
        for (const auto& [key, item] : value.dictionaryValue()) {
            // An empty string stays visible, which lets a reader tell "none given" from a hidden
            // value. Anything else under these keys, a number or a whole container included, is
            // replaced.
            bool secret = (key == "pin" || key == "password" || key == "pairingKey") &&
                          !(item.isString() && item.stringValue().empty());
            copy.setObjectForKey(secret ? Value("****") : olventMaskedValue(item), key);
        }
        return copy;
    }
    return value;
}

namespace {

// The one place where "not offered" (nullopt) becomes a status code; a status the delegate did
// give passes through unchanged.
OlventCallResult answer(std::optional<int32_t> status, Value output = {}) {
    OlventCallResult result;
    result.status = status.value_or(kOlventStatusUnsupported);
    result.output = std::move(output);
    return result;
}

OlventCallResult badParameter() { return answer(kOlventStatusBadParameter); }

const Value& parameters(const Value& arguments) {
    // Static, because a reference to it is returned and has to stay valid after the call.
    static const Value empty = Value::dictionary();
    const Value& given = olventArgument(arguments, 0);
    return given.isNull() ? empty : given;
}

}  // namespace

OlventCallResult olventInvoke(OlventReceiverUIDelegate& delegate, const std::string& selector,
                              const Value& arguments) {
    const Value& first = olventArgument(arguments, 0);
    Value output = Value::dictionary();
    if (selector == kOlventGetProperty) {
        if (!first.isString()) return badParameter();
        int32_t status = 0;
        auto value = delegate.olventUIGetPropertyQualifierError(first.stringValue(),
                                                                olventArgument(arguments, 1), &status);
        // No value at all means that the delegate does not offer the read, whatever `status`
        // holds. Otherwise both the value and the status are passed on.
        if (!value) return answer(std::nullopt);
        OlventCallResult result = answer(status);
        result.value = std::move(*value);
        return result;
    }
    if (selector == kOlventSetProperty) {
        if (!first.isString()) return badParameter();
        return answer(delegate.olventUISetPropertyQualifierValue(
            first.stringValue(), olventArgument(arguments, 1), olventArgument(arguments, 2)));
    }
    if (selector == kOlventPerform) {
        const Value& input = olventArgument(arguments, 1);
        // The input may be left out and is then sent as an empty dictionary, but any other kind is
        // refused before the delegate is called.
        if (!first.isString() || !(input.isNull() || input.isDictionary())) return badParameter();
        auto status = delegate.olventUIPerformInputParamsOutputParams(
            first.stringValue(), input.isNull() ? Value::dictionary() : input, &output);
        return answer(status, std::move(output));
    }
    if (selector == kOlventStartPresentation) {
        auto status = delegate.olventUIStartPresentationOutputParams(parameters(arguments), &output);
        return answer(status, std::move(output));
    }
    if (selector == kOlventStopPresentation)
        return answer(delegate.olventUIStopPresentation(parameters(arguments)));
    if (selector == kOlventShowProgress) return answer(delegate.olventUIShowProgress());
    if (selector == kOlventHideProgress) return answer(delegate.olventUIHideProgress());
    // This operation answers only yes or no: true becomes status 0, false counts as not offered.
    if (selector == kOlventActivity)
        return answer(delegate.olventUIActivity() ? std::optional<int32_t>(0) : std::nullopt);
    if (selector == kOlventStartAudio) {
        auto status = delegate.olventUIStartAudioOutputParams(parameters(arguments), &output);
        return answer(status, std::move(output));
    }
    if (selector == kOlventStopAudio) return answer(delegate.olventUIStopAudio(parameters(arguments)));
    if (selector == kOlventUpdateAudioMetaData)
        return answer(delegate.olventUIUpdateAudioMetaData(parameters(arguments)));
    if (selector == kOlventUpdateAudioProgress) {
        const Value& duration = olventArgument(arguments, 1);
        // Both positions must hold numbers; a missing one reads as null and is refused here rather
        // than taken as zero.
        if (!first.isNumber() || !duration.isNumber()) return badParameter();
        return answer(delegate.olventUIUpdateAudioProgressDuration(first.doubleValue(),
                                                                    duration.doubleValue()));
    }
    if (selector == kOlventStartVideo) {
        auto status = delegate.olventUIStartVideoOutputParams(parameters(arguments), &output);
        return answer(status, std::move(output));
    }
    if (selector == kOlventStopVideo) return answer(delegate.olventUIStopVideo(parameters(arguments)));
    return answer(std::nullopt);
}

}  // namespace pf
