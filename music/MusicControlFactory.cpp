/*
 * Turns a music object into a menu row and tells the list how high that row is. Both answers start
 * from kindOf, so a datum without a row also has no height. The rows themselves come from
 * MusicController; the factory adds the shared selection handler and the datum.
 */
#include "music/MusicControlFactory.h"

#include "music/MusicController.h"
#include "music/MusicSelectionHandler.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMenuItem.h"

#include <string>

namespace {

enum class Kind { none, song, artist, album, playlist };

Kind kindOf(const pf::Value& datum) {
    // Any data item counts as a song, whatever its media type, so a music video gets a song row
    // too. Collections are told apart by their type property, and one with a missing or unknown
    // type has no row.
    if (datum.objectValueAs<KRXDataItem>()) return Kind::song;
    auto collection = datum.objectValueAs<KRXDataCollection>();
    if (!collection) return Kind::none;
    pf::Value type = collection->valueForProperty(kKRXDataPropertyCollectionType);
    if (!type.isString()) return Kind::none;
    if (type.stringValue() == kKRXDataPropertyCollectionTypeArtist) return Kind::artist;
    if (type.stringValue() == kKRXDataPropertyCollectionTypeAlbum) return Kind::album;
    if (type.stringValue() == kKRXDataPropertyCollectionTypePlaylist) return Kind::playlist;
    return Kind::none;
}

}  // namespace

MusicControlFactory::MusicControlFactory(pf::Ref<KRXDataClient> dataClient, uint32_t dataClientType)
    : _selectionHandler(pf::make<MusicSelectionHandler>(std::move(dataClient), dataClientType)) {}

MusicControlFactory::~MusicControlFactory() = default;

pf::Ref<GXControl> MusicControlFactory::controlForData(const pf::Value& datum, GXControl*, GXControl*) {
    pf::Ref<GXMenuItem> row;
    switch (kindOf(datum)) {
    case Kind::song: row = MusicController::songMenuItemForSong(datum.objectValueAs<KRXDataItem>()); break;
    // kindOf has found a collection here, so the dereference does not meet null.
    case Kind::artist: row = MusicController::artistMenuItemForArtist(*datum.objectValueAs<KRXDataCollection>()); break;
    case Kind::album: row = MusicController::albumMenuItemForAlbum(datum.objectValueAs<KRXDataCollection>()); break;
    case Kind::playlist: row = MusicController::playlistMenuItemForPlaylist(datum.objectValueAs<KRXDataCollection>()); break;
    case Kind::none: return nullptr;
    }
    row->setSelectionHandler(pf::IRef<GXSelectionHandler>(_selectionHandler));
    // The song row already carries its object; artist, album and playlist rows get theirs here.
    row->setObject(datum);
    return row;
}

float MusicControlFactory::heightForControlForData(const pf::Value& datum, GXControl*) {
    switch (kindOf(datum)) {
    case Kind::song:
    case Kind::album:
    // Album rows are also given a forced height of 75 in MusicController, so the two numbers have
    // to change together.
    case Kind::playlist: return GXScaleHeightToScreen(kItemRowHeight);
    case Kind::artist: return GXScaleHeightToScreen(kArtistRowHeight);
    case Kind::none: break;
    }
    return 0;
}
