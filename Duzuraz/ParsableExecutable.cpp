#include "Duzuraz/ParsableExecutable.h"

#include "platform/foundation/URL.h"

ParsableExecutable::ParsableExecutable(pf::IRef<DuzurazKeyValueCoding> target, std::string ivarName,
                                       ArgumentClass argumentClass)
    : _target(std::move(target)), _ivarName(std::move(ivarName)), _argumentClass(argumentClass) {}

bool ParsableExecutable::acceptsValue(const pf::Value& value) const {
    switch (_argumentClass) {
    case ArgumentClass::None: return true;
    case ArgumentClass::String: return value.isString();
    case ArgumentClass::Number: return value.isNumber();
    // URLs travel as their text.
    case ArgumentClass::URL: return value.isString() && !pf::URL::URLWithString(value.stringValue()).isNull();
    }
    return false;
}
