#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"

#include <cstdint>

class KRXDataClient;
class MusicSelectionHandler;

// The rows of music objects outside the library's lists (search results, shelves): a song, an
// artist, an album or a playlist row, each with the factory's one selection handler. Main thread.
class MusicControlFactory final : public pf::Object, public GXControlFactory, public GXControlHeightFactory {
public:
    static constexpr float kItemRowHeight = 75;
    static constexpr float kArtistRowHeight = 52;

    MusicControlFactory(pf::Ref<KRXDataClient> dataClient, uint32_t dataClientType);

    MusicSelectionHandler* selectionHandler() const { return _selectionHandler.get(); }

    // None for objects that are no song, artist, album or playlist.
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl, GXControl* requester) override;
    float heightForControlForData(const pf::Value& datum, GXControl* requester) override;

private:
    ~MusicControlFactory() override;

    pf::Ref<MusicSelectionHandler> _selectionHandler;
};
