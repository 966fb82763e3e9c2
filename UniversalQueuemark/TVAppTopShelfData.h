#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TVAppTopShelfItem;

// The TV app's top-shelf document: the first shelf's title, version, display type and items.
// Reading stops at the first missing required value; what was read before stays.
class TVAppTopShelfData final : public pf::Object {
public:
    // Always a document; `parsed()` tells whether the dictionary was a whole one.
    static pf::Ref<TVAppTopShelfData> initWithDictionary(const pf::Value& dictionary);
    // The bytes decoded as JSON; bytes that are not a JSON object read as nothing (a failed parse).
    static pf::Ref<TVAppTopShelfData> initWithJSONData(const std::optional<pf::Bytes>& data);
    TVAppTopShelfData() = default;

    int32_t latestProtocolVersion() const { return _latestProtocolVersion; }
    void setLatestProtocolVersion(int32_t value) { _latestProtocolVersion = value; }
    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::optional<std::string>& version() const { return _version; }
    void setVersion(std::optional<std::string> value) { _version = std::move(value); }
    const std::optional<std::string>& displayType() const { return _displayType; }
    void setDisplayType(std::optional<std::string> value) { _displayType = std::move(value); }
    const std::vector<pf::Ref<TVAppTopShelfItem>>& items() const { return _items; }
    void setItems(std::vector<pf::Ref<TVAppTopShelfItem>> items);
    bool parsed() const { return _parsed; }

private:
    ~TVAppTopShelfData() override;
    bool _parseDictionary(const pf::Value& dictionary);

    int32_t _latestProtocolVersion = 0;
    std::optional<std::string> _title;
    std::optional<std::string> _version;
    std::optional<std::string> _displayType;
    std::vector<pf::Ref<TVAppTopShelfItem>> _items;
    bool _parsed = false;
};
