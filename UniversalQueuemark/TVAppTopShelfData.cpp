#include "UniversalQueuemark/TVAppTopShelfData.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKModelList.h"
#include "UniversalQueuemark/TVAppTopShelfItem.h"
#include "platform/foundation/JSON.h"
#include "platform/services/KRXLog.h"

pf::Ref<TVAppTopShelfData> TVAppTopShelfData::initWithDictionary(const pf::Value& dictionary) {
    auto data = pf::make<TVAppTopShelfData>();
    data->_parsed = data->_parseDictionary(dictionary);
    if (!data->_parsed) _KRXLog(3, kKRXSystemLog, "TV App top shelf parsing failed");
    return data;
}

pf::Ref<TVAppTopShelfData> TVAppTopShelfData::initWithJSONData(const std::optional<pf::Bytes>& data) {
    std::optional<pf::Value> json;
    if (data) json = pf::JSONObjectWithData(*data);
    return initWithDictionary(json && json->isDictionary() ? *json : pf::Value());
}

TVAppTopShelfData::~TVAppTopShelfData() = default;

void TVAppTopShelfData::setItems(std::vector<pf::Ref<TVAppTopShelfItem>> items) { _items = std::move(items); }

bool TVAppTopShelfData::_parseDictionary(const pf::Value& dictionary) {
    pf::Value shelves = qmk_arrayForKey(qmk_dictionaryForKey(dictionary, "data"), "shelves");
    if (shelves.count() == 0 || !shelves[0].isDictionary()) return false;
    const pf::Value& shelf = shelves[0];
    _title = qmk_optionalStringForKey(shelf, "title");
    _version = qmk_optionalStringForKey(shelf, "version");
    if (!_version) return false;
    _displayType = qmk_optionalStringForKey(shelf, "displayType");
    if (!_displayType) return false;
    pf::Value items = qmk_arrayForKey(shelf, "items");
    // An element that is no dictionary is an invalid item: it is dropped with its line as well.
    for (size_t i = 0; i < items.count(); ++i) {
        if (auto item = TVAppTopShelfItem::initWithDictionary(items[i])) _items.push_back(item);
    }
    return true;
}
