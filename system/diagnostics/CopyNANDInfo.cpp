/*
 * Gathers flash storage statistics into a dictionary, from a driver when one matches and otherwise
 * from the host's sysfs and NVMe readings. CopyNANDInfo takes the first row of nand_exporters
 * whose class has a service, asks that driver for a size and then for the data, and lets the row's
 * parser fill a NANDStatsContext. NANDInfoDictionaryFromContext turns the context into keys, after
 * which the row's release function resets it. The parsers compare the lengths found in the buffer
 * with what is left before they read on. When neither source yields anything, the result is an
 * error dictionary.
 */
#include "system/diagnostics/CopyNANDInfo.h"

#include "system/diagnostics/KRXNANDInfoInterface.h"

#include <linux/nvme_ioctl.h>
#include <sys/ioctl.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

// The registry class names of the two drivers: settings of the build (the platform's names).
#ifndef VIMMERA_NAND_LEGACY_DRIVER_CLASS
#define VIMMERA_NAND_LEGACY_DRIVER_CLASS "VimmeraFlashTranslationLayer"
#endif
#ifndef VIMMERA_NAND_STORAGE_PROC_DRIVER_CLASS
#define VIMMERA_NAND_STORAGE_PROC_DRIVER_CLASS "VimmeraFlashStorageProcessor"
#endif

namespace {

// Stands for each failure CopyNANDInfo reports itself: no source found, a driver query that
// failed, or a buffer the parser refused.
constexpr const char* kUnableToParse = "Unable to parse buffer";
constexpr const char* kUnsupportedVersion = "Unsupported export version";
// The Unix time of 1 January 2000 UTC: 10957 days of 86400 seconds.
constexpr uint64_t kSecondsFrom1970To2000 = 946684800;
constexpr uint64_t kSecondsPerWeek = 604800;
// A size query with this value makes readStatistics give up before it calls the driver.
constexpr uint32_t kNoSelector = 0xFFFFFFFF;

// Little-endian reads of a span whose bounds the caller has checked.
uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of 0x80 or
// more would be shifted into the sign bit.
uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t readU64(const uint8_t* p) { return uint64_t(readU32(p)) | uint64_t(readU32(p + 4)) << 32; }

// A record's payload: fields beyond its length read as missing, never past it.
struct Payload {
    // Borrowed, not owned: ParseBufferToCxt points it at its bounce buffer, whose contents the
    // next record overwrites.
    const uint8_t* bytes;
    size_t size;
    std::optional<uint64_t> u64(size_t index) const {
        // The division rounds down, so a partly present last field counts as missing: 20 bytes
        // hold fields 0 and 1, and index 2 gives none.
        if (index >= size / 8) return std::nullopt;
        return readU64(bytes + index * 8);
    }
};

// ---- Driver table ----

struct SelectorPair {
    // These numbers travel inside the QueryInput, whereas a row's sizeSelector and dataSelector
    // are the method numbers handed to callStructMethod.
    uint32_t sizeQuery;
    uint32_t dataQuery;
};
using SelectorFunction = std::optional<SelectorPair> (*)();
using ParseFunction = bool (*)(NANDStatsContext&, const uint8_t*, size_t);
using ReleaseFunction = void (*)(NANDStatsContext&);

// Both halves are the same number here; the driver can tell a size query from a data query by the
// second field of the QueryInput, 1 or 0.
std::optional<SelectorPair> StorageProcGetStatsSelectors() { return SelectorPair{13, 13}; }
std::optional<SelectorPair> StorageProcGetBandStatsSelectors() { return SelectorPair{11, 11}; }
std::optional<SelectorPair> StorageProcGetDefectsListSelectors() { return SelectorPair{15, 15}; }
std::optional<SelectorPair> StorageProcGetTelemetryListSelectors() { return SelectorPair{17, 17}; }
std::optional<SelectorPair> StorageProcGetTaskSchedulerSelectors() { return SelectorPair{39, 39}; }
std::optional<SelectorPair> StorageProcGetSnapshotSelectors() { return SelectorPair{22, 22}; }

struct NandExporter {
    const char* className;  // null ends the table
    // Method numbers for the two calls of readStatistics. They may be equal, as in the storage
    // processor's row, where 8 serves for both and the input tells the calls apart.
    uint32_t sizeSelector;
    uint32_t dataSelector;
    // Null means the driver takes no input structure, and readStatistics then passes a null
    // pointer with length 0.
    SelectorFunction statistics;
    SelectorFunction defectsList;
    SelectorFunction telemetryList;
    SelectorFunction taskScheduler;
    SelectorFunction snapshot;
    SelectorFunction bandStatistics;
    // Must match the layout that the row's driver sends, since the buffer is handed over without
    // any conversion.
    ParseFunction parse;
    ReleaseFunction release;
};

// The order is the order of preference: findNandExporter stops at the first class that has a
// service, so the legacy driver wins if both are present. New rows go before the null one.
const NandExporter nand_exporters[] = {
    {VIMMERA_NAND_LEGACY_DRIVER_CLASS, 0x30000200, 0x30000100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     ParseBufferToCxt, ReleaseContext},
    {VIMMERA_NAND_STORAGE_PROC_DRIVER_CLASS, 8, 8, StorageProcGetStatsSelectors, StorageProcGetDefectsListSelectors,
     StorageProcGetTelemetryListSelectors, StorageProcGetTaskSchedulerSelectors, StorageProcGetSnapshotSelectors,
     StorageProcGetBandStatsSelectors, StorageProcParseBufferToCxt, StorageProcReleaseContext},
    {nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Returns 0 when no class matches, and then leaves chosen at the closing row, whose pointers are
// all null. The caller must test the service before it uses the row, and has to release a service
// it gets.
uint32_t findNandExporter(KRXNANDDriverInterface& driver, const NandExporter** chosen) {
    const NandExporter* row = nand_exporters;
    for (; row->className; ++row)
        if (uint32_t service = driver.serviceMatchingClass(row->className)) {
            *chosen = row;
            return service;
        }
    *chosen = row;
    return 0;
}

// The 12-byte input of a struct-method query.
struct QueryInput {
    // Selector 13 with first 1 becomes 0D 00 00 00 01 00 and six zero bytes. Writing byte by byte
    // keeps the layout the same whatever the machine's byte order.
    uint8_t bytes[12] = {};
    QueryInput(uint32_t selector, uint16_t first) {
        for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(selector >> (8 * i));
        bytes[4] = uint8_t(first);
        bytes[5] = uint8_t(first >> 8);
    }
};

// Memory from the aligned operator new[] must go back through the aligned operator delete[] with
// the same alignment, which the default deleter of unique_ptr would not do.
struct PageFree {
    void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t(4096)); }
};

// Fills the context from the driver behind `service`; false on any failure.
bool readStatistics(KRXNANDDriverInterface& driver, uint32_t service, const NandExporter& row,
                    NANDStatsContext& context) {
    uint32_t connection = 0;
    // A failure here returns at once because no connection exists yet; failures further down have
    // to pass the close at the end.
    if (driver.openService(service, &connection) != 0) {
        fputs("Could not get connection to service\n", stderr);
        return false;
    }
    // The steps run inside a lambda so that its early returns all lead to closeConnection below.
    bool ok = [&] {
        std::optional<QueryInput> sizeInput, dataInput;
        if (row.statistics) {
            std::optional<SelectorPair> pair = row.statistics();
            if (!pair || pair->sizeQuery == kNoSelector) return false;
            sizeInput.emplace(pair->sizeQuery, 1);
            dataInput.emplace(pair->dataQuery, 0);
        }
        uint8_t sizeOutput[4] = {};
        size_t sizeOutputSize = sizeof sizeOutput;
        int32_t result = driver.callStructMethod(connection, row.sizeSelector, sizeInput ? sizeInput->bytes : nullptr,
                                                 sizeInput ? 12 : 0, sizeOutput, &sizeOutputSize);
        if (result != 0) {
            fprintf(stderr, "IOConnectCallStructMethod: %d\n", result);
            return false;
        }
        // A shorter answer would leave some of the zeros from the initialisation in the size, so
        // it is refused instead of being read as a smaller number.
        if (sizeOutputSize < sizeof sizeOutput) return false;
        // The size is the driver's word: checked before it becomes an allocation.
        size_t size = readU32(sizeOutput);
        if (size == 0 || size > kNANDInfoMaximumBufferSize) return false;
        std::unique_ptr<uint8_t, PageFree> buffer(
            static_cast<uint8_t*>(::operator new[](size, std::align_val_t(4096), std::nothrow)));
        if (!buffer) {
            fprintf(stderr, "Could not valloc %zd bytes\n", size);
            return false;
        }
        // Goes in as the buffer's capacity and comes back as the number of bytes delivered. Only
        // that many reach the parser, so the uninitialised rest of the buffer is never read.
        size_t filled = size;
        result = driver.callStructMethod(connection, row.dataSelector, dataInput ? dataInput->bytes : nullptr,
                                         dataInput ? 12 : 0, buffer.get(), &filled);
        if (result != 0 || filled > size) {
            // The message shows the selector inside the input when there is one, since the method
            // number alone would be the same for the different queries of that driver.
            uint32_t sent = dataInput ? readU32(dataInput->bytes) : row.dataSelector;
            fprintf(stderr, "Could not retrieve data from driver for selector %x\n", sent);
            return false;
        }
        // The buffer is freed when the lambda returns, so the parser must copy what it wants to
        // keep into the context.
        return row.parse(context, buffer.get(), filled);
    }();
    // A failed close is only logged; statistics already read still count.
    if (driver.closeConnection(connection) != 0) fputs("Could not close connection to service\n", stderr);
    return ok;
}

// ---- Tagged-value format ----

struct TaggedRecord {
    uint32_t id;
    const char* name;
    // With 1 the parser keeps the first value under the plain name. With more, the count in the
    // buffer must match exactly and each value's name gets its index appended.
    uint32_t expectedCount;
};

// The ids have gaps, and the parser steps over an id that is not listed here, so a driver may send
// more than this table knows. A changed name also has to be changed in keyMap, which finds its
// values by these names.
const TaggedRecord kTaggedRecords[] = {
    {1, "version", 1}, {2, "hostWriteXacts", 1}, {3, "hostReadXacts", 1}, {4, "hostWrites", 1},
    {5, "hostWritesDyn", 1}, {6, "hostWritesStatic", 1}, {7, "hostReads", 1}, {8, "validLbas", 1},
    {9, "shutdowns", 1}, {10, "boots", 1}, {11, "uncleanBoots", 1}, {12, "IND_pool_free", 1},
    {13, "IND_pool_count", 1}, {14, "hostWriteLogHisto", 10}, {15, "hostReadLogHisto", 10}, {16, "gcWrites", 1},
    {17, "wearLevMoves", 1}, {18, "nandWrites", 1}, {19, "nandReads", 1}, {20, "bandErases", 1},
    {22, "numPfail", 1}, {23, "numEfail", 1}, {24, "numRefreshes", 1}, {26, "pushWritesShards", 1},
    {27, "hostWritesMeta", 1}, {28, "numSleepOps", 1}, {30, "cntTimeWentBackWardOnBoot", 1},
    {31, "cntTimeWentBackWard", 1}, {34, "powerOnHours", 1}, {36, "smartCritWarnings", 1}, {37, "numFlushes", 1},
    {38, "numUnmap", 1}, {39, "numUnmapSec", 1}, {40, "numCopyReadDisturb", 1}, {41, "clogProgram", 1},
    {42, "clogPFail", 1}, {43, "clogRead", 1}, {44, "clogRFail", 1}, {45, "maxHighEnduranceBlockErases", 1},
    {46, "numFactoryBad", 1}, {47, "numGrownBad", 1}, {48, "numFreeVirtualBlocks", 1}, {49, "bytesPerPage", 1},
    {50, "pagesPerVirtualBlock", 1}, {51, "blocksPerVirtualBlock", 1}, {52, "numVirtualBlocks", 1},
    {53, "exportVersion", 1}, {54, "ECBins", 100}, {55, "RCBins", 100}, {56, "utilFormatTime", 1},
    {57, "calendarTime", 1}, {58, "wallTime", 1}, {59, "cmdq_flush_us", 1}, {60, "cmdq_unmap_us", 1},
    {61, "cmdq_pri0_r_us", 1}, {62, "cmdq_pri0_w_us", 1}, {63, "cmdq_pri1_r_us", 1}, {64, "cmdq_pri1_w_us", 1},
    {65, "cmdq_pri2_r_us", 1}, {66, "cmdq_pri2_w_us", 1}, {67, "cmdq_pri3_r_us", 1}, {68, "cmdq_pri3_w_us", 1},
    {69, "host_idle_ms", 1}, {70, "cmd_hysteresis_window_us", 1}, {71, "cmd_lowPriHoldoffDelay_us", 1},
    {72, "cmd_lowPriHoldoffEnabled", 1}, {73, "cmd_expedite_num_success", 1}, {75, "cmd_expedite_num_failures", 1},
    {76, "num_trimerase", 1}, {77, "staticSizeInMB", 1}, {78, "readCountHisto", 5}, {80, "slcInvalidations", 1},
    {81, "slcGCInvalidations", 1}, {82, "hostSectorsDuringGCon", 1}, {83, "highWaterMarkSLCUsed", 1},
    {84, "intermediateBandErases", 1}, {85, "intermediatePartitionStart", 1}, {86, "userPartitionStart", 1},
    {87, "iolog_lbas", 1}, {88, "bandsAgeBins", 10}, {89, "intermediateBandsAgeBins", 10}, {90, "qosPerCmdQ", 160},
    {91, "maxQosPerCmdQ", 10}, {92, "shutdownDuringGC", 1}, {93, "numBandsRefreshedForAgePerTier", 3},
    {95, "numRefreshOnClockLoss", 1}, {97, "numBGRefreshMoves", 1}, {98, "numBGPaddingMoves", 1},
    {99, "hostWritesPhoto", 1}, {107, "pushSyncWrites", 1}, {109, "cmd_rw_hysteresis_us", 1}, {110, "photoFlowMode", 1},
    {111, "numBGAbortPads", 1}, {112, "numBandsPaddedForAge", 1}, {113, "bandsPerHostFlow", 4},
    {114, "bandsPerSpecialFlow", 5}, {115, "secsPerHostFlow", 4}, {116, "secsPerSpecialFlow", 5},
    {118, "overWritesPerHostFlow", 4}, {119, "overWritesPerSpecialFlow", 5}, {120, "padSectorsPerFlow", 10},
    {121, "padSizes", 4}, {122, "unmapsPerHostFlow", 4}, {123, "unmapsPerSpecialFlow", 5}, {124, "coldestCycle", 2},
    {125, "hottestCycle", 2}, {126, "gcLonlyWrites", 1}, {127, "gcPLWrites", 1}, {129, "pagesPerVirtualBlockSlc", 1},
    {130, "bdrPadding", 1}, {138, "gcFreeL", 1}, {139, "gcDestinations", 1}, {140, "gcFragments", 1},
    {141, "numMemChoke", 1}, {142, "maxMemChokeDuration", 1}, {143, "memChokeDuration", 1}, {144, "numMemExtreme", 1},
    {145, "maxMemExtremeDuration", 1}, {146, "memExtremeDuration", 1}, {147, "bandGetsExtreme", 1},
    {148, "bandGetsLow", 1}, {149, "numHostChoke", 1}, {172, "ueccReads", 1},
};

// Null means the id is unknown, which is no error: the parser skips the record by its count.
const TaggedRecord* taggedRecord(uint32_t id) {
    for (const TaggedRecord& record : kTaggedRecords)
        if (record.id == id) return &record;
    return nullptr;
}

void addNamedValue(NANDStatsContext& context, std::string name, uint64_t value) {
    // Names and texts are kept to 99 characters, as the statistics' consumers expect.
    if (name.size() > 99) name.resize(99);
    context.namedValues.push_back({std::move(name), value, std::to_string(value)});
}

// The context field the first value of a record sets.
void setField(NANDStatsContext& context, uint32_t id, uint64_t value) {
    switch (id) {
    case 4: context.logicalWrites = value; break;
    case 7: context.logicalReads = value; break;
    case 12: context.freeNodes = value; break;
    case 13: context.totalNodes = value; break;
    case 17: context.wearLevelOps = value; break;
    case 18: context.physicalWrites = value; break;
    case 19: context.physicalReads = value; break;
    case 20: context.physicalErases = value; break;
    case 28: context.sleepOps = value; break;
    case 45: context.highEnduranceBlockEraseCount = value; break;
    case 48: context.freeVirtualBlocks = value; break;
    case 56: context.formatTime = value; break;
    case 49: context.bytesPerPage = uint32_t(value); break;
    case 50: context.pagesPerVirtualBlock = uint32_t(value); break;
    case 51: context.blocksPerVirtualBlock = uint32_t(value); break;
    case 52: context.numVirtualBlocks = uint32_t(value); break;
    case 53: context.exportVersion = uint32_t(value); break;
    default: break;
    }
}

// ---- Export ----

struct KeyMapRow {
    // The name as the parser builds it, so an element of an array record carries its index:
    // "secsPerHostFlow" with four values is looked up as "secsPerHostFlow0" to "secsPerHostFlow3".
    const char* name;
    const char* key;
};

// Only names listed here leave the process as named values; NANDInfoDictionaryFromContext drops
// the others. The numbering may differ between the two columns: padSizes0 is exported as PadSize1.
const KeyMapRow keyMap[] = {
    {"staticSizeInMB", "com.zelto.NANDInfo.StaticDataSizeInMB"},
    {"bdrPadding", "com.zelto.NANDInfo.AgeInducedWriteSectors"},
    {"cntTimeWentBackWardOnBoot", "com.zelto.NANDInfo.NumClockLoss"},
    {"numRefreshOnClockLoss", "com.zelto.NANDInfo.NumRefreshesOnClockLoss"},
    {"numBandsRefreshedForAgePerTier0", "com.zelto.NANDInfo.NumRefreshesTier0"},
    {"numBandsRefreshedForAgePerTier1", "com.zelto.NANDInfo.NumRefreshesTier1"},
    {"numBandsRefreshedForAgePerTier2", "com.zelto.NANDInfo.NumRefreshesTier2"},
    {"numBandsPaddedForAge", "com.zelto.NANDInfo.NumPaddingsForAge"},
    {"intermediateBandErases", "com.zelto.NANDInfo.IntermediateBandErases"},
    {"numFlushes", "com.zelto.NANDInfo.NumFlushes"},
    {"secsPerHostFlow0", "com.zelto.NANDInfo.SectorsPerHostFlow0"},
    {"secsPerHostFlow1", "com.zelto.NANDInfo.SectorsPerHostFlow1"},
    {"secsPerHostFlow2", "com.zelto.NANDInfo.SectorsPerHostFlow2"},
    {"secsPerHostFlow3", "com.zelto.NANDInfo.SectorsPerHostFlow3"},
    {"numMemChoke", "com.zelto.NANDInfo.numMemChoke"},
    {"maxMemChokeDuration", "com.zelto.NANDInfo.maxMemChokeDuration"},
    {"memChokeDuration", "com.zelto.NANDInfo.memChokeDuration"},
    {"numMemExtreme", "com.zelto.NANDInfo.numMemExtreme"},
    {"maxMemExtremeDuration", "com.zelto.NANDInfo.maxMemExtremeDuration"},
    {"memExtremeDuration", "com.zelto.NANDInfo.memExtremeDuration"},
    {"numHostChoke", "com.zelto.NANDInfo.NumHostChoke"},
    {"bandGetsExtreme", "com.zelto.NANDInfo.NumBandGetsExtreme"},
    {"bandGetsLow", "com.zelto.NANDInfo.NumBandGetsLow"},
    {"padSectorsPerFlow0", "com.zelto.NANDInfo.PadSectorsPerHostFlow0"},
    {"padSectorsPerFlow1", "com.zelto.NANDInfo.PadSectorsPerHostFlow1"},
    {"padSectorsPerFlow2", "com.zelto.NANDInfo.PadSectorsPerHostFlow2"},
    {"padSectorsPerFlow3", "com.zelto.NANDInfo.PadSectorsPerHostFlow3"},
    {"bandsPerHostFlow0", "com.zelto.NANDInfo.BandsPerHostFlow0"},
    {"bandsPerHostFlow1", "com.zelto.NANDInfo.BandsPerHostFlow1"},
    {"bandsPerHostFlow2", "com.zelto.NANDInfo.BandsPerHostFlow2"},
    {"bandsPerHostFlow3", "com.zelto.NANDInfo.BandsPerHostFlow3"},
    {"bandsPerSpecialFlow0", "com.zelto.NANDInfo.BandsPerInternalFlow0"},
    {"bandsPerSpecialFlow1", "com.zelto.NANDInfo.BandsPerInternalFlow1"},
    {"bandsPerSpecialFlow2", "com.zelto.NANDInfo.BandsPerInternalFlow2"},
    {"bandsPerSpecialFlow4", "com.zelto.NANDInfo.BandsPerInternalFlow3"},
    {"coldestCycle0", "com.zelto.NANDInfo.ColdestCycle"},
    {"hottestCycle0", "com.zelto.NANDInfo.HottestCycle"},
    {"coldestCycle1", "com.zelto.NANDInfo.IntermediateColdestCycle"},
    {"hottestCycle1", "com.zelto.NANDInfo.IntermediateHottestCycle"},
    {"overWritesPerHostFlow0", "com.zelto.NANDInfo.OverWritesPerHostFlow0"},
    {"overWritesPerHostFlow1", "com.zelto.NANDInfo.OverWritesPerHostFlow1"},
    {"overWritesPerHostFlow2", "com.zelto.NANDInfo.OverWritesPerHostFlow2"},
    {"overWritesPerHostFlow3", "com.zelto.NANDInfo.OverWritesPerHostFlow3"},
    {"overWritesPerSpecialFlow0", "com.zelto.NANDInfo.OverWritesPerInternalFlow0"},
    {"overWritesPerSpecialFlow1", "com.zelto.NANDInfo.OverWritesPerInternalFlow1"},
    {"overWritesPerSpecialFlow2", "com.zelto.NANDInfo.OverWritesPerInternalFlow2"},
    {"unmapsPerHostFlow0", "com.zelto.NANDInfo.UnmapsPerHostFlow0"},
    {"unmapsPerHostFlow1", "com.zelto.NANDInfo.UnmapsPerHostFlow1"},
    {"unmapsPerHostFlow2", "com.zelto.NANDInfo.UnmapsPerHostFlow2"},
    {"unmapsPerHostFlow3", "com.zelto.NANDInfo.UnmapsPerHostFlow3"},
    {"unmapsPerSpecialFlow0", "com.zelto.NANDInfo.UnmapsPerInternalFlow0"},
    {"unmapsPerSpecialFlow1", "com.zelto.NANDInfo.UnmapsPerInternalFlow1"},
    {"unmapsPerSpecialFlow2", "com.zelto.NANDInfo.UnmapsPerInternalFlow2"},
    {"padSizes0", "com.zelto.NANDInfo.PadSize1"},
    {"padSizes1", "com.zelto.NANDInfo.PadSize2"},
    {"padSizes2", "com.zelto.NANDInfo.PadSize3"},
    {"padSizes3", "com.zelto.NANDInfo.PadSize4"},
    {"gcWrites", "com.zelto.NANDInfo.NumGCWrites"},
    {"gcPLWrites", "com.zelto.NANDInfo.NumGCPLWrites"},
    {"gcLonlyWrites", "com.zelto.NANDInfo.NumLOnlyGCWrites"},
    {"slcGCInvalidations", "com.zelto.NANDInfo.NumIntermediateMoves"},
};

// Compares whole names, so "padSizes" without its index finds nothing.
const char* mappedKey(std::string_view name) {
    for (const KeyMapRow& row : keyMap)
        if (name == row.name) return row.key;
    return nullptr;
}

pf::Value number(uint64_t value) { return pf::Value(int64_t(value)); }

// ---- The host's own readings ----

// A sysfs attribute's text without its line end; none when it cannot be read.
std::optional<std::string> attributeText(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    // Reads the attribute to its end rather than one line, as the fields of one may be split by
    // blanks or line ends. An empty attribute gives an empty text, not none.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// "0x0b" or "11".
std::optional<uint64_t> attributeNumber(std::string_view text) {
    int base = 10;
    // "0x0b" loses its first two characters and is read in base 16 as 11. A bare "0x" is too short
    // for this branch, is read as decimal, stops at the x and gives none.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Requires the whole text to be used, so "12abc" gives none instead of 12, as does a number
    // too large for 64 bits.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::vector<std::string> attributeWords(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = text.find_first_not_of(" \t\n", at)) != std::string::npos) {
        size_t end = text.find_first_of(" \t\n", at);
        // For the last word end is npos, and the large count that results makes substr take the
        // rest of the text. The next search then starts at npos and ends the loop.
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// The entries of a sysfs folder whose names `wanted` takes, in name order.
std::vector<std::string> entriesOf(const std::filesystem::path& folder, bool (*wanted)(std::string_view)) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (std::string name = entry.path().filename().string(); wanted(name)) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

bool isDigits(std::string_view text) {
    // The empty text is refused explicitly because all_of holds for an empty range; otherwise a
    // bare "nvme" would pass as a controller.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole eMMC disk, not its boot or replay-protected areas: "mmcblk" and its number.
bool isMMCDisk(std::string_view name) { return name.substr(0, 6) == "mmcblk" && isDigits(name.substr(6)); }

// An NVMe controller: "nvme" and its number (a path-safe device name).
bool isNVMeController(std::string_view name) { return name.substr(0, 4) == "nvme" && isDigits(name.substr(4)); }

// An eMMC disk's readings; null when it is no eMMC device or tells no life time.
pf::Value eMMCInfo(const std::filesystem::path& disk) {
    // A missing attribute compares unequal too, so a disk without a readable type is passed over
    // like one of another type.
    if (attributeText(disk / "device/type") != std::optional<std::string>("MMC")) return {};
    std::optional<std::string> lifeTime = attributeText(disk / "device/life_time");
    if (!lifeTime) return {};
    pf::Value info = pf::Value::dictionary();
    // The estimates are steps of 1 to 11; 0 says the device does not tell.
    const std::vector<std::string> estimates = attributeWords(*lifeTime);
    const char* keys[2] = {kNANDInfoLifeTimeEstimateAKey, kNANDInfoLifeTimeEstimateBKey};
    // "0x01 0x02" gives 1 for the first key and 2 for the second. A word that is missing,
    // unreadable or out of range leaves out only its own key.
    for (size_t i = 0; i < 2 && i < estimates.size(); ++i)
        if (auto step = attributeNumber(estimates[i]); step && *step >= 1 && *step <= 11)
            info.setObjectForKey(number(*step), keys[i]);
    if (auto text = attributeText(disk / "device/pre_eol_info"))
        if (auto state = attributeNumber(*text); state && *state >= 1 && *state <= 3)
            info.setObjectForKey(number(*state), kNANDInfoPreEOLInfoKey);
    // Tested before the counters are added: a disk that tells neither wear nor end of life yields
    // null even if its counters are readable, and the search moves on to the next source.
    if (info.count() == 0) return {};
    // The block layer's counters: sectors read are the third field, sectors written the seventh.
    if (auto stat = attributeText(disk / "stat")) {
        const std::vector<std::string> fields = attributeWords(*stat);
        // Counts from 0, so the third and seventh fields are 2 and 6. An index past the end gives
        // none.
        auto field = [&](size_t index) { return index < fields.size() ? attributeNumber(fields[index]) : std::nullopt; };
        auto read = field(2), written = field(6);
        // Both counters are added or neither is, so a short stat line never gives reads without
        // writes. Values beyond the signed 64-bit range are held at its maximum, as number() would
        // turn them negative.
        if (read && written) {
            info.setObjectForKey(number(std::min<uint64_t>(*read, std::numeric_limits<int64_t>::max())),
                                 kNANDInfoNumLogicalReadsKey);
            info.setObjectForKey(number(std::min<uint64_t>(*written, std::numeric_limits<int64_t>::max())),
                                 kNANDInfoNumLogicalWritesKey);
        }
    }
    return info;
}

// Asks the controller for its health log (log page 2, of every namespace).
std::optional<pf::Bytes> deviceNVMeHealthLog(const std::string& controller) {
    // The name becomes part of a /dev path, so it is checked again here, even though
    // KRXCopyHostFlashInfo has already filtered its list.
    if (!isNVMeController(controller)) return std::nullopt;
    const int fd = ::open(("/dev/" + controller).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    pf::Bytes log(512);
    nvme_admin_cmd command{};
    command.opcode = 0x02;
    command.nsid = 0xFFFFFFFF;
    // The kernel writes the answer straight into log, which therefore must keep its size and stay
    // alive until the ioctl returns.
    command.addr = uint64_t(uintptr_t(log.data()));
    command.data_len = uint32_t(log.size());
    // The upper half holds the length in 4-byte units less one and the low byte the page: 512 / 4
    // - 1 = 127, which gives 0x007F0002.
    command.cdw10 = (uint32_t(log.size() / 4 - 1) << 16) | 0x02;
    const int result = ::ioctl(fd, NVME_IOCTL_ADMIN_CMD, &command);
    ::close(fd);
    // A negative result is a failed call and a positive one the controller's own status; both mean
    // that the log holds nothing to use.
    if (result != 0) return std::nullopt;
    return log;
}

// A 128-bit little-endian counter of the health log, held to what a number of the dictionary takes.
uint64_t healthCounter(const pf::Bytes& log, size_t offset, uint64_t scale = 1) {
    const uint64_t low = readU64(log.data() + offset), high = readU64(log.data() + offset + 8);
    const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max());
    // Compares by division so that the product below cannot overflow. With a scale of 1000, a low
    // half above 9223372036854775 gives the limit, as does any bit set in the high half.
    if (high != 0 || low > limit / scale) return limit;
    return low * scale;
}

}  // namespace

pf::Value KRXNVMeHealthLogInfo(const pf::Bytes& log) {
    // The furthest read below is the 16-byte counter at offset 160, which ends at 176, so a full
    // page covers all the offsets and the helpers need no checks of their own.
    if (log.size() < 512) return {};
    // A data unit is 1000 sectors of 512 bytes.
    return pf::Value::dictionary({
        {kNANDInfoCriticalWarningsKey, number(log[0])},
        {kNANDInfoAvailableSpareKey, number(log[3])},
        {kNANDInfoPercentageUsedKey, number(log[5])},
        {kNANDInfoNumLogicalReadsKey, number(healthCounter(log, 32, 1000))},
        {kNANDInfoNumLogicalWritesKey, number(healthCounter(log, 48, 1000))},
        {kNANDInfoMediaErrorsKey, number(healthCounter(log, 160))},
    });
}

// eMMC disks are tried before NVMe controllers, and the first device that gives a non-null
// dictionary ends the search; readings of several devices are not merged. Null means that no
// device answered.
pf::Value KRXCopyHostFlashInfo(const KRXHostFlashSources& host) {
    const std::filesystem::path root(host.sysfsRoot);
    for (const std::string& disk : entriesOf(root / "block", isMMCDisk))
        if (pf::Value info = eMMCInfo(root / "block" / disk); !info.isNull()) return info;
    // A reader set by the caller takes the place of the real device, which lets the NVMe path run
    // without opening anything under /dev.
    auto healthLog = host.nvmeHealthLog ? host.nvmeHealthLog : deviceNVMeHealthLog;
    for (const std::string& controller : entriesOf(root / "class/nvme", isNVMeController))
        if (auto log = healthLog(controller))
            if (pf::Value info = KRXNVMeHealthLogInfo(*log); !info.isNull()) return info;
    return {};
}

// This registry matches no class, so CopyNANDInfo() without arguments goes straight to the host's
// readings. The single static object lives until the program ends, and callers must not release
// it.
KRXNANDDriverInterface& KRXNANDDriverInterface::machineRegistry() {
    static struct : KRXNANDDriverInterface {
        uint32_t serviceMatchingClass(const std::string&) override { return 0; }
        int32_t openService(uint32_t, uint32_t*) override { return -1; }
        int32_t callStructMethod(uint32_t, uint32_t, const void*, size_t, void*, size_t*) override { return -1; }
        int32_t closeConnection(uint32_t) override { return 0; }
    } registry;
    return registry;
}

// The flag is the text "1", not a number, so callers have to compare it as a string.
pf::Value NANDInfoErrorDictionary(const char* message) {
    return pf::Value::dictionary({{kKRXNANDInfoErrorKey, "1"}, {kKRXNANDInfoErrorMessageKey, message}});
}

pf::Value CopyNANDInfo() { return CopyNANDInfo(KRXNANDDriverInterface::machineRegistry()); }

pf::Value CopyNANDInfo(KRXNANDDriverInterface& driver, const KRXHostFlashSources& host) {
    NANDStatsContext context;
    const NandExporter* row = nullptr;
    uint32_t service = findNandExporter(driver, &row);
    // Having no driver is the one case that turns to the host's readings. Once a service has
    // matched, a failed query or parse ends in the error dictionary instead.
    if (!service) {
        fputs("Could not get matching device service for exporting classes\n", stderr);
        if (pf::Value info = KRXCopyHostFlashInfo(host); !info.isNull()) return info;
        return NANDInfoErrorDictionary(kUnableToParse);
    }
    bool ok = readStatistics(driver, service, *row, context);
    // Released as soon as the reading is over, ahead of the test of ok, so that success and
    // failure both give the service back.
    driver.releaseService(service);
    if (!ok) {
        if (row->release) row->release(context);
        return NANDInfoErrorDictionary(kUnableToParse);
    }
    // Has to run before release, which resets the context that these values come from.
    pf::Value info = NANDInfoDictionaryFromContext(context);
    row->release(context);
    return info;
}

// The buffer is a run of records in 8-byte units: a header with a 32-bit id and a 32-bit count,
// then that many 64-bit values. Id 53, count 1 and the value 0x20002 take two units and set
// exportVersion. Returns true only when the last record ends exactly on the last whole unit; the
// context may be partly filled when it returns false.
bool StorageProcParseBufferToCxt(NANDStatsContext& context, const uint8_t* buffer, size_t size) {
    context = NANDStatsContext();
    // This format has no record for these three, so they keep -1, and the dictionary reports a
    // driver version of -1.
    context.driverVersion = context.ftlType = context.vflType = -1;
    if (!buffer || size < 8) return false;
    // Read in 8-byte units; a shorter tail is not part of any record.
    const size_t units = size / 8;
    size_t unit = 0;
    while (unit < units) {
        uint32_t id = readU32(buffer + unit * 8);
        uint32_t count = readU32(buffer + unit * 8 + 4);
        ++unit;
        if (id > 0x30000000) return false;
        // Compares with the units that are left instead of adding to unit, so a huge count cannot
        // wrap. With 10 units in all and the header at unit 7, a count of 3 is refused because 2
        // remain.
        if (count > units - unit) return false;
        const uint8_t* values = buffer + unit * 8;
        if (const TaggedRecord* record = taggedRecord(id)) {
            if (record->expectedCount == 1) {
                // An empty record is accepted and sets nothing. One with more values than expected
                // gives its first, and the rest are skipped by the count below.
                if (count > 0) {
                    uint64_t first = readU64(values);
                    addNamedValue(context, record->name, first);
                    setField(context, id, first);
                }
            } else {
                // Refuses the whole buffer, as with another number of elements the indexed names
                // would no longer stand for the same things.
                if (count != record->expectedCount) return false;
                for (uint32_t i = 0; i < count; ++i)
                    addNamedValue(context, record->name + std::to_string(i), readU64(values + i * 8));
                setField(context, id, readU64(values));
                // The five reads stay inside the record because the count has just been checked
                // against the table's 5 for this id.
                if (id == 78)
                    for (int i = 0; i < 5; ++i) context.readsBeforeErasure[i] = readU64(values + i * 8);
            }
        }
        unit += count;
        if (unit == units) return true;
    }
    return false;
}

// Assigning a fresh context also frees the named values held by the old one.
void StorageProcReleaseContext(NANDStatsContext& context) { context = NANDStatsContext(); }
void ReleaseContext(NANDStatsContext& context) { context = NANDStatsContext(); }

// The position in the array decides the meaning. A payload that ends early leaves the remaining
// fields as they were: 88 bytes hold indexes 0 to 10 and so set the first three fields only.
void ParseGenericStatsFromCounterArray(NANDStatsContext& context, const uint8_t* payload, size_t size) {
    Payload counters{payload, size};
    if (auto v = counters.u64(0)) context.logicalWrites = *v;
    if (auto v = counters.u64(1)) context.logicalReads = *v;
    if (auto v = counters.u64(10)) context.freeVirtualBlocks = *v;
    if (auto v = counters.u64(13)) context.wearLevelOps = *v;
    if (auto v = counters.u64(34)) context.freeNodes = *v;
    if (auto v = counters.u64(35)) context.totalNodes = *v;
}

// The payload is a 32-bit record count, then records of a 32-bit type, a 32-bit length in 4-byte
// words and the data. Malformed input ends the reading without an error, and fields set by earlier
// records stay.
void ParseGenericStatsFromTaggedRecords(NANDStatsContext& context, const uint8_t* payload, size_t size) {
    if (size < 4) return;
    uint32_t count = readU32(payload);
    size_t offset = 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - offset < 16) return;
        uint32_t type = readU32(payload + offset);
        // Widened to 64 bits before the multiplication, so a length word of 0x40000000 becomes 4
        // GiB and fails the test below instead of wrapping to 0.
        uint64_t length = uint64_t(readU32(payload + offset + 4)) * 4;
        offset += 8;
        if (length > size - offset) return;
        std::optional<uint64_t> value;
        // A record of one word is too short for a 64-bit value; it is stepped over and sets
        // nothing.
        if (length >= 8) value = readU64(payload + offset);
        offset += size_t(length);
        // A record of type 0 takes up 4 bytes more than its length says; without this step the
        // next header would be read from the wrong place.
        if (type == 0) {
            if (size - offset < 4) return;
            offset += 4;
        }
        if (!value) continue;
        switch (type) {
        case 1: context.logicalReads = *value; break;
        case 2: context.logicalWrites = *value; break;
        case 10: context.freeVirtualBlocks = *value; break;
        case 17: context.wearLevelOps = *value; break;
        case 37: context.freeNodes = *value; break;
        case 38: context.totalNodes = *value; break;
        default: break;
        }
    }
}

// Each record has a 16-byte header of id, version, data size and index, followed by its data.
// Records are handled in the order they come, and some depend on what earlier ones set. Returns
// true at the end record, at an export version it does not know, or when the records fill the
// buffer exactly.
bool ParseBufferToCxt(NANDStatsContext& context, const uint8_t* buffer, size_t size) {
    context = NANDStatsContext();
    context.ftlType = context.vflType = -1;
    if (!buffer) return false;
    // Payloads are copied out before they are read, so a record is read as a whole.
    std::unique_ptr<uint8_t[]> bounce(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!bounce) {
        printf("Could not allocate bounce buffer of %d bytes\n", int(size));
        return false;
    }
    size_t cursor = 0;
    // cursor never passes size, so the difference cannot wrap. Fewer than 16 bytes left over
    // cannot hold a header and end the loop.
    while (size - cursor >= 16) {
        const uint8_t* header = buffer + cursor;
        uint32_t id = readU32(header), version = readU32(header + 4);
        uint32_t dataSize = readU32(header + 8), index = readU32(header + 12);
        cursor += 16;
        // This test also protects the copy below: a record that fits in the rest of the buffer
        // fits in the bounce buffer, which is as large as the whole.
        if (dataSize > size - cursor) {
            printf("Error validating current data size - buffer:%lu, data:%lu\n", (unsigned long)size,
                   (unsigned long)dataSize);
            printf("    buffer:0x%08x, cursor:0x%08x, bounce:0x%08x\n", 0u, unsigned(cursor - 16), 0u);
            printf("    current structure - id:0x%08x, version:0x%08x, size:%lu, index:%lu\n", id, version,
                   (unsigned long)dataSize, (unsigned long)index);
            return false;
        }
        memcpy(bounce.get(), buffer + cursor, dataSize);
        cursor += dataSize;
        Payload payload{bounce.get(), dataSize};
        switch (id) {
        case 0x30000100:
            // Accepts 0x10000 to 0x1FFFF, 0x20000 and 0x20001. All of these lie below 0x20002, so
            // the dictionary for this driver stays in its short form.
            if ((version >> 16) == 1 || version == 0x20000 || version == 0x20001) {
                context.exportVersion = version;
                break;
            }
            // Zero is the mark that NANDInfoDictionaryFromContext turns into the unsupported
            // version message. Returning true keeps the parse from counting as a failure, which
            // would give the other message.
            context.exportVersion = 0;
            return true;
        case 0x4000100: {
            if (dataSize < 4) break;
            context.driverVersion = int32_t(readU32(payload.bytes));
            if (context.vflType == -1) {
                // The second lowest byte is taken as a character: a version of 0x3130 has '1'
                // there, so vflType becomes 2 and ftlType, if still unset, 2 as well. A type given
                // by an earlier record is kept.
                char kind = char((uint32_t(context.driverVersion) >> 8) & 0xFF);
                context.vflType = kind == '0' ? 1 : kind == '1' ? 2 : 3;
                if (context.ftlType == -1) {
                    if (context.vflType == 2 || context.vflType == 3) context.ftlType = 2;
                    else if (context.vflType == 1) context.ftlType = 1;
                }
            }
            break;
        }
        case 0x1000900:
            // An explicit type replaces one guessed from the driver version. It decides how the
            // 0x1000200 record is read, so it only matters to such records that come after it.
            if (dataSize >= 1) context.ftlType = payload.bytes[0];
            break;
        case 0x2000800:
            if (dataSize >= 1) context.vflType = payload.bytes[0];
            break;
        case 0x1000c00:
            if (dataSize < 12) break;
            // The fields are 16 bits wide in the buffer, at offsets 0, 2 and 8, and are widened on
            // the way into the context.
            context.pagesPerVirtualBlock = readU16(payload.bytes);
            context.numVirtualBlocks = readU16(payload.bytes + 2);
            context.bytesPerPage = readU16(payload.bytes + 8);
            break;
        case 0x1000200:
            // Type 2 means a plain array of counters and type 3 a list of tagged records. Under
            // any other type, including the initial -1, the record is skipped because its layout
            // is not known.
            if (context.ftlType == 2) ParseGenericStatsFromCounterArray(context, payload.bytes, dataSize);
            else if (context.ftlType == 3) ParseGenericStatsFromTaggedRecords(context, payload.bytes, dataSize);
            break;
        case 0x2000200:
            if (auto v = payload.u64(0)) context.physicalWrites = *v;
            if (auto v = payload.u64(1)) context.physicalReads = *v;
            if (auto v = payload.u64(2)) context.physicalErases = *v;
            break;
        case 0x3000ff00:
            // The end record: whatever follows it is ignored, so here the buffer need not be used
            // up.
            return true;
        default:
            break;
        }
    }
    // Without an end record, one to fifteen stray bytes at the end make the parse fail.
    return cursor == size;
}

// 123456 gets a scale of 1000, keeps 123 and drops 456, giving 123000. Values below 1000 come back
// unchanged.
uint64_t NANDInfoRoundToThreeSignificantDigits(uint64_t value) {
    uint64_t scale = 1;
    // value / scale keeps at most three digits.
    while (value / scale >= 1000) scale *= 10;
    if (scale == 1) return value;
    uint64_t kept = value / scale;
    // Half or more rounds up, and the carry may add a digit: 999500 keeps 999, rounds to 1000 and
    // gives 1000000, which is still right once multiplied.
    if (value % scale >= scale / 2) ++kept;
    return kept * scale;
}

// Version 0 yields only an error, versions below 0x20002 the common keys, and later ones the extra
// fields and the mapped named values too.
pf::Value NANDInfoDictionaryFromContext(const NANDStatsContext& context) {
    if (context.exportVersion == 0) return NANDInfoErrorDictionary(kUnsupportedVersion);
    pf::Value info = pf::Value::dictionary({
        {kNANDInfoExportVersionKey, number(context.exportVersion)},
        {kNANDInfoDriverVersionKey, pf::Value(context.driverVersion)},
        {kNANDInfoNumVirtualBlocksKey, number(context.numVirtualBlocks)},
        {kNANDInfoPagesPerVirtualBlockKey, number(context.pagesPerVirtualBlock)},
        {kNANDInfoBytesPerPageKey, number(context.bytesPerPage)},
        {kNANDInfoNumLogicalReadsKey, number(context.logicalReads)},
        {kNANDInfoNumLogicalWritesKey, number(context.logicalWrites)},
        {kNANDInfoNumFreeVirtualBlocksKey, number(context.freeVirtualBlocks)},
        {kNANDInfoNumWearLevelOpsKey, number(context.wearLevelOps)},
        {kNANDInfoNumPhysicalReadsKey, number(context.physicalReads)},
        {kNANDInfoNumPhysicalWritesKey, number(context.physicalWrites)},
        {kNANDInfoNumPhysicalErasesKey, number(context.physicalErases)},
        {kNANDInfoNumNodesFreeKey, number(context.freeNodes)},
        {kNANDInfoNumNodesTotalKey, number(context.totalNodes)},
    });
    // Stops here because the older versions do not carry the values that follow; adding them would
    // report defaults as if they had been measured.
    if (context.exportVersion < 0x20002) return info;
    // Whole weeks, rounded down: a format time of 1700000000 lies 753315200 seconds after the
    // start of 2000 and gives 1245. A time up to that start gives 0, since the unsigned
    // subtraction would wrap.
    uint64_t weeks = context.formatTime <= kSecondsFrom1970To2000
                         ? 0
                         : (context.formatTime - kSecondsFrom1970To2000) / kSecondsPerWeek;
    info.setObjectForKey(number(weeks), kNANDInfoFormatWeeksSince2000Key);
    info.setObjectForKey(number(context.sleepOps), kNANDInfoNumSleepOpsKey);
    info.setObjectForKey(number(context.highEnduranceBlockEraseCount), kNANDInfoHighEnduranceBlockEraseCountKey);
    info.setObjectForKey(number(context.blocksPerVirtualBlock), kNANDInfoBlocksPerVirtualBlock);
    for (int i = 0; i < 5; ++i)
        info.setObjectForKey(number(context.readsBeforeErasure[i]), kNANDInfoReadsBeforeErasureKeys[i]);
    for (const NANDNamedValue& named : context.namedValues) {
        const char* key = mappedKey(named.name);
        if (!key) continue;
        // Rounds a copy, so the context keeps the exact count.
        uint64_t value = named.value;
        // The longest stalls are reported to three significant digits, from the whole 64-bit count.
        if (named.name == "maxMemChokeDuration" || named.name == "maxMemExtremeDuration")
            value = NANDInfoRoundToThreeSignificantDigits(value);
        info.setObjectForKey(number(value), key);
    }
    return info;
}
