/*
 * Checks the protobuf encoding of the message classes and their reading, copying, merging,
 * equality, hashing and debug output. Small builders make messages, and two tables pair each
 * message with its exact bytes and with what protoc prints for them. checkBytes sends each row
 * through writing, protoc and reading back, and the last test reuses the same rows as raw material
 * for cut and altered input. The remaining tests feed hand-written bytes to read() or compare
 * objects by address to tell sharing from copying. The table tests need protoc to be available to
 * the shell.
 */
#include "UniversalQueuemark/MapEntry.h"
#include "UniversalQueuemark/QMUErrorResponse.h"
#include "UniversalQueuemark/QMULiveActivityEvent.h"
#include "UniversalQueuemark/QMUMessageHeaders.h"
#include "UniversalQueuemark/QMUMessageWireEnvelope.h"
#include "UniversalQueuemark/QMUOptInEvent.h"
#include "UniversalQueuemark/QMUOptOutEvent.h"
#include "UniversalQueuemark/QMUPlayEvent.h"
#include "platform/base/Format.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/ProtoBuffer.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <sstream>
#include <vector>

namespace {

// Gives two upper-case digits for a byte with one space between bytes and none at the ends, so the
// result can be compared directly with the table texts. No bytes give an empty string.
std::string hex(const pf::Bytes& bytes) {
    std::string text;
    for (uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += pf::format("%02X", unsigned(b));
    }
    return text;
}

// The inverse of hex. It extracts into an unsigned because reading into a uint8_t would take a
// single character instead of a number. An empty text gives no bytes.
pf::Bytes unhex(const std::string& text) {
    pf::Bytes bytes;
    std::istringstream in(text);
    unsigned byte = 0;
    while (in >> std::hex >> byte) bytes.push_back(uint8_t(byte));
    return bytes;
}

// What an independent decoder makes of the bytes.
std::string decodeRaw(const pf::Bytes& bytes) {
    // The root lives only for this call, and the message file lies under it, so the command has to
    // finish before the return. EXPECT is used because ASSERT needs a function returning void.
    vtest::TestRoot root;
    std::string file = root.pathFor("message.pb");
    EXPECT_TRUE(pf::writeFileAtomically(file, bytes));
    auto run = vtest::runCommand("protoc --decode_raw < '" + file + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
}

// Hands back the message even when reading failed, so a test can look at what was read up to that
// point. Callers that care about success pass `ok`.
template <typename T> pf::Ref<T> read(const pf::Bytes& bytes, bool* ok = nullptr) {
    pf::ProtoReader reader(bytes);
    auto message = pf::make<T>();
    bool read = message->readFrom(reader);
    if (ok) *ok = read;
    return message;
}

// Fills fields 1, 2 and 3. With "ua", "1" and "s" they take 4 + 3 + 3 = 10 bytes, the length 0A
// seen in the envelope rows.
pf::Ref<QMUMessageHeaders> headers(const char* userAgent, const char* dsid, const char* storefront) {
    auto result = pf::make<QMUMessageHeaders>();
    result->setUserAgent(userAgent);
    result->setXDsid(dsid);
    result->setXZeltoStorefront(storefront);
    return result;
}

// Sets fields 1 to 4. The event age of 0 counts as set and is written, which is why the play event
// rows carry 20 00.
pf::Ref<QMUPlayEvent> playEvent(const char* bundle, const char* playable, int64_t playHead) {
    auto event = pf::make<QMUPlayEvent>();
    event->setBundleId(bundle);
    event->setExternalPlayableId(playable);
    event->setPlayHeadInMilliseconds(playHead);
    event->setMillisecondsSinceEvent(0);
    return event;
}

// A version and headers but no lists, so the tests can add just the events they need.
pf::Ref<QMUMessageWireEnvelope> envelope(int32_t version = 1) {
    auto result = pf::make<QMUMessageWireEnvelope>();
    result->setVersion(version);
    result->setHeaders(headers("ua", "1", "s"));
    return result;
}

// Works for the classes with a brand field; the opt-in and opt-out events even give the same bytes
// for the same brand.
template <typename T> pf::Ref<T> withBrand(const char* brand) {
    auto event = pf::make<T>();
    event->setBrandId(brand);
    return event;
}

// A negative period is widened to 64 bits on the wire, so -1 becomes nine FF bytes and a final 01,
// and protoc, which does not know the sign, shows 18446744073709551615.
pf::Ref<QMUErrorResponse> errorResponse(int32_t seconds) {
    auto reply = pf::make<QMUErrorResponse>();
    reply->setRetryPeriodInSeconds(seconds);
    return reply;
}

// Takes the cause as a plain number, so a test can pass either an enumerator or a literal.
pf::Ref<QMULiveActivityEvent> liveEvent(const char* bundle, int32_t cause) {
    auto event = pf::make<QMULiveActivityEvent>();
    event->setBundleId(bundle);
    event->setCause(cause);
    return event;
}

// One row of a table. The message is kept as a function so that each use builds a fresh object,
// and readBack remembers the concrete class that the base reference in `make` hides.
struct ByteCase {
    const char* name;
    std::function<pf::Ref<QMUMessage>()> make;
    const char* bytes;
    const char* decoded;  // protoc --decode_raw of the bytes
    std::function<pf::Ref<QMUMessage>(const pf::Bytes&, bool*)> readBack;
};

// Finds the class from the type `make` returns; the call inside decltype is never run. The reader
// then uses that same class, so a row cannot be read back as a different one by mistake.
template <typename Make> ByteCase row(const char* name, Make make, const char* bytes, const char* decoded) {
    using T = std::remove_pointer_t<decltype(make().get())>;
    return {name, [make] { return pf::Ref<QMUMessage>(make()); }, bytes, decoded,
            [](const pf::Bytes& data, bool* ok) { return pf::Ref<QMUMessage>(read<T>(data, ok)); }};
}

// A tag is the field number times 8 plus the wire type. In the first row 08 is field 1 as a varint
// with value 1, 12 is field 2 with a length, and 0A says that 10 bytes of headers follow.
const ByteCase kByteCases[] = {
    row("envelope with headers only", [] { return envelope(); }, "08 01 12 0A 0A 02 75 61 12 01 31 1A 01 73",
     "1: 1\n2 {\n  1: \"ua\"\n  2: \"1\"\n  3: \"s\"\n}\n"),
    row("version 0 is still written", [] { return envelope(0); }, "08 00 12 0A 0A 02 75 61 12 01 31 1A 01 73",
     "1: 0\n2 {\n  1: \"ua\"\n  2: \"1\"\n  3: \"s\"\n}\n"),
    row("envelope lists in field order",
     [] {
         // The lists are filled in the order 5, 4, 3, 6, yet the bytes come out as 3, 4, 5, 6.
         // Each of the two empty live events still takes its own 32 00.
         auto e = envelope();
         e->addOptOutEvents(withBrand<QMUOptOutEvent>("y"));
         e->addOptInEvents(withBrand<QMUOptInEvent>("x"));
         e->addPlayEvents(playEvent("b", "p", 1));
         e->addLiveActivityEvents(pf::make<QMULiveActivityEvent>());
         e->addLiveActivityEvents(pf::make<QMULiveActivityEvent>());
         return e;
     },
     "08 01 12 0A 0A 02 75 61 12 01 31 1A 01 73 1A 0A 0A 01 62 12 01 70 18 01 20 00 22 03 0A 01 78 2A 03 0A 01 79 32 00 32 00",
     "1: 1\n2 {\n  1: \"ua\"\n  2: \"1\"\n  3: \"s\"\n}\n3 {\n  1: \"b\"\n  2: \"p\"\n  3: 1\n  4: 0\n}\n4 {\n  1: \"x\"\n}\n"
     "5 {\n  1: \"y\"\n}\n6: \"\"\n6: \"\"\n"),
    row("headers with optional fields and cookies",
     [] {
         // The user id key, field 7, is set before the guid, field 4, but is written after it. The
         // cookie is a nested message of 6 bytes under tag 42, field 8.
         auto h = headers("u", "2", "s");
         h->setXUseridKey("k");
         h->setXGuid("g");
         auto cookie = pf::make<MapEntry>();
         cookie->setKey("a");
         cookie->setValue("b");
         h->addCookies(cookie);
         return h;
     },
     "0A 01 75 12 01 32 1A 01 73 22 01 67 3A 01 6B 42 06 0A 01 61 12 01 62",
     "1: \"u\"\n2: \"2\"\n3: \"s\"\n4: \"g\"\n7: \"k\"\n8 {\n  1: \"a\"\n  2: \"b\"\n}\n"),
    row("map entry",
     [] {
         // These are the same 6 bytes that the cookie takes inside the headers row.
         auto entry = pf::make<MapEntry>();
         entry->setKey("a");
         entry->setValue("b");
         return entry;
     },
     "0A 01 61 12 01 62", "1: \"a\"\n2: \"b\"\n"),
    row("empty map entry", [] { return pf::make<MapEntry>(); }, "", ""),
    row("play event, required fields", [] { return playEvent("b", "p", 1500); }, "0A 01 62 12 01 70 18 DC 0B 20 00",
     "1: \"b\"\n2: \"p\"\n3: 1500\n4: 0\n"),
    row("play event, done TV with main content",
     [] {
         // Varints carry 7 bits a byte, lowest first: 1500 is 11 × 128 + 92, hence DC 0B. Field 22
         // gives tag 176, which no longer fits in 7 bits and becomes B0 01.
         auto event = playEvent("b", "p", 1500);
         event->setIsDone(true);
         event->setMediaType(QMUPlayEvent::TV);
         event->setMainContentLengthInMilliseconds(3600000);
         event->setMainContentPlayHeadInMilliseconds(60000);
         return event;
     },
     "0A 01 62 12 01 70 18 DC 0B 20 00 28 01 40 02 B0 01 80 DD DB 01 B8 01 E0 D4 03",
     "1: \"b\"\n2: \"p\"\n3: 1500\n4: 0\n5: 1\n8: 2\n22: 3600000\n23: 60000\n"),
    row("play event, false is written when set",
     [] {
         // Presence, not the value, decides what is written: a flag set to false gives 28 00,
         // while the required-fields row above has no field 5.
         auto event = playEvent("b", "p", 1500);
         event->setIsDone(false);
         return event;
     },
     "0A 01 62 12 01 70 18 DC 0B 20 00 28 00", "1: \"b\"\n2: \"p\"\n3: 1500\n4: 0\n5: 0\n"),
    row("play event, every optional field",
     [] {
         // A play head of 0 and a false show-open flag are written like other set values, as 18 00
         // and 60 00. Field 15, tag 7A, is the highest field number whose tag fits in one byte.
         auto event = playEvent("b", "p", 0);
         event->setExternalShowId("s");
         event->setMediaLengthInMilliseconds(7);
         event->setMediaType(QMUPlayEvent::MOVIE);
         event->setProfileId("f");
         event->setBrandId("c");
         event->setIsCurrent(true);
         event->setIsShowOpen(false);
         event->setCanonicalId("i");
         event->setCanonicalShowId("j");
         event->setInternalLegId("l");
         return event;
     },
     "0A 01 62 12 01 70 18 00 20 00 32 01 73 38 07 40 01 4A 01 66 52 01 63 58 01 60 00 6A 01 69 72 01 6A 7A 01 6C",
     "1: \"b\"\n2: \"p\"\n3: 0\n4: 0\n6: \"s\"\n7: 7\n8: 1\n9: \"f\"\n10: \"c\"\n11: 1\n12: 0\n13: \"i\"\n14: \"j\"\n15: \"l\"\n"),
    row("opt-in event", [] { return withBrand<QMUOptInEvent>("x"); }, "0A 01 78", "1: \"x\"\n"),
    row("opt-out event", [] { return withBrand<QMUOptOutEvent>("x"); }, "0A 01 78", "1: \"x\"\n"),
    row("opt-in event without a brand", [] { return pf::make<QMUOptInEvent>(); }, "", ""),
    row("error reply of 30 s", [] { return errorResponse(30); }, "08 1E", "1: 30\n"),
    row("error reply of 0 s", [] { return errorResponse(0); }, "08 00", "1: 0\n"),
    row("error reply of -1 s", [] { return errorResponse(-1); }, "08 FF FF FF FF FF FF FF FF FF 01",
     "1: 18446744073709551615\n"),
};

// These rows run under their own test name, and the damage test at the end joins them with the
// table above.
const ByteCase kLiveByteCases[] = {
    row("live tune-in",
     [] {
         // The cause is set before the channel but written after it, since the channel is field 4
         // and the cause field 6. The channel's length 03 covers its brand, 12 01 63.
         auto event = liveEvent("b", QMULiveActivityEvent::Tune_In);
         auto channel = pf::make<QMULiveActivityEventChannel>();
         channel->setChannelBrandId("c");
         event->setChannel(channel);
         return event;
     },
     "0A 01 62 22 03 12 01 63 30 01", "1: \"b\"\n4 {\n  2: \"c\"\n}\n6: 1\n"),
    row("live programme start, a false done is written",
     [] {
         // 1800000 takes the three bytes C0 EE 6D, so the content is 6 bytes long with both tags
         // and the false flag.
         auto event = liveEvent("b", QMULiveActivityEvent::Event_Start);
         auto content = pf::make<QMULiveActivityEventContent>();
         content->setContentMediaLengthInMilliseconds(1800000);
         content->setContentIsDone(false);
         event->setContent(content);
         return event;
     },
     "0A 01 62 2A 06 20 C0 EE 6D 28 00 30 03", "1: \"b\"\n5 {\n  4: 1800000\n  5: 0\n}\n6: 3\n"),
    row("live event with an empty channel",
     [] {
         // A nested message that is set but empty is written as a tag with length 0. Without a
         // schema protoc cannot tell that from an empty string and prints "".
         auto event = pf::make<QMULiveActivityEvent>();
         event->setChannel(pf::make<QMULiveActivityEventChannel>());
         return event;
     },
     "22 00", "4: \"\"\n"),
    row("live event, every field in order",
     [] {
         // The setters run out of field order on purpose of coverage at each level: the channel
         // still writes 1, 3, 4 in 9 bytes and the content 1, 2, 3, 6 in 12.
         auto event = liveEvent("b", QMULiveActivityEvent::Tune_Out);
         event->setMillisecondsSinceEvent(5);
         event->setProfileId("f");
         auto channel = pf::make<QMULiveActivityEventChannel>();
         channel->setChannelInternalLegId("l");
         channel->setChannelExternalLiveServiceId("x");
         channel->setChannelCanonicalId("s");
         event->setChannel(channel);
         auto content = pf::make<QMULiveActivityEventContent>();
         content->setContentInternalLegId("g");
         content->setContentExternalPlayableId("p");
         content->setContentBrandId("c");
         content->setContentCanonicalId("i");
         event->setContent(content);
         event->setExpectedStartTimeEpochMillis(7);
         event->setCleanupTimeEpochMillis(8);
         return event;
     },
     "0A 01 62 10 05 1A 01 66 22 09 0A 01 73 1A 01 78 22 01 6C 2A 0C 0A 01 69 12 01 63 1A 01 70 32 01 67 30 04 38 07 40 08",
     "1: \"b\"\n2: 5\n3: \"f\"\n4 {\n  1: \"s\"\n  3: \"x\"\n  4: \"l\"\n}\n5 {\n  1: \"i\"\n  2: \"c\"\n  3: \"p\"\n  6: \"g\"\n}\n"
     "6: 4\n7: 7\n8: 8\n"),
    row("envelope with a live event is field 6",
     [] {
         // No headers are set here, and writing goes ahead without them: field 2 is simply missing
         // from the bytes.
         auto e = pf::make<QMUMessageWireEnvelope>();
         e->setVersion(1);
         e->addLiveActivityEvents(liveEvent("b", QMULiveActivityEvent::Tune_In));
         return e;
     },
     "08 01 32 05 0A 01 62 30 01", "1: 1\n6 {\n  1: \"b\"\n  6: 1\n}\n"),
};

// Runs a row in both directions. The exact bytes pin the format, protoc confirms them
// independently of the classes, and the round trip checks the reader against the writer.
void checkBytes(std::span<const ByteCase> cases) {
    for (const auto& c : cases) {
        // Adds the row's name to a failure message, as the checks below are shared by the whole
        // table.
        SCOPED_TRACE(c.name);
        auto message = c.make();
        auto bytes = message->data();
        EXPECT_EQ(hex(bytes), c.bytes);
        EXPECT_EQ(decodeRaw(bytes), c.decoded);
        // The same class, read from those bytes, is the same message and writes the same bytes.
        bool ok = false;
        auto back = c.readBack(bytes, &ok);
        EXPECT_TRUE(ok);
        // Equality is checked as well as the bytes, since it also compares classes and presence.
        EXPECT_TRUE(back->isEqual(*message)) << back->description() << " vs " << message->description();
        EXPECT_EQ(back->hashValue(), message->hashValue());
        EXPECT_EQ(back->data(), bytes);
    }
}

TEST(QMUMessage, WritesTheBytesOfEachCaseAndReadsThemBack) { checkBytes(kByteCases); }

TEST(QMULiveActivityEvent, WritesTheBytesOfEachCaseAndReadsThemBack) { checkBytes(kLiveByteCases); }

TEST(QMUMessage, ReadingSkipsWhatTheClassDoesNotDefine) {
    // Headers with a field 5 in the middle keep the others and drop it.
    auto h = read<QMUMessageHeaders>(unhex("0A 02 75 61 2A 01 7A 12 01 31 1A 01 73"));
    EXPECT_EQ(h->userAgent(), "ua");
    EXPECT_EQ(h->xDsid(), "1");
    // Writing again leaves out 2A 01 7A, so an unknown field is lost on a round trip and not
    // passed on.
    EXPECT_EQ(hex(h->data()), "0A 02 75 61 12 01 31 1A 01 73");
    EXPECT_FALSE(h->dictionaryRepresentation().containsKey("x_guid"));
    EXPECT_FALSE(h->hasXGuid());

    // A play event with field 17 (fixed64, then a varint) between 15 and 22 reads like one without.
    auto without = read<QMUPlayEvent>(unhex("0A 01 62 12 01 70 18 01 20 00 7A 01 6C B0 01 05"));
    // 89 01 is tag 137, field 17 with eight fixed bytes, and 88 01 is tag 136, the same field as a
    // varint. Skipping follows the wire type, so the reader must step over 8 bytes in one case and
    // one in the other.
    auto with = read<QMUPlayEvent>(unhex("0A 01 62 12 01 70 18 01 20 00 7A 01 6C 89 01 01 02 03 04 05 06 07 08 88 01 09 B0 01 05"));
    EXPECT_TRUE(with->isEqual(*without));
    EXPECT_EQ(with->mainContentLengthInMilliseconds(), 5);

    // The second headers of an envelope replace the first.
    auto e = read<QMUMessageWireEnvelope>(unhex("08 01 12 03 0A 01 61 12 03 12 01 32"));
    ASSERT_TRUE(e->headers());
    // The user agent "a" came in the first headers and is gone, which shows that the two were not
    // merged.
    EXPECT_FALSE(e->headers()->userAgent());
    EXPECT_EQ(e->headers()->xDsid(), "2");
}

// Each row goes through QMUErrorResponse, which has the single number field 1, so a tag for
// another field exercises skipping.
TEST(QMUMessage, ReadingRules) {
    // `retryPeriod` is the value expected even after a failed read; 0 also stands for a field that
    // was not reached.
    struct Case {
        const char* name;
        const char* bytes;
        bool ok;
        int32_t retryPeriod;
    };
    // In the group rows 13 opens a group for field 2 and 14 closes it, after which 08 06 is read
    // as usual. The 08 01 inside belongs to the group and is not taken as the period. A lone 0C,
    // an end-group tag, ends reading with success, so 08 09 behind it is ignored and 4 stays. For
    // a tag that counts as 0, the next 00 is skipped as its value.
    const Case cases[] = {
        // The declared type decides, whatever wire type the tag names.
        {"length-delimited tag on a number field", "0A 05", true, 5},
        {"unterminated ten-byte varint reads 0 and reading goes on", "08 FF FF FF FF FF FF FF FF FF FF 10 07", true, 0},
        {"unterminated ten-byte tag counts as tag 0", "80 80 80 80 80 80 80 80 80 80 00 08 03", true, 3},
        {"a value missing at the end", "08", false, 0},
        {"an end-group tag stops reading", "08 04 0C 08 09", true, 4},
        {"a field with wire type 7 cannot be skipped", "17 08 02", false, 0},
        {"a skipped fixed64 runs past the end", "11 01 02", false, 0},
        {"a skipped group with its end", "13 08 01 14 08 06", true, 6},
        {"a skipped group without its end", "13 08 01", false, 0},
        {"a skipped length runs past the end", "12 05 01", false, 0},
        {"empty", "", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected result, so a read that never set it would be
        // noticed.
        bool ok = !c.ok;
        auto reply = read<QMUErrorResponse>(unhex(c.bytes), &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(reply->retryPeriodInSeconds(), c.retryPeriod);
    }
    // A value behind an unterminated varint is read.
    auto event = read<QMUPlayEvent>(unhex("18 FF FF FF FF FF FF FF FF FF FF 20 07"));
    // The ten FF bytes are used up although they give 0, so the next byte, 20, is taken as a tag
    // and the event age becomes 7.
    EXPECT_EQ(event->playHeadInMilliseconds(), 0);
    EXPECT_EQ(event->millisecondsSinceEvent(), 7);
}

// An embedded message is attached to its parent even when its own reading fails, so after a
// failure the parent may hold an empty or half-filled child.
TEST(QMUMessage, AFailedEmbeddedReadLeavesWhatItRead) {
    bool ok = true;
    // The headers claim 9 bytes; 5 follow.
    auto e = read<QMUMessageWireEnvelope>(unhex("08 01 12 09 0A 01 61 12 01"), &ok);
    EXPECT_FALSE(ok);
    ASSERT_TRUE(e->headers());
    // The user agent's bytes were there, but a length beyond the input is refused before the
    // content is read, so the headers exist with nothing in them.
    EXPECT_FALSE(e->headers()->userAgent());
    // The cookie's string runs past its own region (inside a complete headers message).
    e = read<QMUMessageWireEnvelope>(unhex("08 01 12 06 42 04 0A 05 61 61 1A 00"), &ok);
    EXPECT_FALSE(ok);
    ASSERT_TRUE(e->headers());
    // The string asks for 5 bytes where its entry has 2 left. The entry counts as a cookie all the
    // same.
    EXPECT_EQ(e->headers()->cookiesCount(), 1u);
    // A partly read play event stays in the list.
    e = read<QMUMessageWireEnvelope>(unhex("1A 03 0A 05 62"), &ok);
    EXPECT_FALSE(ok);
    // The event's region of 3 bytes holds a string that claims 5 with one byte left.
    EXPECT_EQ(e->playEventsCount(), 1u);
}

// Copying overwrites the target and merging adds to it; in both, list elements are shared with the
// source. Addresses are compared because equal contents could not tell sharing from copying.
TEST(QMUMessage, CopyToAndMerge) {
    auto first = playEvent("b", "p", 1);
    auto second = playEvent("b", "q", 2);

    // A source without play events leaves the target's as they were.
    auto target = envelope(3);
    target->addPlayEvents(first);
    auto source = envelope(1);
    source->copyTo(*target);
    // The version goes from 3 to 1, so the copy did happen even though the list was left alone.
    EXPECT_EQ(target->version(), 1);
    ASSERT_EQ(target->playEventsCount(), 1u);
    EXPECT_EQ(target->playEventsAtIndex(0).get(), first.get());

    // One with two play events gives the target exactly those two, the same objects.
    source->addPlayEvents(second);
    source->addPlayEvents(first);
    source->copyTo(*target);
    ASSERT_EQ(target->playEventsCount(), 2u);
    EXPECT_EQ(target->playEventsAtIndex(0).get(), second.get());
    EXPECT_EQ(target->playEventsAtIndex(1).get(), first.get());

    // A required message absent in the source becomes absent in the target.
    auto bare = pf::make<QMUMessageWireEnvelope>();
    // An absent nested message clears the target's, whereas an absent list, as seen above, does
    // not.
    bare->copyTo(*target);
    EXPECT_FALSE(target->headers());

    // Merging appends lists (shared elements), copies the version, and merges headers present on
    // both sides.
    auto a = envelope(1);
    a->addPlayEvents(first);
    auto b = pf::make<QMUMessageWireEnvelope>();
    b->setVersion(2);
    auto otherHeaders = pf::make<QMUMessageHeaders>();
    otherHeaders->setXGuid("g");
    b->setHeaders(otherHeaders);
    b->addPlayEvents(second);
    // Kept so that a merge into the existing headers can be told from their replacement by a new
    // object.
    auto headersBefore = a->headers();
    a->mergeFrom(*b);
    EXPECT_EQ(a->version(), 2);
    ASSERT_EQ(a->playEventsCount(), 2u);
    EXPECT_EQ(a->playEventsAtIndex(1).get(), second.get());
    // The target's own headers object is filled in place: it keeps "ua" and gains "g".
    EXPECT_EQ(a->headers().get(), headersBefore.get());
    EXPECT_EQ(a->headers()->userAgent(), "ua");
    EXPECT_EQ(a->headers()->xGuid(), "g");

    // Optional scalars pass only when present; the presence bit comes along.
    auto done = playEvent("b", "p", 1);
    done->setIsDone(true);
    auto plain = playEvent("c", "p", 1);
    // `plain` has no done flag, so the flag and its presence bit in `done` stay, while the bundle
    // id is overwritten with "c".
    done->mergeFrom(*plain);
    EXPECT_TRUE(done->hasIsDone());
    EXPECT_EQ(done->bundleId(), "c");
    plain->mergeFrom(*done);
    EXPECT_TRUE(plain->hasIsDone() && plain->isDone());
}

// Unlike copyTo and mergeFrom, which share list elements, copy() duplicates the headers and the
// events as well.
TEST(QMUMessage, CopyIsDeep) {
    auto original = envelope();
    original->addPlayEvents(playEvent("b", "p", 1));
    // The result is cast back to the envelope class before its lists can be used, and the cast
    // itself checks which class was made.
    auto copied = pf::dynamicCast<QMUMessageWireEnvelope>(original->copy());
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->isEqual(*original));
    EXPECT_NE(copied->headers().get(), original->headers().get());
    EXPECT_NE(copied->playEventsAtIndex(0).get(), original->playEventsAtIndex(0).get());
    // Changes made through the copy, in a nested message and in a list element, must not show in
    // the original.
    copied->headers()->setUserAgent("other");
    copied->playEventsAtIndex(0)->setIsDone(true);
    EXPECT_EQ(original->headers()->userAgent(), "ua");
    EXPECT_FALSE(original->playEventsAtIndex(0)->hasIsDone());
}

TEST(QMUMessage, EqualityAndHash) {
    // Builds new objects on each call, so the comparisons below depend on contents and not on
    // identity.
    auto make = [](int32_t version) {
        auto e = envelope(version);
        e->addPlayEvents(playEvent("b", "p", 1));
        return e;
    };
    EXPECT_TRUE(make(1)->isEqual(*make(1)));
    EXPECT_EQ(make(1)->hashValue(), make(1)->hashValue());
    EXPECT_FALSE(make(2)->isEqual(*make(1)));

    // Same brand, different classes.
    EXPECT_FALSE(withBrand<QMUOptInEvent>("x")->isEqual(*withBrand<QMUOptOutEvent>("x")));

    // An absent list equals an empty one.
    auto cleared = envelope();
    cleared->addPlayEvents(playEvent("b", "p", 1));
    // Leaves a list that was once filled, which must compare like one that never existed.
    cleared->clearPlayEvents();
    EXPECT_TRUE(cleared->isEqual(*envelope()));

    // An optional scalar: both absent, or both present and equal; a value behind a cleared bit
    // does not count for equality but is kept.
    auto a = playEvent("b", "p", 1);
    auto b = playEvent("b", "p", 1);
    a->setIsDone(true);
    EXPECT_FALSE(a->isEqual(*b));
    // Clears the presence bit and leaves the stored true in place. Equality and hash look at the
    // bit first, but isDone() returns the stored value, so callers need hasIsDone() to know
    // whether it counts.
    a->setHasIsDone(false);
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hashValue(), b->hashValue());
    EXPECT_TRUE(a->isDone());

    // Scalars go in as value × 2654435761 (32-bit).
    EXPECT_EQ(errorResponse(30)->hashValue(), uint32_t(30u * 2654435761u));
    // A field that is not set adds nothing, so a message without fields hashes to 0.
    EXPECT_EQ(pf::make<QMUOptInEvent>()->hashValue(), 0u);
}

// Names are matched exactly: "Movie" falls back to 0 where "MOVIE" gives 1. Since "NOT_SPECIFIED"
// is 0 as well, the result does not tell an unknown name from that one.
TEST(QMUMessage, MediaTypeNamesAndPresence) {
    EXPECT_EQ(QMUPlayEvent::StringAsMediaType("Movie"), 0);
    EXPECT_EQ(QMUPlayEvent::StringAsMediaType("MOVIE"), 1);
    EXPECT_EQ(QMUPlayEvent::StringAsMediaType("TV"), 2);
    EXPECT_EQ(QMUPlayEvent::StringAsMediaType("NOT_SPECIFIED"), 0);
    EXPECT_EQ(QMUPlayEvent::mediaTypeAsString(1), "MOVIE");
    EXPECT_EQ(QMUPlayEvent::mediaTypeAsString(7), "(unknown: 7)");

    auto event = playEvent("b", "p", 1);
    event->setMediaType(QMUPlayEvent::TV);
    event->setHasMediaType(false);
    // Unlike isDone(), this getter respects the cleared bit and returns the default 0 instead of
    // the stored TV.
    EXPECT_EQ(event->mediaType(), 0);

    // An unnamed value read from the wire is kept and named as unknown.
    auto read7 = read<QMUPlayEvent>(unhex("40 07"));
    // Tag 40 is field 8. The number is not limited to the named values when read.
    EXPECT_EQ(read7->mediaType(), 7);
    EXPECT_EQ(read7->dictionaryRepresentation()["media_type"].stringValue(), "(unknown: 7)");
}

TEST(QMULiveActivityEvent, CauseNamesPresenceReadingAndMerge) {
    struct Case {
        const char* text;
        int32_t cause;
    };
    // An unknown or empty text becomes 1, Tune_In, not 0 as with the media type. The match is by
    // exact case, so "tune_out" gives 1 and not 4.
    const Case names[] = {{"Tune_In", 1}, {"Event_End", 2}, {"Event_Start", 3}, {"Tune_Out", 4}, {"tune_out", 1}, {"", 1}};
    for (const auto& c : names) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QMULiveActivityEvent::StringAsCause(c.text), c.cause);
        // The two fallback rows have no way back: 1 is named "Tune_In", not the text they started
        // from.
        if (std::string(c.text) != "tune_out" && *c.text) {
            EXPECT_EQ(QMULiveActivityEvent::causeAsString(c.cause), c.text);
        }
    }
    // The causes are numbered from 1, so 0 has no name, although an event without a cause reports
    // 1.
    EXPECT_EQ(QMULiveActivityEvent::causeAsString(0), "(unknown: 0)");

    // No cause: Tune_In from the getter, nothing written, no key; a cleared bit hides the value.
    auto event = pf::make<QMULiveActivityEvent>();
    EXPECT_EQ(event->cause(), QMULiveActivityEvent::Tune_In);
    event->setCause(QMULiveActivityEvent::Tune_Out);
    event->setHasCause(false);
    // Returns the default again, not the stored Tune_Out, because the getter looks at the presence
    // bit.
    EXPECT_EQ(event->cause(), QMULiveActivityEvent::Tune_In);
    EXPECT_TRUE(event->data().empty());
    EXPECT_FALSE(event->dictionaryRepresentation().containsKey("cause"));

    // A value outside the names is kept and named as unknown; nested messages are dictionaries.
    bool ok = false;
    // The bytes hold a channel of 3 bytes with brand "c", a content of 2 bytes with a false done
    // flag, and cause 9.
    auto read9 = read<QMULiveActivityEvent>(unhex("22 03 12 01 63 2A 02 28 00 30 09"), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(read9->cause(), 9);
    auto dictionary = read9->dictionaryRepresentation();
    EXPECT_EQ(dictionary["cause"].stringValue(), "(unknown: 9)");
    EXPECT_EQ(dictionary["channel"]["channel_brand_id"].stringValue(), "c");
    // The flag is false but present, so it has to appear as a boolean instead of being left out.
    EXPECT_TRUE(dictionary["content"]["content_is_done"].isBool());

    // A content message that runs short fails the event and stays in it.
    auto cut = read<QMULiveActivityEvent>(unhex("0A 01 62 2A 05 0A 01 69 12 04"), &ok);
    EXPECT_FALSE(ok);
    ASSERT_TRUE(cut->content());
    // The content's 5 bytes end right after 12 04, a brand that claims 4 bytes with none left. The
    // id before it had already been read and is kept.
    EXPECT_EQ(cut->content()->contentCanonicalId(), "i");

    // Merging: the channel merges field by field; a content only the other has is taken over.
    auto a = liveEvent("b", 1);
    // The two channels set different fields, so the merged one can show that neither side's value
    // was lost.
    auto channelA = pf::make<QMULiveActivityEventChannel>();
    channelA->setChannelBrandId("c");
    a->setChannel(channelA);
    auto b = pf::make<QMULiveActivityEvent>();
    auto channelB = pf::make<QMULiveActivityEventChannel>();
    channelB->setChannelCanonicalId("s");
    b->setChannel(channelB);
    auto content = pf::make<QMULiveActivityEventContent>();
    content->setContentCanonicalId("i");
    b->setContent(content);
    a->mergeFrom(*b);
    // The address is compared to show that a's own channel was extended and not swapped for b's.
    EXPECT_EQ(a->channel().get(), channelA.get());
    EXPECT_EQ(a->channel()->channelBrandId(), "c");
    EXPECT_EQ(a->channel()->channelCanonicalId(), "s");
    // a had no content of its own, so nothing could be merged and b's has to be taken.
    ASSERT_TRUE(a->content());
    EXPECT_EQ(a->content()->contentCanonicalId(), "i");
}

TEST(QMUMessage, DebugDictionaryAndDescription) {
    auto event = playEvent("b", "p", 1500);
    auto dictionary = event->dictionaryRepresentation();
    EXPECT_EQ(dictionary["play_head_in_milliseconds"].intValue(), 1500);
    // The event age is 0 but set, so its key is there; a key depends on presence, just like the
    // bytes.
    EXPECT_TRUE(dictionary.containsKey("milliseconds_since_event"));
    EXPECT_FALSE(dictionary.containsKey("is_done"));
    event->setIsDone(false);
    event->setMediaType(QMUPlayEvent::TV);
    // Built again, since the earlier dictionary was taken before the flag and the media type were
    // set.
    dictionary = event->dictionaryRepresentation();
    EXPECT_TRUE(dictionary["is_done"].isBool());
    // The debug form shows the enumerator's name where the wire carries the number 2.
    EXPECT_EQ(dictionary["media_type"].stringValue(), "TV");

    auto e = envelope();
    e->addPlayEvents(event);
    auto envelopeDictionary = e->dictionaryRepresentation();
    EXPECT_EQ(envelopeDictionary["headers"]["user_agent"].stringValue(), "ua");
    EXPECT_EQ(envelopeDictionary["play_events"].count(), 1u);
    // A list that was never filled has no key at all, instead of an empty array.
    EXPECT_FALSE(envelopeDictionary.containsKey("opt_in_events"));
    EXPECT_EQ(errorResponse(0)->dictionaryRepresentation()["retry_period_in_seconds"].intValue(), 0);

    auto text = e->description();
    // Searches for parts of the text only, so the layout of the description stays free to change.
    EXPECT_NE(text.find("QMUMessageWireEnvelope"), std::string::npos) << text;
    EXPECT_NE(text.find("user_agent"), std::string::npos) << text;
}

TEST(QMUMessage, ListAccessors) {
    auto h = headers("u", "1", "s");
    EXPECT_EQ(h->cookiesCount(), 0u);
    EXPECT_TRUE(h->cookies().empty());
    auto cookie = pf::make<MapEntry>();
    // The same object is put in twice on purpose: the list counts entries and does not remove
    // duplicates.
    h->setCookies({cookie, cookie});
    EXPECT_EQ(h->cookiesCount(), 2u);
    h->clearCookies();
    EXPECT_EQ(h->cookiesCount(), 0u);
    // The list accessors give the element type as a type_info, which is compared here with the
    // class itself.
    EXPECT_TRUE(QMUMessageHeaders::cookiesType() == typeid(MapEntry));
    EXPECT_TRUE(QMUMessageWireEnvelope::liveActivityEventsType() == typeid(QMULiveActivityEvent));
}

}  // namespace

namespace {

// Every cut and every one-byte change of the cases' bytes, read as an envelope: what reads writes
// bytes that read back into an equal envelope.
TEST(QMUMessage, DamagedBytesReadSafely) {
    // A refused input is a valid outcome and ends the check. An accepted one has to survive
    // writing and reading again. The lambda returns nothing, which ASSERT_TRUE requires, and a
    // failed assertion leaves only this one check, so the loops go on.
    auto check = [](const pf::Bytes& input) {
        pf::ProtoReader reader(input);
        auto envelope = pf::make<QMUMessageWireEnvelope>();
        if (!envelope->readFrom(reader)) return;
        auto written = envelope->data();
        pf::ProtoReader again(written);
        auto back = pf::make<QMUMessageWireEnvelope>();
        ASSERT_TRUE(back->readFrom(again)) << hex(input);
        EXPECT_TRUE(back->isEqual(*envelope)) << hex(input);
        // Compared with what was written, not with the input: unknown fields are dropped and a
        // varint may come in a longer form, so the input's own bytes need not return.
        EXPECT_EQ(back->data(), written) << hex(input);
    };
    // Rows of the other classes are read as envelopes too, so their tags meet fields of a
    // different type and reach paths that envelope bytes alone would not.
    std::vector<ByteCase> cases(std::begin(kByteCases), std::end(kByteCases));
    cases.insert(cases.end(), std::begin(kLiveByteCases), std::end(kLiveByteCases));
    for (const auto& c : cases) {
        auto original = unhex(c.bytes);
        // Starts with no bytes and stops one short of the full length. The row 0A 01 78 gives an
        // empty input, 0A, and 0A 01.
        for (size_t cut = 0; cut < original.size(); ++cut) check(pf::Bytes(original.begin(), original.begin() + cut));
        for (size_t at = 0; at < original.size(); ++at) {
            // 7F is the largest one-byte varint, while 80 and FF set the bit that asks for another
            // byte. XOR with 05 changes the wire type of a tag: 0A becomes 0F, type 7, which
            // cannot be skipped, and 08 becomes 0D, type 5.
            for (uint8_t value : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF), uint8_t(original[at] ^ 0x05)}) {
                // A fresh copy for each value keeps the damage to one position at a time.
                auto damaged = original;
                damaged[at] = value;
                check(damaged);
            }
        }
    }
}

}  // namespace
