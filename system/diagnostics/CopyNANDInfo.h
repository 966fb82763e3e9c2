#pragma once

#include "platform/base/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The flash storage's health and usage counters, read from the kernel driver that manages it and
// returned as a dictionary of numbers under the keys of KRXNANDInfoInterface.h. Plain functions
// without state: a table of known drivers, a parser per statistics format those drivers export,
// and an export step from the parsed statistics to the dictionary. Any thread; each call works
// on its own buffers.

// The storage driver as the reader reaches it: a registry of driver services matched by class
// name, user-client connections to them and their struct-method calls. Results are kernel
// results, 0 for success.
class KRXNANDDriverInterface {
public:
    virtual ~KRXNANDDriverInterface() = default;
    // The first service of that class; 0 when none matches.
    virtual uint32_t serviceMatchingClass(const std::string& className) = 0;
    virtual int32_t openService(uint32_t service, uint32_t* connection) = 0;
    // `outputSize` holds the room of `output` on the way in and the bytes filled on the way out.
    virtual int32_t callStructMethod(uint32_t connection, uint32_t selector, const void* input, size_t inputSize,
                                     void* output, size_t* outputSize) = 0;
    virtual int32_t closeConnection(uint32_t connection) = 0;
    virtual void releaseService(uint32_t service) { (void)service; }

    // The registry of this machine. Linux has no driver registry, so it matches nothing.
    static KRXNANDDriverInterface& machineRegistry();
};

// One named value of the tagged format, in the order the buffer gave it.
struct NANDNamedValue {
    std::string name;
    uint64_t value = 0;
    std::string text;  // the value in decimal
};

// What a parser read and the export step writes out; zero (and no names) before a parse.
struct NANDStatsContext {
    uint32_t exportVersion = 0;  // 0: unsupported
    int32_t driverVersion = 0;
    int32_t ftlType = 0;  // -1 while not known
    int32_t vflType = 0;
    uint32_t numVirtualBlocks = 0;
    uint32_t blocksPerVirtualBlock = 0;
    uint32_t pagesPerVirtualBlock = 0;
    uint32_t bytesPerPage = 0;
    uint64_t logicalReads = 0;
    uint64_t logicalWrites = 0;
    uint64_t freeVirtualBlocks = 0;
    uint64_t wearLevelOps = 0;
    uint64_t physicalReads = 0;
    uint64_t physicalWrites = 0;
    uint64_t physicalErases = 0;
    uint64_t freeNodes = 0;
    uint64_t totalNodes = 0;
    uint64_t formatTime = 0;  // seconds since 1970-01-01 UTC
    uint64_t sleepOps = 0;
    uint64_t highEnduranceBlockEraseCount = 0;
    uint64_t readsBeforeErasure[5] = {};
    std::vector<NANDNamedValue> namedValues;
};

// A buffer larger than this, or empty, is refused before anything is allocated.
inline constexpr size_t kNANDInfoMaximumBufferSize = 16 * 1024 * 1024;

// Where the host's own flash-health readings are: the kernel's sysfs tree, and the health log of
// an NVMe controller by name ("nvme0"; none when it cannot be read; by default asked of
// /dev/<name>, which needs the rights to send it an admin command).
struct KRXHostFlashSources {
    std::string sysfsRoot = "/sys";
    std::function<std::optional<pf::Bytes>(const std::string& controller)> nvmeHealthLog;
};

// The statistics, or the error dictionary ({Error: "1", ErrorMessage: …}); never a partial one.
// Without a flash driver the host's own readings stand in (KRXCopyHostFlashInfo).
pf::Value CopyNANDInfo();
pf::Value CopyNANDInfo(KRXNANDDriverInterface& driver, const KRXHostFlashSources& host = {});

// The host's flash health as the statistics' keys: an eMMC device's life-time estimates, pre-EOL
// state and block counters, else an NVMe controller's health log. Null when the host has
// neither. The logical reads and writes count 512-byte sectors.
pf::Value KRXCopyHostFlashInfo(const KRXHostFlashSources& host);
// The keys of an NVMe health log (512 bytes or more); null for a shorter one.
pf::Value KRXNVMeHealthLogInfo(const pf::Bytes& log);

// The parsers: true when the buffer was a whole statistics export. They read at most `size`
// bytes of `buffer`.
bool ParseBufferToCxt(NANDStatsContext& context, const uint8_t* buffer, size_t size);
bool StorageProcParseBufferToCxt(NANDStatsContext& context, const uint8_t* buffer, size_t size);
void ParseGenericStatsFromCounterArray(NANDStatsContext& context, const uint8_t* payload, size_t size);
void ParseGenericStatsFromTaggedRecords(NANDStatsContext& context, const uint8_t* payload, size_t size);
void ReleaseContext(NANDStatsContext& context);
void StorageProcReleaseContext(NANDStatsContext& context);

// The export step: the dictionary of a parsed context ("Unsupported export version" for
// version 0).
pf::Value NANDInfoDictionaryFromContext(const NANDStatsContext& context);
// Three significant digits, half up: 12345 → 12300, 12350 → 12400; up to three digits stay.
uint64_t NANDInfoRoundToThreeSignificantDigits(uint64_t value);
// The error dictionary with the message.
pf::Value NANDInfoErrorDictionary(const char* message);
