#include "merchants/KRXFeedValueKind.h"

#include "platform/base/Value.h"

const char* KRXFeedValueKindName(const pf::Value& value) {
    switch (value.type()) {
    case pf::Value::Type::Null: return "null";
    case pf::Value::Type::Bool:
    case pf::Value::Type::Integer:
    case pf::Value::Type::Real: return "number";
    case pf::Value::Type::String: return "string";
    case pf::Value::Type::Data: return "data";
    case pf::Value::Type::Date: return "date";
    case pf::Value::Type::Array: return "array";
    case pf::Value::Type::Dictionary: return "dictionary";
    case pf::Value::Type::Object: return "object";
    }
    return "object";
}
