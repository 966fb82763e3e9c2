/*
 * Tests the two caches of certificate check results, one for confirmed certificates and one for
 * those whose check ended in an error. A cache reads its stored bytes through one callback and
 * hands its whole form to another when a new entry is inserted, on a removal, on a flush that is
 * due and when it ends. Here the bytes land in sStored and the calls are counted in sStores, so a
 * test can cut, alter or reload them; one test stores them through SystemData instead. Under the
 * fixture time stands still until a test advances it, which makes ages exact.
 */
#include "vaz/vurozu-partners/src/HttpClient/CertCache.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Utilities/StringCompressor.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Cert.h"

#include "tests/vaz/HttpClient/CertStatusTestSupport.h"
#include "tests/vaz/support/LibraryFixture.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/support/JumpingClock.h"

#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace duzuraz::certstatus;

namespace {

// Plays the storage: what one cache stored last is what the next one loads. Both variables outlive
// a test, so the fixture resets them, and a test without the fixture that needs empty storage must
// clear it itself.
CertCacheBytes sStored;
int sStores = 0;

void storeBytes(CertCacheBytes& bytes) {
    sStored = bytes;
    ++sStores;
}
CertCacheBytes loadBytes() { return sStored; }

CertCacheBytes bytes(std::initializer_list<int> values) {
    CertCacheBytes result;
    for (int value : values) result.push_back(static_cast<uint8_t>(value));
    return result;
}

// Certificates that differ, made in memory: the n-th gets a distinct subject.
X509Cert distinctCertificate(int n) {
    // The number goes into the certificate's comment, and since the entry id is a hash of the
    // whole DER form, each n gives another id.
    X509* built = vaztest::buildCertificate("subjectKeyIdentifier = hash\nnsComment = \"" + std::to_string(n) + "\"");
    X509Cert certificate(built);
    // This gives up only the reference that buildCertificate returned; the X509Cert goes on being
    // used after it.
    X509_free(built);
    return certificate;
}

class CertCacheTest : public ::testing::Test {
protected:
    CertCacheTest() {
        sStored.clear();
        sStores = 0;
    }
    // Starts at the real time and moves only through advance, which counts in milliseconds.
    vaztest::ManualTime time{vaztest::realNow()};
};

}  // namespace

TEST(CertCacheUtils, TextsAndNumbersKeepTheirByteForm) {
    uint8_t buffer[16] = {};
    // Four bytes: the three letters and the zero that ends them.
    EXPECT_EQ(Utils::serializeString("abc", buffer), 4u);
    std::string text;
    EXPECT_EQ(Utils::deserializeString(buffer, text), 4u);
    EXPECT_EQ(text, "abc");
    const uint8_t withZero[] = {'a', 0, 'b', 0};
    // Reading stops at the first zero, so of the four bytes given only a and its zero are used,
    // and the result is 2.
    EXPECT_EQ(Utils::deserializeString(withZero, text, sizeof withZero), 2u);
    EXPECT_EQ(text, "a");
    // A text whose zero byte lies beyond the stored bytes is not read.
    EXPECT_EQ(Utils::deserializeString(withZero + 2, text, 1), 0u);
    EXPECT_EQ(Utils::serializeUInt32(0x01020304, buffer), 4u);
    EXPECT_EQ(CertCacheBytes(buffer, buffer + 4), bytes({1, 2, 3, 4}));
    uint32_t number = 0;
    // Three bytes are too few for a number, and the result 0 tells the caller that nothing was
    // read.
    EXPECT_EQ(Utils::deserializeUInt32(buffer, number, 3), 0u);
    EXPECT_EQ(Utils::deserializeUInt32(buffer, number, 4), 4u);
    EXPECT_EQ(number, 0x01020304u);
    EXPECT_EQ(Utils::serializeString("x", nullptr), 0u);
    EXPECT_EQ(Utils::serializeUInt32(1, nullptr), 0u);
}

TEST_F(CertCacheTest, EmptyCachesSerialiseToTheirHeaders) {
    {
        auto cache = CertCacheFactory::createValidCertCache(storeBytes, loadBytes);
        cache->remove("absent");  // a removal stores even when nothing went
        // Bytes 4 to 7 are the stale age with the highest byte first: 00 27 8D 00 is 2592000
        // seconds, thirty days.
        EXPECT_EQ(sStored, bytes({0x00, 0x11, 0x23, 0x58, 0x00, 0x27, 0x8D, 0x00, 0, 0, 0, 0}));
    }
    // The first cache stored once more when its block ended, so its bytes must go before the
    // second cache loads.
    sStored.clear();
    {
        auto cache = CertCacheFactory::createCertErrorCache(storeBytes, loadBytes);
        cache->remove("absent");
        // The age 00 12 75 00 is 1209600 seconds, fourteen days. The leading four bytes differ
        // from those of the other cache, which keeps either from loading the other's form.
        EXPECT_EQ(sStored, bytes({0x00, 0x85, 0x32, 0x11, 0x00, 0x12, 0x75, 0x00, 0, 0, 0, 0}));
    }
}

// A stored stale age holds when shorter than the cache's own and is written back; a longer one
// (also one beyond the signed range) gives way to the cache's own.
TEST_F(CertCacheTest, TheShorterOfTheStoredAndTheOwnStaleAgeHolds) {
    struct Case {
        const char* name;
        bool errorCache;
        uint32_t stored;
        int32_t expected;
    } cases[] = {
        {"valid, an hour stored", false, 3600, 3600},
        {"valid, its own stored", false, 2592000, 2592000},
        {"valid, sixty days stored", false, 5184000, 2592000},
        {"valid, beyond the signed range", false, 0xFFFFFFFFu, 2592000},
        {"error, a day stored", true, 86400, 86400},
        {"error, thirty days stored", true, 2592000, 1209600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint8_t version = c.errorCache ? 0x85 : 0x11;
        // Builds the header of a cache without entries for the given age, highest byte first: 3600
        // becomes 00 00 0E 10.
        const auto stored = [&](uint32_t age) {
            return bytes({0x00, version, c.errorCache ? 0x32 : 0x23, c.errorCache ? 0x11 : 0x58,
                          static_cast<int>(age >> 24), static_cast<int>((age >> 16) & 0xFF),
                          static_cast<int>((age >> 8) & 0xFF), static_cast<int>(age & 0xFF), 0, 0, 0, 0});
        };
        sStored = stored(c.stored);
        auto cache = c.errorCache ? CertCacheFactory::createCertErrorCache(storeBytes, loadBytes)
                                  : CertCacheFactory::createValidCertCache(storeBytes, loadBytes);
        EXPECT_EQ(cache->getStaleAge(), c.expected);
        cache->remove("absent");
        // The removal forces a store, which shows the age that held: sixty days loaded into the
        // valid cache are written back as thirty.
        EXPECT_EQ(sStored, stored(static_cast<uint32_t>(c.expected)));
    }
}

// A box that stored a longer permissive window holds an undeterminable certificate to the
// shorter one it now runs with.
TEST_F(CertCacheTest, AnErrorEntryStoredUnderALongerWindowGoesStaleUnderTheOwnOne) {
    CertEntry entry = distinctCertificate(11).createCertEntry();
    // The cache is a temporary that ends with this statement, so the stored bytes are final before
    // they are altered.
    CertCacheFactory::createCertErrorCache(storeBytes, loadBytes)->insert(entry);
    ASSERT_EQ(sStored.size(), 12u + entry.getSizeInBytes());
    // Thirty days, as an earlier release might have stored them.
    const CertCacheBytes thirtyDays = bytes({0x00, 0x27, 0x8D, 0x00});
    // Only the age in bytes 4 to 7 is replaced; the entry after the twelve header bytes stays as
    // it was stored.
    std::copy(thirtyDays.begin(), thirtyDays.end(), sStored.begin() + 4);
    // Fifteen days lie between the cache's own fourteen and the stored thirty, so the entry is
    // stale only if the shorter age is used.
    time.advance(15ull * 86400 * 1000);
    auto reloaded = CertCacheFactory::createCertErrorCache(storeBytes, loadBytes);
    ASSERT_TRUE(reloaded->contains(entry.getId()));
    EXPECT_TRUE(reloaded->isStale(entry.getId()));
}

TEST_F(CertCacheTest, StoredFormsOfAnotherVersionLoadNothing) {
    auto valid = CertCacheFactory::createValidCertCache(storeBytes, loadBytes);
    CertEntry entry = distinctCertificate(1).createCertEntry();
    valid->insert(entry);
    // Ending the cache completes its last store before the next cache loads the same bytes.
    valid.reset();
    auto errors = CertCacheFactory::createCertErrorCache(storeBytes, loadBytes);
    EXPECT_EQ(errors->size(), 0u);
    // The errors cache is still alive here, so no store made at its end has yet replaced the form
    // of the valid cache.
    auto validAgain = CertCacheFactory::createValidCertCache(storeBytes, loadBytes);
    EXPECT_TRUE(validAgain->contains(entry.getId()));
}

TEST_F(CertCacheTest, EntryIdIsTheUpperCaseSha256OfTheDerForm) {
    const std::string leafPath = vaztest::TestCA::shared().path("leaf.pem");
    // Command line tools work out the expected id independently of the code under test: they hash
    // the DER form and turn the hexadecimal digits into upper case.
    ASSERT_TRUE(vaztest::run("openssl x509 -in " + leafPath + " -outform DER | sha256sum | cut -c1-64 | tr a-f A-F > " +
                             leafPath + ".sha"));
    std::string expected = vaztest::readText(leafPath + ".sha");
    // The tools end their output with a line break, which is not part of the id.
    expected.erase(expected.find_last_not_of("\n") + 1);
    const CertEntry entry = X509Cert(vaztest::TestCA::shared().leaf()).createCertEntry();
    EXPECT_EQ(entry.getId(), expected);
    EXPECT_EQ(entry.getSizeInBytes(), 87u);
    EXPECT_FALSE(entry.isExpired());
}

TEST_F(CertCacheTest, GeneralizedTimesAreKeptAndRead) {
    X509* built = vaztest::buildCertificate("subjectKeyIdentifier = hash", "20500101000000Z");
    const CertEntry entry = X509Cert(built).createCertEntry();
    X509_free(built);
    EXPECT_EQ(entry.getNotAfter(), "20500101000000Z");
    // Two bytes more than the 87 of an entry with a UTCTime: this date has 15 characters, one such
    // as 400101000000Z has 13.
    EXPECT_EQ(entry.getSizeInBytes(), 89u);
    EXPECT_FALSE(entry.isExpired());
    // Without a certificate the entry is already over.
    const CertEntry empty;
    EXPECT_EQ(empty.getId(), "");
    EXPECT_TRUE(empty.isExpired());
    std::string text;
    // A null time still gives a text of 13 characters, the length of a UTCTime.
    Utils::asn1UTCTimeToString(nullptr, text);
    EXPECT_EQ(text.size(), 13u);
}

TEST_F(CertCacheTest, StoredFormCutInsideAnEntryKeepsTheEntriesReadWhole) {
    {
        auto cache = CertCacheFactory::createCertErrorCache(storeBytes, loadBytes);
        for (int i = 0; i < 3; ++i) {
            CertEntry entry = distinctCertificate(i).createCertEntry();
            cache->insert(entry);
        }
    }
    ASSERT_EQ(sStored.size(), 12u + 3 * 87u);
    // What remains is the header, two whole entries and 40 of the third entry's 87 bytes, so only
    // two can be read.
    sStored.resize(12 + 2 * 87 + 40);
    auto cache = CertCacheFactory::createCertErrorCache(storeBytes, loadBytes);
    EXPECT_EQ(cache->size(), 2u);
    // The id is not there, but the removal stores the cache again and so replaces the cut form
    // with a whole one.
    cache->remove("absent");
    EXPECT_EQ(sStored.size(), 12u + 2 * 87u);
}

TEST_F(CertCacheTest, InsertOfAPresentIdOnlyTouches) {
    auto cache = CertCacheFactory::createCertErrorCache(storeBytes, loadBytes);
    const X509Cert certificate = distinctCertificate(7);
    CertEntry entry = certificate.createCertEntry();
    cache->insert(entry);
    EXPECT_EQ(sStores, 1);
    time.advance(50000);
    // A copy of the same certificate is the same id; its newer times are ignored.
    CertEntry again = X509Cert(certificate).createCertEntry();
    cache->insert(again);
    // A touch does not store by itself; it reaches the storage with the next store made for
    // another reason.
    EXPECT_EQ(sStores, 1);
    const CertEntry stored = cache->get(entry.getId());
    EXPECT_EQ(stored.getTimeOfCreation(), entry.getTimeOfCreation());
    // The clock moved on by 50000 milliseconds and touches count in seconds, hence 50.
    EXPECT_EQ(stored.getLastTouch(), entry.getLastTouch() + 50);
    EXPECT_FALSE(cache->isStale(entry.getId()));
    EXPECT_FALSE(cache->isStale("absent"));
    EXPECT_EQ(cache->get("absent").getId(), "");
    EXPECT_TRUE(cache->get("absent").isExpired());
}

TEST_F(CertCacheTest, FullCacheEvictsTheLeastRecentlyTouched) {
    auto cache = CertCacheFactory::createValidCertCache(storeBytes, loadBytes);
    std::vector<CertEntry> entries;
    // Each entry is made a second after the one before, so their last touches differ and the
    // eviction has a clear order. Inserting a new entry keeps the touch it was made with.
    for (int i = 0; i < 95; ++i) {
        entries.push_back(distinctCertificate(100 + i).createCertEntry());
        time.advance(1000);
    }
    for (int i = 0; i < 94; ++i) cache->insert(entries[static_cast<size_t>(i)]);
    // Touching the first makes the second the oldest.
    cache->insert(entries[0]);
    // The header and 94 entries take 12 + 94 * 87 = 8190 bytes. A 95th would bring the form to
    // 8277, above the limit of 8192, so one entry has to go.
    cache->insert(entries[94]);
    EXPECT_EQ(cache->size(), 94u);
    EXPECT_TRUE(cache->contains(entries[0].getId()));
    EXPECT_FALSE(cache->contains(entries[1].getId()));
    EXPECT_LE(sStored.size(), 8192u);
}

TEST(CertCacheEviction, RemovesOneEntryWhateverTheClockSays) {
    // The clock stands still, so every entry is touched at once and the first in order goes; on
    // the real clock a second could pass between two of them.
    vaztest::ManualTime time{vaztest::realNow()};
    CertEntries entries;
    for (int i = 0; i < 3; ++i) {
        CertEntry entry = distinctCertificate(200 + i).createCertEntry();
        entries.emplace(entry.getId(), entry);
    }
    const std::string first = entries.begin()->first;
    eraseLRUEntry(entries);
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.count(first), 0u);
    eraseLRUEntry(entries);
    eraseLRUEntry(entries);
    // Two entries were left for three calls, so the last one meets an empty map and must do
    // nothing.
    eraseLRUEntry(entries);
    EXPECT_TRUE(entries.empty());
}

TEST_F(CertCacheTest, FlushForgetsConfirmedCertificatesAfterThirtyDaysButKeepsErrors) {
    auto valid = CertCacheFactory::createValidCertCache(storeBytes, loadBytes);
    // Without callbacks this cache neither loads nor stores, so sStores counts the valid cache
    // alone.
    auto errors = CertCacheFactory::createCertErrorCache(nullptr, nullptr);
    // The end date in 2040 lies beyond the time the test advances to, so the flush acts on the
    // entry's age and not on its expiry.
    X509* built = vaztest::buildCertificate("subjectKeyIdentifier = hash", "400101000000Z");
    CertEntry entry = X509Cert(built).createCertEntry();
    X509_free(built);
    valid->insert(entry);
    errors->insert(entry);
    // This and the half second below add up to 2592001 seconds, one more than the stale age of the
    // valid cache. The touch in between does not make the entry younger, as age counts from its
    // creation.
    time.advance(2592000ull * 1000 + 500);
    valid->insert(entry);  // touched a moment ago
    errors->insert(entry);
    time.advance(500);
    const int storesBefore = sStores;
    valid->flushExpiredEntries();
    errors->flushExpiredEntries();
    EXPECT_FALSE(valid->contains(entry.getId()));
    EXPECT_TRUE(errors->contains(entry.getId()));
    EXPECT_TRUE(errors->isStale(entry.getId()));
    // More than 900 s since the last store: the flush stored.
    EXPECT_EQ(sStores, storesBefore + 1);
}

TEST_F(CertCacheTest, FlushStoresOnlyAfterTheStoreInterval) {
    auto cache = CertCacheFactory::createValidCertCache(storeBytes, loadBytes);
    CertEntry entry = distinctCertificate(300).createCertEntry();
    cache->insert(entry);
    // The insert stored at second 0, so a flush at 899 seconds is too early and the one at 900
    // stores.
    time.advance(899000);
    cache->flushExpiredEntries();
    EXPECT_EQ(sStores, 1);
    time.advance(1000);
    cache->flushExpiredEntries();
    EXPECT_EQ(sStores, 2);
}

// The store interval counts on the monotonic clock, and a confirmation stored under a date later
// than now (the clock was set back since) is forgotten, so the certificate is checked again.
TEST_F(CertCacheTest, ASteppedDateNeitherHastensTheStoreNorKeepsAConfirmationForGood) {
    auto cache = CertCacheFactory::createValidCertCache(storeBytes, loadBytes);
    auto jumping = JumpingClock::continuingCurrent();
    CertEntry entry = distinctCertificate(301).createCertEntry();
    cache->insert(entry);
    ASSERT_EQ(sStores, 1);
    // Each row builds on the ones before. In the last, a day forward and three back leave the date
    // about two days before the entry was made; no time is played, so the entry goes without
    // another store.
    const struct {
        const char* what;
        double dateStep;
        double played;
        int stores;
        bool kept;
    } steps[] = {
        {"the date a day on", 86400, 0, 1, true},
        {"899 s since the store", 0, 899, 1, true},
        {"900 s since the store", 0, 1, 2, true},
        {"the date two days before the entry", -3 * 86400, 0, 2, false},
    };
    for (const auto& step : steps) {
        jumping->jumpWallDate(step.dateStep);
        jumping->advance(step.played);
        cache->flushExpiredEntries();
        EXPECT_EQ(sStores, step.stores) << step.what;
        EXPECT_EQ(cache->contains(entry.getId()), step.kept) << step.what;
    }
}

namespace {

// The same callbacks as above, but the bytes go into SystemData, so they are valid only while the
// library runs and its registry holds an object.
void saveValid(CertCacheBytes& bytes) {
    duzuraz::config::SystemDataRegistry::instance().get()->setCrlOcspValidCertCache(bytes);
}
CertCacheBytes loadValid() { return duzuraz::config::SystemDataRegistry::instance().get()->crlOcspValidCertCache(); }

class CertCachePersistence : public vaztest::LibraryFixture {};

}  // namespace

TEST_F(CertCachePersistence, CacheSurvivesALibraryRestartInTheProtectedMap) {
    vaztest::ManualTime time{vaztest::realNow()};
    startSystemData();
    CertEntry first = distinctCertificate(400).createCertEntry();
    CertEntry second = distinctCertificate(401).createCertEntry();
    CertCacheBytes finalBytes;
    {
        auto cache = CertCacheFactory::createValidCertCache(saveValid, loadValid);
        cache->insert(first);
        cache->insert(second);
        time.advance(10000);
        cache->insert(first);  // a touch reaches storage only with the final store
    }
    // Read after the cache has ended, because only its last store carries the touch made ten
    // seconds later.
    finalBytes = loadValid();
    restart();
    startSystemData();
    auto cache = CertCacheFactory::createValidCertCache(saveValid, loadValid);
    EXPECT_EQ(cache->size(), 2u);
    // The touch came back with its ten seconds, while an entry's time of creation is restored as
    // it was.
    EXPECT_EQ(cache->get(first.getId()).getLastTouch(), first.getLastTouch() + 10);
    EXPECT_EQ(cache->get(second.getId()).getTimeOfCreation(), second.getTimeOfCreation());

    std::string encoded;
    // SystemData keeps the bytes compressed and as Base64 text, so the search has to look for that
    // form: it must appear in the protected item and not in the plain file.
    ASSERT_EQ(duzuraz::util::StringCompressor::deflateB64(encoded, std::string(finalBytes.begin(), finalBytes.end())),
              duzuraz::DZErr_OK);
    const auto item = protectedItem();
    ASSERT_TRUE(item.has_value());
    EXPECT_NE(item->find(encoded), std::string::npos);
    EXPECT_EQ(readFile(vazFile("systemData")).find(encoded), std::string::npos);
}

TEST(CertCacheLimits, EvictionEndsWhenEntriesWereTouchedAfterTheClock) {
    // No fixture resets the storage here, and bytes left by an earlier test would be loaded into
    // the cache below.
    sStored.clear();
    const pf::Date start = vaztest::realNow();
    CertEntry first, second;
    auto later = std::make_unique<vaztest::ManualTime>(start);
    first = distinctCertificate(500).createCertEntry();
    second = distinctCertificate(501).createCertEntry();
    // The size limit is 12 + 2 * 87 = 186 bytes, room for the header and exactly two entries.
    CertCache cache(1209600, false, 12 + 2 * 87, 900, 7, storeBytes, loadBytes);
    cache.insert(first);
    cache.insert(second);
    // Held by pointer so that this clock can end before the earlier one takes over.
    later.reset();
    // The clock set back: both stored entries now carry touches from its future.
    vaztest::ManualTime earlier{pf::Date(start.timeIntervalSinceReferenceDate() - 1000)};
    CertEntry third = distinctCertificate(502).createCertEntry();
    // The third entry is touched 1000 seconds before the other two, so it is itself the oldest and
    // the one evicted. The insert has to come to an end even though the remaining touches lie
    // ahead of the clock.
    cache.insert(third);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(sStored.size(), 12u + 2 * 87u);
    EXPECT_FALSE(cache.contains(third.getId()));  // the least recently touched, by the clock's own word
    EXPECT_TRUE(cache.contains(first.getId()));
    EXPECT_TRUE(cache.contains(second.getId()));
}
