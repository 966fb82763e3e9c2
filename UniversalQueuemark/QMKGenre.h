#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <vector>

// A genre of the service's catalogue.
class QMKGenre final : public pf::Object {
public:
    // None for anything but a dictionary.
    static pf::Ref<QMKGenre> initWithDictionary(const pf::Value& dictionary);
    // A plain creation reads no dictionary and so gives none.
    static pf::Ref<QMKGenre> init() { return nullptr; }
    // One genre per dictionary element, in order; other elements are skipped.
    static std::vector<pf::Ref<QMKGenre>> genresWithDictionaries(const pf::Value& array);

    explicit QMKGenre(const pf::Value& dictionary);

    const std::optional<std::string>& uniqueID() const { return _uniqueID; }
    const std::optional<std::string>& name() const { return _name; }

    // Equal when both have the same identifier; an absent one equals nothing.
    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;

private:
    ~QMKGenre() override;
    std::optional<std::string> _uniqueID;
    std::optional<std::string> _name;
};
