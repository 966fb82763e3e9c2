/*
 * Checks how flash statistics are turned into a dictionary, using buffers built byte by byte. Two
 * builders produce the tagged and the legacy format, and two helpers run a buffer through its
 * parser and then the export without a driver. For the whole path, a scripted driver answers a
 * size query and then a data query from one buffer and keeps a record of the calls. Where no
 * driver service matches, a temporary sysfs tree and a log callback supply the host's readings
 * instead.
 */
#include "system/diagnostics/CopyNANDInfo.h"

#include "system/diagnostics/KRXNANDInfoInterface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first whatever the host's byte order, so 4000 (0x0FA0) always goes out as A0
// 0F. putU32 and putU64 follow the same scheme with more bytes.
void putU16(Bytes& out, uint16_t v) {
    for (int i = 0; i < 2; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void putU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void putU64(Bytes& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A tagged-value statistics buffer, record by record.
struct Tagged {
    Bytes bytes;
    // One record is an id, a count and that many 64-bit values, so record(4, {99}) adds 16 bytes.
    // The count is taken from the list and always matches it; tests that need a count without its
    // values append the fields by hand with putU32. Returning the object lets records be chained.
    Tagged& record(uint32_t id, std::vector<uint64_t> values) {
        putU32(bytes, id);
        putU32(bytes, uint32_t(values.size()));
        for (uint64_t v : values) putU64(bytes, v);
        return *this;
    }
    // The smallest buffer the export takes: an export version that carries every key.
    static Tagged supported() { return Tagged().record(53, {0x20004}); }
};

// A legacy statistics buffer of 16-byte headers and payloads.
struct Legacy {
    Bytes bytes;
    // The third header word carries the payload length. No padding follows the payload, so the
    // next header may start at an unaligned offset: a one-byte payload makes a record of 17 bytes.
    Legacy& record(uint32_t id, uint32_t version, const Bytes& payload = {}) {
        putU32(bytes, id);
        putU32(bytes, version);
        putU32(bytes, uint32_t(payload.size()));
        putU32(bytes, 0);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return *this;
    }
};

// A null result means that the parser refused the buffer. An unsupported export version is
// different: it parses, and the export step answers with an error dictionary, so the two failures
// can be told apart.
pf::Value parseTagged(const Bytes& bytes) {
    NANDStatsContext context;
    if (!StorageProcParseBufferToCxt(context, bytes.data(), bytes.size())) return pf::Value();
    return NANDInfoDictionaryFromContext(context);
}

pf::Value parseLegacy(const Bytes& bytes) {
    NANDStatsContext context;
    if (!ParseBufferToCxt(context, bytes.data(), bytes.size())) return pf::Value();
    return NANDInfoDictionaryFromContext(context);
}

// Both error paths, the one for buffers and the one for versions, use these same two keys and
// differ only in the message. The flag is the string "1", not a number.
pf::Value errorDictionary(const char* message) {
    return pf::Value::dictionary({{kKRXNANDInfoErrorKey, "1"}, {kKRXNANDInfoErrorMessageKey, message}});
}

// The driver seam with one storage driver on it, answering its two queries from a buffer.
class ScriptedDriver final : public KRXNANDDriverInterface {
public:
    // The one class name that has a service. While it is empty no real class name matches, which
    // is how a host without a driver is set up.
    std::string className;
    // Kept apart from data, so that a test can announce a size that the buffer does not have.
    uint32_t sizeAnswer = 0;
    Bytes data;
    // Grows with each call and also tells callStructMethod which query it is answering, so one
    // driver object serves a single CopyNANDInfo run.
    std::vector<uint32_t> selectors;
    std::vector<Bytes> inputs;
    int closes = 0;
    int releases = 0;

    // Zero stands for no such service. The service handle is 7, from which openService derives
    // connection 8; the later calls ignore the handles they are given.
    uint32_t serviceMatchingClass(const std::string& name) override { return name == className ? 7 : 0; }
    int32_t openService(uint32_t service, uint32_t* connection) override {
        *connection = service + 1;
        return 0;
    }
    // The first call receives the four-byte size and later ones the data. Position decides rather
    // than the selector, because the storage processor's two queries share selector 8.
    int32_t callStructMethod(uint32_t, uint32_t selector, const void* input, size_t inputSize, void* output,
                             size_t* outputSize) override {
        selectors.push_back(selector);
        const auto* in = static_cast<const uint8_t*>(input);
        inputs.emplace_back(in, in + inputSize);
        // The current call has already been recorded above, so a length of 1 means this is the
        // first query.
        if (selectors.size() == 1) {
            std::memcpy(output, &sizeAnswer, 4);
            *outputSize = 4;
            return 0;
        }
        // On entry *outputSize is the caller's capacity, and on success it becomes the number of
        // bytes written. The comparison therefore has to come before the overwrite; a buffer that
        // is too small fails the call with the output untouched.
        if (data.size() > *outputSize) return -1;
        std::memcpy(output, data.data(), data.size());
        *outputSize = data.size();
        return 0;
    }
    // A plain count shows that a connection was closed exactly once, including when the run gives
    // up after the size query.
    int32_t closeConnection(uint32_t) override {
        ++closes;
        return 0;
    }
    void releaseService(uint32_t) override { ++releases; }
};

// The class name that matches decides how CopyNANDInfo asks: with this one it sends 12-byte inputs
// to one selector, with the legacy one it uses two selectors and no input.
constexpr const char* kStorageProcClass = "VimmeraFlashStorageProcessor";
constexpr const char* kLegacyClass = "VimmeraFlashTranslationLayer";

// A sysfs tree of the test's own, in a temporary folder.
class SysfsTree {
public:
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable array.
    // If it fails the root is left empty, and a test must check for that before it writes
    // anything.
    SysfsTree() {
        char pattern[] = "/tmp/vimmera-sysfs-XXXXXX";
        _root = mkdtemp(pattern) ? pattern : "";
    }
    // The overload that takes an error_code reports a failed removal there instead of throwing,
    // which would end the program if it happened in a destructor.
    ~SysfsTree() {
        std::error_code error;
        std::filesystem::remove_all(_root, error);
    }
    const std::string& root() const { return _root; }
    // The parent folders are made first because an ofstream creates a file but no directories.
    // Writing to the same path again replaces the text.
    void write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(_root + "/" + path).parent_path());
        std::ofstream(_root + "/" + path) << text;
    }
    // An empty folder is enough for an NVMe controller, since its log comes from the callback and
    // not from the tree.
    void folder(const std::string& path) { std::filesystem::create_directories(_root + "/" + path); }
    // An eMMC disk as the kernel shows it.
    void eMMC(const std::string& disk, const std::string& lifeTime, const std::string& preEOL,
              const std::string& type = "MMC") {
        // Each attribute ends in a newline, so the reader has to cope with "MMC\n" and not just
        // "MMC".
        write("block/" + disk + "/device/type", type + "\n");
        write("block/" + disk + "/device/life_time", lifeTime + "\n");
        write("block/" + disk + "/device/pre_eol_info", preEOL + "\n");
        // The third and seventh fields, 567890 and 987654, are what the eMMC expectation lists as
        // logical reads and writes. Fields are separated by runs of spaces of varying length, so
        // splitting at single spaces would miscount them.
        write("block/" + disk + "/stat", "    1200        0   567890     3000     4321        0   987654     9000        0\n");
    }

private:
    std::string _root;
};

// An NVMe health log: warnings, spare, wear, the data units and the media errors.
pf::Bytes healthLog(uint8_t warnings, uint8_t spare, uint8_t used, uint64_t unitsRead, uint64_t unitsWritten,
                    uint64_t mediaErrors, uint64_t readHigh = 0) {
    // The full log length; the short-log case below stays one byte under it and is refused.
    pf::Bytes log(512, 0);
    log[0] = warnings;
    log[3] = spare;
    log[5] = used;
    auto put = [&](size_t offset, uint64_t value) {
        for (int i = 0; i < 8; ++i) log[offset + size_t(i)] = uint8_t(value >> (8 * i));
    };
    put(32, unitsRead);
    // The read counter is 128 bits wide, with its low half at 32 and its high half here. A
    // readHigh of 1 alone puts the count at 2^64 or more.
    put(40, readHigh);
    put(48, unitsWritten);
    put(160, mediaErrors);
    return log;
}

// The host's own readings stand in for the driver's: an eMMC disk's life time, pre-EOL state and
// sector counts, else an NVMe controller's health log; a host with neither, or whose readings say
// nothing, leaves the error dictionary.
TEST(CopyNANDInfo, WithoutADriverTheHostsFlashHealthStandsIn) {
    ScriptedDriver noDriver;
    // The life time text "0x02 0x0B" holds two hexadecimal numbers, one for each estimate, so the
    // second is expected as 11.
    const pf::Value eMMC = pf::Value::dictionary({{kNANDInfoLifeTimeEstimateAKey, 2},
                                                  {kNANDInfoLifeTimeEstimateBKey, 11},
                                                  {kNANDInfoPreEOLInfoKey, 2},
                                                  {kNANDInfoNumLogicalReadsKey, 567890},
                                                  {kNANDInfoNumLogicalWritesKey, 987654}});
    // An NVMe data unit stands for 1000 sectors, so 12345 units read become 12345000 and 678 units
    // written become 678000. The other values are exported as they are.
    const pf::Value nvme = pf::Value::dictionary({{kNANDInfoCriticalWarningsKey, 1},
                                                  {kNANDInfoAvailableSpareKey, 97},
                                                  {kNANDInfoPercentageUsedKey, 4},
                                                  {kNANDInfoNumLogicalReadsKey, 12345000},
                                                  {kNANDInfoNumLogicalWritesKey, 678000},
                                                  {kNANDInfoMediaErrorsKey, 3}});
    const struct {
        const char* name;
        std::function<void(SysfsTree&)> make;
        std::optional<pf::Bytes> log;  // what the NVMe controller answers
        pf::Value expected;            // null: the error dictionary
    } cases[] = {
        {"no flash at all", [](SysfsTree& t) { t.folder("block/sda/device"); }, std::nullopt, pf::Value()},
        {"an eMMC disk, beside its boot area and a disk of another kind",
         [](SysfsTree& t) {
             t.eMMC("mmcblk0", "0x02 0x0B", "0x02");
             // The boot area carries different, otherwise usable readings, so the expected
             // dictionary would not match if they were taken instead of the disk's.
             t.eMMC("mmcblk0boot0", "0x09 0x09", "0x03");
             t.write("block/sda/stat", "1 2 3 4 5 6 7\n");
         },
         std::nullopt, eMMC},
        {"an SD card and an eMMC disk that tells nothing",
         [](SysfsTree& t) {
             // These readings would do for an eMMC disk, so the type "SD" is what keeps the card
             // out.
             t.eMMC("mmcblk1", "0x02 0x02", "0x01", "SD");
             // Zeros in all three health attributes count as no reading. The disk's stat file
             // still has sector counts, but these alone do not produce a dictionary.
             t.eMMC("mmcblk0", "0x00 0x00", "0x00");
         },
         std::nullopt, pf::Value()},
        {"an NVMe controller", [](SysfsTree& t) { t.folder("class/nvme/nvme0"); },
         healthLog(1, 97, 4, 12345, 678, 3), nvme},
        {"an NVMe controller whose log cannot be read", [](SysfsTree& t) { t.folder("class/nvme/nvme0"); },
         std::nullopt, pf::Value()},
        {"a short NVMe log", [](SysfsTree& t) { t.folder("class/nvme/nvme0"); }, pf::Bytes(511, 0), pf::Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SysfsTree tree;
        // With an empty root, paths such as "/block/sda" would point into the real file system, so
        // the test has to stop here before make writes anything.
        ASSERT_FALSE(tree.root().empty());
        c.make(tree);
        // The callback receives the controller's folder name below class/nvme, not a path.
        // Returning no value plays a log that cannot be read.
        KRXHostFlashSources host{tree.root(), [&](const std::string& controller) {
                                     EXPECT_EQ(controller, "nvme0");
                                     return c.log;
                                 }};
        // The capture is closed right after the call. The message has to appear in every case,
        // which shows that the driver was looked for even where the host's readings then fill the
        // dictionary.
        testing::internal::CaptureStderr();
        pf::Value info = CopyNANDInfo(noDriver, host);
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("Could not get matching device service for exporting classes"), std::string::npos);
        EXPECT_EQ(info, c.expected.isNull() ? errorDictionary("Unable to parse buffer") : c.expected);
    }
}

TEST(CopyNANDInfo, AnNVMeCounterBeyondANumberIsHeldAtTheLargest) {
    // The high half is 1, so the count is at least 2^64 and no low half could bring it back into
    // the range of int64_t.
    pf::Value info = KRXNVMeHealthLogInfo(healthLog(0, 100, 0, 1, 1, 0, 1));
    EXPECT_EQ(info[kNANDInfoNumLogicalReadsKey].intValue(), std::numeric_limits<int64_t>::max());
    // This count fits in 64 bits, but 1000 times it is about a thousandth above 2^64. A wrapped
    // product would be a small, plausible positive number, so the limit has to be applied without
    // relying on the product. The write counter beside it keeps its exact value, 1000.
    info = KRXNVMeHealthLogInfo(healthLog(0, 100, 0, std::numeric_limits<uint64_t>::max() / 999, 1, 0));
    EXPECT_EQ(info[kNANDInfoNumLogicalReadsKey].intValue(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(info[kNANDInfoNumLogicalWritesKey].intValue(), 1000);
}

TEST(CopyNANDInfo, TheStorageProcessorIsAskedWithItsStatisticsSelectors) {
    ScriptedDriver driver;
    driver.className = kStorageProcClass;
    driver.data = Tagged::supported().record(4, {99}).bytes;
    driver.sizeAnswer = uint32_t(driver.data.size());
    pf::Value info = CopyNANDInfo(driver);
    EXPECT_EQ(info[kNANDInfoNumLogicalWritesKey].intValue(), 99);
    // Both queries go to selector 8 with 12 bytes of input. Only the second 32-bit word differs: 1
    // in the query answered with the size, 0 in the one answered with the data.
    EXPECT_EQ(driver.selectors, (std::vector<uint32_t>{8, 8}));
    EXPECT_EQ(driver.inputs[0], (Bytes{13, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(driver.inputs[1], (Bytes{13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Both queries run over one connection, so there is one close and one release and not a pair
    // for each query.
    EXPECT_EQ(driver.closes, 1);
    EXPECT_EQ(driver.releases, 1);
}

TEST(CopyNANDInfo, TheLegacyDriverIsAskedWithoutInput) {
    ScriptedDriver driver;
    driver.className = kLegacyClass;
    driver.data = Legacy().record(0x30000100, 0x10005).record(0x3000ff00, 0).bytes;
    driver.sizeAnswer = uint32_t(driver.data.size());
    pf::Value info = CopyNANDInfo(driver);
    // The version comes from the record's header, as the record has no payload at all.
    EXPECT_EQ(info[kNANDInfoExportVersionKey].intValue(), 0x10005);
    // Size and data have a selector each here, and the size is asked for first, through the higher
    // number.
    EXPECT_EQ(driver.selectors, (std::vector<uint32_t>{0x30000200, 0x30000100}));
    EXPECT_TRUE(driver.inputs[0].empty());
    EXPECT_TRUE(driver.inputs[1].empty());
}

TEST(CopyNANDInfo, ASizeAnswerOutsideTheCapFailsBeforeTheDataQuery) {
    // Zero lies below the accepted range and 17 MiB above it. Both must end with the same
    // dictionary as a parse failure.
    for (uint32_t size : {0u, 17u * 1024 * 1024}) {
        SCOPED_TRACE(size);
        ScriptedDriver driver;
        driver.className = kStorageProcClass;
        driver.sizeAnswer = size;
        EXPECT_EQ(CopyNANDInfo(driver), errorDictionary("Unable to parse buffer"));
        // Only the size query went out: nothing was allocated for the data.
        EXPECT_EQ(driver.selectors.size(), 1u);
        // The early exit has to give the connection back as well.
        EXPECT_EQ(driver.closes, 1);
    }
}

TEST(CopyNANDInfo, ABufferThatDoesNotParseGivesTheErrorDictionary) {
    ScriptedDriver driver;
    driver.className = kStorageProcClass;
    // The record is well formed and both driver calls succeed, so the failure can only come from
    // the parser, which wants more than four values for id 114.
    driver.data = Tagged::supported().record(114, {0, 1, 2, 3}).bytes;
    driver.sizeAnswer = uint32_t(driver.data.size());
    EXPECT_EQ(CopyNANDInfo(driver), errorDictionary("Unable to parse buffer"));
}

TEST(StorageProcParseBufferToCxt, WhichBuffersParse) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool parses;
    };
    // The supported buffer is one record of 16 bytes. A single byte after it is too short for a
    // header and is ignored, whereas the eight bytes of extraHeader form a complete header that
    // promises a value, so that buffer is refused.
    Bytes extraByte = Tagged::supported().bytes;
    extraByte.push_back(0xAB);
    Bytes extraHeader = Tagged::supported().bytes;
    putU32(extraHeader, 4);
    putU32(extraHeader, 1);
    const Case cases[] = {
        {"records end at the end", Tagged::supported().record(4, {1}).bytes, true},
        {"one extra byte after the last record", extraByte, true},
        {"a header whose value is missing", extraHeader, false},
        {"shorter than a unit", Bytes{1, 2, 3}, false},
        {"an id above the table's range", Tagged::supported().record(0x30000001, {}).bytes, false},
        {"an unknown id is skipped", Tagged::supported().record(200, {1, 2, 3}).bytes, true},
        {"record 114 of count 4", Tagged::supported().record(114, {0, 1, 2, 3}).bytes, false},
        {"record 114 of count 5", Tagged::supported().record(114, {0, 1, 2, 3, 4}).bytes, true},
        {"record 4 of count 3", Tagged::supported().record(4, {5, 6, 7}).bytes, true},
        {"a record of count 0", Tagged::supported().record(4, {}).bytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh context for each case keeps values of an earlier buffer out of the next one.
        NANDStatsContext context;
        EXPECT_EQ(StorageProcParseBufferToCxt(context, c.bytes.data(), c.bytes.size()), c.parses);
    }
    // A count that claims more values than the buffer holds.
    Bytes claims = Tagged::supported().bytes;
    putU32(claims, 4);
    // The count claims far more than the one value that follows. In 32-bit arithmetic 0xFFFFFFFF *
    // 8 wraps to 0xFFFFFFF8, and adding the 8 header bytes gives 0, so a wrapped length would seem
    // to fit.
    putU32(claims, 0xFFFFFFFF);
    putU64(claims, 1);
    NANDStatsContext context;
    EXPECT_FALSE(StorageProcParseBufferToCxt(context, claims.data(), claims.size()));
}

TEST(StorageProcParseBufferToCxt, WhatTheTaggedFormatExports) {
    // Without record 53 there is no export version. The buffer still parses, and it is the export
    // that refuses.
    EXPECT_EQ(parseTagged(Tagged().record(4, {1}).bytes), errorDictionary("Unsupported export version"));

    pf::Value first = parseTagged(Tagged::supported().record(4, {5, 6, 7}).bytes);
    // A record with several values for a single-valued key exports the first of them.
    EXPECT_EQ(first[kNANDInfoNumLogicalWritesKey].intValue(), 5);
    // None of these tagged records sets a driver version, and the export then says -1; the legacy
    // export below says 0 in that situation.
    EXPECT_EQ(first[kNANDInfoDriverVersionKey], pf::Value(-1));

    pf::Value bands = parseTagged(Tagged::supported()
                                      .record(114, {10, 11, 12, 13, 14})
                                      .record(120, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
                                      .bytes);
    // Flow 3 takes the fifth value, 14, and the fourth, 13, is passed over. This is why record 114
    // needs five values. Of the ten values in record 120 the first four are exported, the last
    // being 3.
    const std::pair<const char*, int64_t> exported[] = {
        {"com.zelto.NANDInfo.BandsPerInternalFlow0", 10}, {"com.zelto.NANDInfo.BandsPerInternalFlow1", 11},
        {"com.zelto.NANDInfo.BandsPerInternalFlow2", 12}, {"com.zelto.NANDInfo.BandsPerInternalFlow3", 14},
        {"com.zelto.NANDInfo.PadSectorsPerHostFlow3", 3},
    };
    for (const auto& [key, value] : exported) EXPECT_EQ(bands[key], pf::Value(value)) << key;
    // The record did hold values at these positions, so the keys are missing by choice of the
    // export and not for lack of data.
    for (int i = 4; i <= 9; ++i)
        EXPECT_FALSE(bands.containsKey("com.zelto.NANDInfo.PadSectorsPerHostFlow" + std::to_string(i))) << i;
    EXPECT_FALSE(bands.containsKey("com.zelto.NANDInfo.BandsPerInternalFlow4"));

    pf::Value histogram = parseTagged(Tagged::supported().record(78, {1, 2, 3, 4, 5}).bytes);
    // The bucket at index i holds i + 1, so two swapped buckets or a shift by one would show.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(histogram[kNANDInfoReadsBeforeErasureKeys[i]].intValue(), i + 1);
}

TEST(StorageProcParseBufferToCxt, FormatTimeCountsWholeWeeksSince2000) {
    // 946684800 is the Unix time of 1 January 2000, 00:00 UTC, and 604800 is a week in seconds. A
    // time before 2000 gives 0 and not a negative number; one second short of a week is still 0,
    // and ten weeks and five seconds are 10.
    const std::pair<uint64_t, int64_t> cases[] = {
        {0, 0}, {946684800, 0}, {946684800 + 604799, 0}, {946684800 + 604800, 1}, {946684800 + 10 * 604800 + 5, 10}};
    for (const auto& [time, weeks] : cases) {
        pf::Value info = parseTagged(Tagged::supported().record(56, {time}).bytes);
        EXPECT_EQ(info[kNANDInfoFormatWeeksSince2000Key], pf::Value(weeks)) << time;
    }
}

TEST(StorageProcParseBufferToCxt, LongestStallsKeepThreeSignificantDigitsOfTheWholeValue) {
    // Halves round up: 12345 is 123.45 hundreds and gives 12300, while 12350 is 123.5 and gives
    // 12400. The last input is 2^32 + 5, which would come out as 5 if it were cut to 32 bits
    // before rounding.
    const std::pair<uint64_t, int64_t> cases[] = {
        {0, 0},
        {999, 999},
        {1049, 1050},
        {12345, 12300},
        {12350, 12400},
        {4294967295ull, 4290000000ll},
        {4294967301ull, 4290000000ll},
    };
    for (const auto& [raw, rounded] : cases) {
        SCOPED_TRACE(raw);
        pf::Value info = parseTagged(Tagged::supported().record(142, {raw}).record(145, {raw}).record(143, {raw}).bytes);
        EXPECT_EQ(info["com.zelto.NANDInfo.maxMemChokeDuration"], pf::Value(rounded));
        EXPECT_EQ(info["com.zelto.NANDInfo.maxMemExtremeDuration"], pf::Value(rounded));
        // Only the two maxima are rounded.
        EXPECT_EQ(info["com.zelto.NANDInfo.memChokeDuration"], pf::Value(raw));
    }
    // The result still fits in 64 bits, but adding half of the rounding unit (5 * 10^16) to the
    // input first would wrap around.
    EXPECT_EQ(NANDInfoRoundToThreeSignificantDigits(UINT64_MAX), 18400000000000000000ull);
}

TEST(ParseBufferToCxt, TheExportVersionRecordDecides) {
    // Twelve bytes of mixed widths: 256 pages, 4000 blocks, their product 1024000, 8192 bytes per
    // page and a final 4. The product and the final 4 do not show up in the expected dictionary.
    Bytes geometry;
    putU16(geometry, 256);
    putU16(geometry, 4000);
    putU32(geometry, 1024000);
    putU16(geometry, 8192);
    putU16(geometry, 4);
    Bytes counters;
    // Every counter is ten times its index, so an expected value names its slot: 130 is slot 13,
    // and 350 is slot 35, the last one.
    for (uint64_t i = 0; i < 36; ++i) putU64(counters, i * 10);
    Bytes physical;
    // Writes come before reads in this record: 5 is exported as writes, 6 as reads and 7 as
    // erases. The logical counters begin in the same order.
    for (uint64_t v : {5, 6, 7}) putU64(physical, v);
    // All other records stay the same, so the version alone separates the refused buffer from the
    // exported one.
    auto withVersion = [&](uint32_t version) {
        return Legacy()
            .record(0x30000100, version)
            .record(0x1000900, 0, {2})
            .record(0x1000c00, 0, geometry)
            .record(0x1000200, 0, counters)
            .record(0x2000200, 0, physical)
            .record(0x3000ff00, 0)
            .bytes;
    };
    EXPECT_EQ(parseLegacy(withVersion(0x20002)), errorDictionary("Unsupported export version"));
    pf::Value info = parseLegacy(withVersion(0x10005));
    // The whole dictionary is compared, so an unexpected extra key fails the test just as a
    // missing one does.
    const pf::Value expected = pf::Value::dictionary({
        {kNANDInfoExportVersionKey, 0x10005},
        {kNANDInfoDriverVersionKey, 0},
        {kNANDInfoNumVirtualBlocksKey, 4000},
        {kNANDInfoPagesPerVirtualBlockKey, 256},
        {kNANDInfoBytesPerPageKey, 8192},
        {kNANDInfoNumLogicalReadsKey, 10},
        {kNANDInfoNumLogicalWritesKey, 0},
        {kNANDInfoNumFreeVirtualBlocksKey, 100},
        {kNANDInfoNumWearLevelOpsKey, 130},
        {kNANDInfoNumPhysicalReadsKey, 6},
        {kNANDInfoNumPhysicalWritesKey, 5},
        {kNANDInfoNumPhysicalErasesKey, 7},
        {kNANDInfoNumNodesFreeKey, 340},
        {kNANDInfoNumNodesTotalKey, 350},
    });
    EXPECT_EQ(info, expected);
}

TEST(ParseBufferToCxt, TaggedFtlStatisticsAndTheDriverVersion) {
    Bytes stats;
    // The list opens with its number of entries. Each value is found by its type and not by its
    // position: the total node count has type 38 here, but slot 35 in the plain array of the test
    // above.
    putU32(stats, 3);
    for (auto [type, value] : {std::pair{1u, 11ull}, {38u, 38ull}, {0u, 5ull}}) {
        putU32(stats, type);
        putU32(stats, 2);
        putU64(stats, value);
        if (type == 0) putU32(stats, 0);
    }
    Bytes driver;
    // Bits 8 to 15 say '1': the second flash layer, whose translation layer is type 2 unless a
    // record says otherwise; the type-3 record below does.
    putU32(driver, uint32_t('1') << 8);
    // The payload {3} has record 0x1000200 read as typed entries; with {2}, as in the test above,
    // the same id holds a plain array of 64-bit counters.
    Bytes bytes = Legacy()
                      .record(0x30000100, 0x10001)
                      .record(0x4000100, 0, driver)
                      .record(0x1000900, 0, {3})
                      .record(0x1000200, 0, stats)
                      .bytes;
    pf::Value info = parseLegacy(bytes);
    EXPECT_EQ(info[kNANDInfoNumLogicalReadsKey].intValue(), 11);
    EXPECT_EQ(info[kNANDInfoNumNodesTotalKey].intValue(), 38);
    // The character '1' is 0x31, so the whole word 0x3100 (12544) is exported, not just the digit
    // that selects the layer.
    EXPECT_EQ(info[kNANDInfoDriverVersionKey].intValue(), int64_t('1') << 8);
}

TEST(ParseBufferToCxt, ARecordLargerThanTheBufferFails) {
    Bytes bytes = Legacy().record(0x30000100, 0x10005).record(0x2000200, 0, Bytes(24, 1)).bytes;
    // The last header still announces 24 payload bytes, but 23 are left.
    bytes.resize(bytes.size() - 1);
    // This parser reports on stdout, whereas the failed driver lookup writes to stderr.
    testing::internal::CaptureStdout();
    NANDStatsContext context;
    EXPECT_FALSE(ParseBufferToCxt(context, bytes.data(), bytes.size()));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error validating current data size - buffer:"), std::string::npos);
    // A tail shorter than a header is not a record boundary either.
    Bytes tail = Legacy().record(0x30000100, 0x10005).bytes;
    // One spare byte is enough to fail here, while the tagged parser accepts the same tail.
    tail.push_back(0);
    EXPECT_FALSE(ParseBufferToCxt(context, tail.data(), tail.size()));
}

}  // namespace
