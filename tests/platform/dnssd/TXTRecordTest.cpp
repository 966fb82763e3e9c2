/*
 * Tests three things: building TXT records, building full service names, and turning record bytes
 * back into a dictionary. The record tests add entries through set and compare the raw bytes read
 * by bytesOf, so they pin the stored layout as well as the return codes. The dictionary tests
 * assemble their bytes by hand, which lets them hold repeated keys and a length that runs past the
 * end.
 */
#include "platform/dnssd/DNSServiceDiscovery.h"
#include "platform/dnssd/NetService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Built from pointer and length because a record is binary: a zero byte inside it must not end the
// string.
std::string bytesOf(const TXTRecordRef& record) {
    auto* p = static_cast<const char*>(TXTRecordGetBytesPtr(&record));
    return std::string(p, p + TXTRecordGetLength(&record));
}

// The size is narrowed to uint8_t, so a value must stay within 255 bytes; 256 would be passed on
// as 0. The longest used here is 254.
DNSServiceErrorType set(TXTRecordRef& record, const char* key, const std::string& value) {
    return TXTRecordSetValue(&record, key, uint8_t(value.size()), value.data());
}

TEST(DNSSDTXTRecord, EntriesAreLengthPrefixedAndAKeySetAgainReplacesItsEntry) {
    TXTRecordRef record;
    TXTRecordCreate(&record, 0, nullptr);
    ASSERT_EQ(set(record, "txtvers", "1"), kDNSServiceErr_NoError);
    ASSERT_EQ(set(record, "Ver", "131077"), kDNSServiceErr_NoError);
    // "txtvers=1" is 9 bytes and "Ver=131077" is 10 (0x0a); with a length byte each that makes 1 +
    // 9 + 1 + 10 = 21.
    EXPECT_EQ(bytesOf(record), std::string("\x09txtvers=1\x0aVer=131077"));
    EXPECT_EQ(TXTRecordGetLength(&record), 21);

    ASSERT_EQ(set(record, "Ver", "2"), kDNSServiceErr_NoError);
    EXPECT_EQ(bytesOf(record), std::string("\x09txtvers=1\x05Ver=2"));

    // A null value of size 0 stores the key alone, with no equals sign.
    ASSERT_EQ(TXTRecordSetValue(&record, "flag", 0, nullptr), kDNSServiceErr_NoError);
    // The two entries before it take 10 + 6 = 16 bytes. The literal is split because 'f' is a hex
    // digit and would be read as part of the \x04 escape.
    EXPECT_EQ(bytesOf(record).substr(16), std::string("\x04" "flag"));
    TXTRecordDeallocate(&record);
}

TEST(DNSSDTXTRecord, BadKeysAndOversizedEntriesAreRefusedAndLeaveTheRecordAsItWas) {
    TXTRecordRef record;
    TXTRecordCreate(&record, 0, nullptr);
    ASSERT_EQ(set(record, "a", "b"), kDNSServiceErr_NoError);
    std::string before = bytesOf(record);
    // An entry's length must fit in one byte. Key "k", the equals sign and 254 value bytes make
    // 256, one too many; 253 make 255, which just fits.
    struct Case {
        const char* key;
        size_t valueSize;
        DNSServiceErrorType expected;
    } cases[] = {
        {"a=b", 1, kDNSServiceErr_Invalid},
        {"", 1, kDNSServiceErr_Invalid},
        {"tab\tkey", 1, kDNSServiceErr_Invalid},
        {"k", 254, kDNSServiceErr_Invalid},
        {"k", 253, kDNSServiceErr_NoError},
    };
    for (const auto& c : cases) {
        std::string value(c.valueSize, 'v');
        EXPECT_EQ(set(record, c.key, value), c.expected) << "key \"" << c.key << "\", " << c.valueSize << " bytes";
    }
    EXPECT_EQ(bytesOf(record).substr(0, before.size()), before);
    // Only the last case is accepted: 255 bytes of entry plus its length byte. Growth by exactly
    // 256 shows that the refused cases added nothing.
    EXPECT_EQ(TXTRecordGetLength(&record), before.size() + 256);
    TXTRecordDeallocate(&record);
}

TEST(DNSSDTXTRecord, ACallersBufferIsNeverOverrun) {
    char buffer[12];
    TXTRecordRef record;
    TXTRecordCreate(&record, sizeof buffer, buffer);
    EXPECT_EQ(set(record, "abc", "defgh"), kDNSServiceErr_NoError);  // 10 bytes
    // "abc=defgh" with its length byte takes 10 of the 12 bytes. "x=y" needs 4 and only 2 are
    // left, so it is refused and the length stays at 10.
    EXPECT_EQ(set(record, "x", "y"), kDNSServiceErr_NoMemory);
    EXPECT_EQ(TXTRecordGetLength(&record), 10);
    EXPECT_EQ(TXTRecordGetBytesPtr(&record), buffer);
    TXTRecordDeallocate(&record);
}

// Escapes are three decimal digits, not octal: space is \032, tab \009, delete \127. Dots and
// backslashes just gain a backslash, and UTF-8 bytes pass through. An empty domain becomes
// "local.".
TEST(DNSSDFullName, EscapesTheNameAndEndsEachPartWithADot) {
    struct Case {
        const char* name;
        const char* type;
        const char* domain;
        const char* expected;
    } cases[] = {
        {"Box One", "_tapdeck._tcp.", "local.", "Box\\032One._tapdeck._tcp.local."},
        {"a.b\\c", "_daap._tcp", "local", "a\\.b\\\\c._daap._tcp.local."},
        {"tab\tdel\x7f", "_x._udp", "", "tab\\009del\\127._x._udp.local."},
        {"Café", "_x._tcp", "local.", "Café._x._tcp.local."},
    };
    for (const auto& c : cases) {
        // The call takes no buffer size, so the buffer must have this full length.
        char full[kDNSServiceMaxDomainName];
        ASSERT_EQ(DNSServiceConstructFullName(full, c.name, c.type, c.domain), kDNSServiceErr_NoError) << c.name;
        EXPECT_STREQ(full, c.expected);
    }
}

TEST(DNSSDFullName, RefusesLongNamesAndOtherTypes) {
    char full[kDNSServiceMaxDomainName];
    std::string longest(63, 'n');
    EXPECT_EQ(DNSServiceConstructFullName(full, longest.c_str(), "_x._tcp", "local."), kDNSServiceErr_NoError);
    std::string tooLong(64, 'n');
    for (const char* type : {"_x._tcp", "x._tcp", "_x._sctp", "_x", "_x._tcp.,_sub", "_a._b._tcp"}) {
        // The one valid type gets the 64-byte name and the bad types get a short one, so each
        // refusal has a single cause. A DNS label holds at most 63 bytes.
        const char* name = std::string(type) == "_x._tcp" ? tooLong.c_str() : "Box";
        EXPECT_EQ(DNSServiceConstructFullName(full, name, type, "local."), kDNSServiceErr_BadParam) << type;
    }
}

TEST(DNSSDTXTDictionary, FirstKeyWinsEntriesWithoutValueAreEmptyAndAnOverrunEndsTheWalk) {
    pf::Bytes record;
    for (std::string entry : {"hG=abc", "x", "y=", "hG=zzz"}) {
        record.push_back(uint8_t(entry.size()));
        record.insert(record.end(), entry.begin(), entry.end());
    }
    // The length byte announces 32 bytes but 3 follow. The walk stops there and keeps the entries
    // already read.
    record.insert(record.end(), {0x20, 'a', '=', 'b'});
    pf::Value::Dictionary dictionary = pf::NetService::dictionaryFromTXTRecordData(record);
    ASSERT_EQ(dictionary.size(), 3u);
    EXPECT_EQ(dictionary.at("hG"), pf::Value(pf::Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(dictionary.at("x"), pf::Value(pf::Bytes{}));
    EXPECT_EQ(dictionary.at("y"), pf::Value(pf::Bytes{}));
}

TEST(DNSSDTXTDictionary, AValueKeepsEverythingAfterTheFirstEquals) {
    pf::Bytes record{9, 'k', '=', 'a', '=', 'b', 0, 0xff, '=', '='};
    pf::Value::Dictionary dictionary = pf::NetService::dictionaryFromTXTRecordData(record);
    ASSERT_EQ(dictionary.size(), 1u);
    EXPECT_EQ(dictionary.at("k"), pf::Value(pf::Bytes{'a', '=', 'b', 0, 0xff, '=', '='}));
    EXPECT_TRUE(pf::NetService::dictionaryFromTXTRecordData({}).empty());
    EXPECT_TRUE(pf::NetService::dictionaryFromTXTRecordData({0}).empty());
}

}  // namespace
