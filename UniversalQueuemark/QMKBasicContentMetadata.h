#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The catalogue's description of a movie, show, season, episode or sporting event. Reading a
// dictionary is a class cluster: its "type" picks the subclass, whichever class was asked; a type
// no subclass stands for gives the class that was asked.
class QMKBasicContentMetadata : public pf::Object {
public:
    enum ContentType : uint32_t { Unknown = 0, Movie = 1, Show = 2, Season = 3, Episode = 4, SportingEvent = 5 };

    // None for anything but a dictionary.
    static pf::Ref<QMKBasicContentMetadata> initWithDictionary(const pf::Value& dictionary) {
        return initWithDictionaryAsType(dictionary, Unknown);
    }
    // A plain creation reads no dictionary and so gives none.
    static pf::Ref<QMKBasicContentMetadata> init() { return nullptr; }
    static uint32_t contentTypeForString(const std::optional<std::string>& type);

    uint32_t contentType() const { return _contentType; }
    const std::optional<std::string>& canonicalID() const { return _canonicalID; }
    const std::optional<std::string>& title() const { return _title; }
    const std::optional<std::string>& shortTitle() const { return _shortTitle; }
    const std::optional<std::string>& descriptiveText() const { return _descriptiveText; }
    const pf::Value& commonSenseBeginsAge() const { return _commonSenseBeginsAge; }
    const pf::Value& categories() const { return _categories; }
    bool isEvod() const { return _isEvod; }

    explicit QMKBasicContentMetadata(const pf::Value& dictionary);

protected:
    ~QMKBasicContentMetadata() override;
    static pf::Ref<QMKBasicContentMetadata> initWithDictionaryAsType(const pf::Value& dictionary, uint32_t asked);
    // One model per dictionary element of the array, each read as `asked`.
    static std::vector<pf::Ref<QMKBasicContentMetadata>> listWithDictionaries(const pf::Value& array, uint32_t asked);

private:
    uint32_t _contentType = Unknown;
    std::optional<std::string> _canonicalID;
    std::optional<std::string> _title;
    std::optional<std::string> _shortTitle;
    std::optional<std::string> _descriptiveText;
    pf::Value _commonSenseBeginsAge;
    pf::Value _categories;
    bool _isEvod = false;
};
