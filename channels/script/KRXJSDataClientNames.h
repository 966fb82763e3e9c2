#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"

#include <map>
#include <string>

// The names a channel's script data client uses between the data server's model and the
// dictionaries the script describes its items and collections with. They are fixed: a script
// speaks of "id", "type" and "name", and of "photo" as the only kind it serves.
struct KRXJSDataClientNames {
    // The script's key for a data property, or empty for a property scripts do not describe.
    static std::string dataPropertyToFeedProperty(const std::string& property) {
        static const std::map<std::string, std::string> keys = {
            {kKRXDataPropertyID, "id"},
            {kKRXDataPropertyMediaType, "type"},
            {kKRXDataPropertyName, "name"},
        };
        auto found = keys.find(property);
        return found == keys.end() ? std::string() : found->second;
    }

    // The script's "type" for a data type (matched by name), or empty for a kind scripts do not serve.
    static std::string dataTypeToFeedType(const KRXDataType* type) {
        if (type && type->name() == kKRXDataTypePhoto->name()) return "photo";
        return std::string();
    }

    // The data type a script's "type" stands for, or null.
    static pf::Ref<KRXDataType> dataTypeFromFeedType(const std::string& feedType) {
        if (feedType == "photo") return kKRXDataTypePhoto;
        return nullptr;
    }

    // What a script item or collection answers for a property from its dictionary; items answer
    // their media type as a data type, collections the script's text.
    static pf::Value valueForProperty(const pf::Value& dictionary, const std::string& property, bool isItem) {
        const std::string key = dataPropertyToFeedProperty(property);
        if (key.empty()) return {};
        if (isItem && property == kKRXDataPropertyMediaType) {
            pf::Ref<KRXDataType> type = dataTypeFromFeedType(dictionary[key].stringValue());
            return type ? pf::Value(type) : pf::Value();
        }
        return dictionary[key];
    }
};
