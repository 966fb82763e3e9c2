/*
 * Renames a sender's metadata from the sender's keys to one of two other sets of names by walking
 * a single table. Both public methods share one helper and differ only in the column they pick, so
 * supporting another key means adding one row.
 */
#include "receiver/KRXOlventUtilities.h"

#include "platform/services/KRXDataProperties.h"

namespace {

struct Mapping {
    const char* senderKey;
    const char* dataProperty;
    const char* xmlKey;  // null: the XML assets have no such key
};

constexpr Mapping kMappings[] = {
    {"album", kKRXDataPropertyCollectionName, "collection"},
    {"artist", kKRXDataPropertyArtistName, "artist"},
    {"composer", kKRXDataPropertyComposer, nullptr},
    {"title", kKRXDataPropertyName, "title"},
    {"trackNumber", kKRXDataPropertyTrackNumber, nullptr},
    {"totalTracks", kKRXDataPropertyPlaylistItemCount, nullptr},
    {"isStream", kKRXDataPropertyIsStreaming, nullptr},
};

pf::Value mapped(const pf::Value& metadata, bool xml) {
    pf::Value result = pf::Value::dictionary();
    for (const auto& mapping : kMappings) {
        const char* target = xml ? mapping.xmlKey : mapping.dataProperty;
        const pf::Value& value = metadata[mapping.senderKey];
        // With only a title and a composer sent, the XML result holds just the title, because the
        // composer row has no XML key.
        if (target && !value.isNull()) result.setObjectForKey(value, target);
    }
    return result;
}

}  // namespace

pf::Value KRXOlventUtilities::dataPropertiesForMetaData(const pf::Value& metadata) { return mapped(metadata, false); }

pf::Value KRXOlventUtilities::xmlPropertiesForMetaData(const pf::Value& metadata) { return mapped(metadata, true); }
