#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ShContentBuffer;

// The DAAP and DMAP properties the library knows: the dotted names clients use in "meta" lists
// and queries, their DMAP codes, the library's property ids, how a query may test them and how
// their elements are written. Three sub-tables; a property travels as (sub-table, meta bit).
inline constexpr uint32_t kLMDAAPSubTableCount = 3;

enum : uint32_t {
    kLMDAAPQueryNone = 0,
    kLMDAAPQueryString = 1,
    kLMDAAPQueryNumber = 2,
};

// The item values the converters read, from the item's track and location: whoever writes
// items gives a reader. A value it does not know is absent, and a converter then writes nothing
// and reports the row not handled; a value the item has not (an album record, a video stream)
// writes nothing and the row is handled.
class LMDAAPItemReader {
public:
    virtual ~LMDAAPItemReader() = default;

    // A value found through the metadata field descriptor of a property id, with the
    // descriptor's value type (3 two bytes, 4 four bytes, 5 eight bytes, 11 a date since 1904 ...).
    struct MetadataValue {
        uint32_t valueType = 0;
        uint64_t value = 0;
    };
    virtual std::optional<MetadataValue> metadataValue(uint32_t propertyId) const { return std::nullopt; }

    virtual bool hasTrack() const { return true; }
    virtual std::optional<uint64_t> fileSize() const { return std::nullopt; }
    virtual std::optional<float> sampleRate() const { return std::nullopt; }
    virtual std::optional<int16_t> volumeAdjustment() const { return std::nullopt; }
    // Audio codec type and subtype of the location.
    virtual std::optional<std::pair<uint32_t, uint32_t>> audioCodec() const { return std::nullopt; }
    virtual std::optional<uint32_t> locationId() const { return std::nullopt; }
    virtual std::optional<uint64_t> persistentId() const { return std::nullopt; }
    virtual std::optional<bool> isDisabled() const { return std::nullopt; }
    virtual std::optional<bool> hasBeenPlayed() const { return std::nullopt; }
    virtual std::optional<uint8_t> ratingStatus() const { return std::nullopt; }
    virtual std::optional<uint32_t> mediaKind() const { return std::nullopt; }
    virtual std::optional<uint8_t> advisory() const { return std::nullopt; }
    // The location's four-character file type, or the URL of a stream.
    virtual std::optional<uint32_t> fileType() const { return std::nullopt; }
    virtual std::optional<std::string> url() const { return std::nullopt; }
    virtual std::optional<uint16_t> artworkCount() const { return std::nullopt; }
    // The location kind ('FILE', 'DWNL' ...), absent when the track is in no library database.
    virtual std::optional<uint32_t> locationKind() const { return std::nullopt; }
    // Container entry of a listing inside a playlist: the entry's id and its playlist's id (0 for
    // the database's base playlist).
    virtual std::optional<std::pair<uint32_t, uint32_t>> containerEntry() const { return std::nullopt; }
    // The five gapless values: heuristic, encoder drain, duration, resynch, encoder delay.
    struct Gapless {
        uint32_t heuristic, encoderDrain;
        uint64_t duration, resynch;
        uint32_t encoderDelay;
    };
    virtual std::optional<Gapless> gapless() const { return std::nullopt; }
    // The persistent ids of the track's album and artist records; absent when it has none.
    virtual std::optional<uint64_t> albumPersistentId() const { return std::nullopt; }
    virtual std::optional<uint64_t> artistPersistentId() const { return std::nullopt; }
    // The video quality class of the location's media information (0 standard definition,
    // 1 720p, 2 1080p); absent when the location has no media information record.
    virtual std::optional<uint8_t> videoQuality() const { return std::nullopt; }
    // The location's chapter flag (its flag 0x1000).
    virtual bool hasChapterData() const { return false; }
    // The track's video attribute, which says it has video whatever its media kind.
    virtual bool hasVideoAttribute() const { return false; }
    // The track's remember-position flag.
    virtual std::optional<bool> isBookmarkable() const { return std::nullopt; }
    // The numbers of the "associated-adam-ids" array of the track's extra properties.
    virtual std::optional<std::vector<uint64_t>> storeIds() const { return std::nullopt; }
    // The location's video streams, as many as it has (none for audio).
    struct VideoStream {
        uint32_t width, height, codec;
    };
    virtual std::optional<std::vector<VideoStream>> videoStreams() const { return std::nullopt; }
    // The track's long description, read under its database's lock.
    virtual std::optional<std::u16string> longDescription() const { return std::nullopt; }
};

struct LMDAAPWriteContext {
    const LMDAAPItemReader* reader = nullptr;
    int32_t timeOffset = 0;  // seconds added to a library date
    uint8_t dataKind = 0;    // 0 a file, 1 a URL stream
    uint8_t codecWritten = 0;
    uint8_t gaplessWritten = 0;
};

struct LMDAAPPropertyRow;
// 1 when the row was handled (written, or nothing to write), 0 when it was not.
using LMDAAPConverter = int32_t (*)(const LMDAAPPropertyRow* rows, uint32_t index, LMDAAPWriteContext* context,
                                    ShContentBuffer* buffer);

struct LMDAAPPropertyRow {
    uint64_t metaBit;
    const char* name;
    uint32_t scope;       // 1 items, 2 containers, 3 both, 0 neither
    uint32_t propertyId;  // 0 without a library field
    uint32_t dmapCode;    // 0 for a row never written
    uint32_t queryKind;
    LMDAAPConverter converter;  // null: written from the stored value
    uint32_t typeAndFlags;      // DMAP type in the upper 16 bits
};

// Rows of sub-table 1 to 3; null and 0 for any other number.
const LMDAAPPropertyRow* LMDAAPPropertySubTable(uint32_t subTable, uint32_t* rowCount);
// Case-blind over sub-tables 1, 2, 3 in turn; the first match. Null when none.
const LMDAAPPropertyRow* LMDAAPFindPropertyByName(const std::string& name, uint32_t* subTable = nullptr);
const LMDAAPPropertyRow* LMDAAPFindPropertyByMeta(uint32_t subTable, uint64_t metaBit);
// The row's property id, 0 when no row has that meta word.
uint32_t LMDAAPPropertyIdForMeta(uint32_t subTable, uint64_t metaBit);
inline uint32_t LMDAAPRowType(const LMDAAPPropertyRow& row) { return row.typeAndFlags >> 16; }
