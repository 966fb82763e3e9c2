#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>

namespace pf {
class Value;
}

// A language of the service's content: a name to show and its locale identifier.
class QMKLocale final : public pf::Object {
public:
    // Null for anything but a dictionary. A "displayName" or "locale" that is not a text is left
    // out; any text is taken as a locale identifier.
    static pf::Ref<QMKLocale> initWithDictionary(const pf::Value& dictionary);

    const std::optional<std::string>& displayName() const { return _displayName; }
    const std::optional<std::string>& locale() const { return _locale; }

    QMKLocale(std::optional<std::string> displayName, std::optional<std::string> locale);

private:
    ~QMKLocale() override = default;
    const std::optional<std::string> _displayName;
    const std::optional<std::string> _locale;
};
