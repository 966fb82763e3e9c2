#include "platform/foundation/JSON.h"

#include "platform/base/Error.h"
#include "platform/foundation/PropertyList.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace pf {

namespace {

using json = nlohmann::json;

// Hostile input must not drive the conversion's recursion without bound.
constexpr int kMaximumDepth = 512;

void corrupt(Ref<Error>* error, const std::string& reason) {
    setError(error, Error::withDescription(PFFoundationErrorDomain, kPFPropertyListReadCorruptError,
                                           "The JSON text could not be read: " + reason));
}

void invalid(Ref<Error>* error, const std::string& reason) {
    setError(error, Error::withDescription(PFFoundationErrorDomain, kPFPropertyListWriteInvalidError,
                                           "The JSON text could not be written: " + reason));
}

bool toValue(const json& node, Value& out, int depth, Ref<Error>* error) {
    if (depth > kMaximumDepth) {
        corrupt(error, "nested too deeply");
        return false;
    }
    switch (node.type()) {
    case json::value_t::null:
        out = Value();
        return true;
    case json::value_t::boolean:
        out = node.get<bool>();
        return true;
    case json::value_t::number_integer:
        out = node.get<int64_t>();
        return true;
    case json::value_t::number_unsigned: {
        uint64_t u = node.get<uint64_t>();
        if (u <= uint64_t(std::numeric_limits<int64_t>::max())) out = int64_t(u);
        else out = double(u);  // beyond the integer range: keep the magnitude
        return true;
    }
    case json::value_t::number_float:
        out = node.get<double>();
        return true;
    case json::value_t::string:
        out = node.get_ref<const std::string&>();
        return true;
    case json::value_t::array: {
        Value::Array items;
        items.reserve(node.size());
        for (const auto& item : node) {
            Value value;
            if (!toValue(item, value, depth + 1, error)) return false;
            items.push_back(std::move(value));
        }
        out = Value(std::move(items));
        return true;
    }
    case json::value_t::object: {
        Value::Dictionary entries;
        for (const auto& [key, item] : node.items()) {
            Value value;
            if (!toValue(item, value, depth + 1, error)) return false;
            entries.insert_or_assign(key, std::move(value));
        }
        out = Value(std::move(entries));
        return true;
    }
    default:
        corrupt(error, "unsupported value");
        return false;
    }
}

bool toJSON(const Value& value, json& out, int depth, Ref<Error>* error) {
    if (depth > kMaximumDepth) {
        invalid(error, "nested too deeply");
        return false;
    }
    switch (value.type()) {
    case Value::Type::Null:
        out = nullptr;
        return true;
    case Value::Type::Bool:
        out = value.boolValue();
        return true;
    case Value::Type::Integer:
        out = value.intValue();
        return true;
    case Value::Type::Real:
        if (!std::isfinite(value.doubleValue())) {
            invalid(error, "a real that is not finite");
            return false;
        }
        out = value.doubleValue();
        return true;
    case Value::Type::String:
        out = value.stringValue();
        return true;
    case Value::Type::Array: {
        out = json::array();
        for (const Value& item : value.arrayValue()) {
            json child;
            if (!toJSON(item, child, depth + 1, error)) return false;
            out.push_back(std::move(child));
        }
        return true;
    }
    case Value::Type::Dictionary: {
        out = json::object();
        for (const auto& [key, item] : value.dictionaryValue()) {
            json child;
            if (!toJSON(item, child, depth + 1, error)) return false;
            out[key] = std::move(child);
        }
        return true;
    }
    case Value::Type::Data:
    case Value::Type::Date:
    case Value::Type::Object:
        invalid(error, std::string("a value of type ") + value.typeName() + " has no JSON form");
        return false;
    }
    return false;
}

}  // namespace

std::optional<Value> JSONObjectWithData(std::string_view text, Ref<Error>* error) {
    try {
        json document = json::parse(text.begin(), text.end(), nullptr, false);
        if (document.is_discarded()) {
            corrupt(error, "malformed JSON");
            return std::nullopt;
        }
        Value value;
        if (!toValue(document, value, 0, error)) return std::nullopt;
        return value;
    } catch (const std::exception& exception) {
        corrupt(error, exception.what());
        return std::nullopt;
    }
}

std::optional<Value> JSONObjectWithData(const Bytes& data, Ref<Error>* error) {
    return JSONObjectWithData(
        std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), error);
}

std::optional<std::string> JSONStringWithObject(const Value& value, JSONWriting style,
                                                Ref<Error>* error) {
    try {
        json document;
        if (!toJSON(value, document, 0, error)) return std::nullopt;
        // Strict UTF-8: a string with invalid bytes is refused rather than mangled.
        return document.dump(style == JSONWriting::Pretty ? 2 : -1, ' ', false,
                             json::error_handler_t::strict);
    } catch (const std::exception& exception) {
        invalid(error, exception.what());
        return std::nullopt;
    }
}

}  // namespace pf
