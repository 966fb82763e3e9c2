/*
 * Tests the buffered stream in two forms: a read-only one over memory and a writable one with a
 * 16-byte buffer. The count passed to a read or write holds the bytes wanted on entry and the
 * bytes done on return, so the tests set it again before each call. Comparing the stream's own
 * length with that of the stream underneath shows which bytes are still pending.
 */
#include "mediacore/runtime/LMBufferedStream.h"

#include "mediacore/net/LMStream.h"

#include <gtest/gtest.h>

#include <string>


TEST(LMBufferedStream, ReadsOverMemoryFollowThePosition) {
    const char bytes[] = "0123456789";
    LMBufferedStream stream;
    ASSERT_EQ(LMBufferedStreamOpenMemory(&stream, bytes, 10), 0);
    char out[32] = {};
    uint32_t count = 4;
    ASSERT_EQ(LMBufferedStreamRead(&stream, &count, out), 0);
    EXPECT_EQ(std::string(out, count), "0123");
    // Positions count from the start of the stream, so after four bytes were read this goes back
    // to the "2".
    ASSERT_EQ(LMBufferedStreamSetPosition(&stream, 2), 0);
    count = 2;
    ASSERT_EQ(LMBufferedStreamRead(&stream, &count, out), 0);
    EXPECT_EQ(std::string(out, count), "23");
    ASSERT_EQ(LMBufferedStreamSetPosition(&stream, 8), 0);
    count = 20;
    // Two bytes remain after position 8, so 20 wanted become 2 delivered. The end-of-file error
    // comes together with valid data, and a caller has to look at the count before giving up.
    EXPECT_EQ(LMBufferedStreamRead(&stream, &count, out), kLMEOFErr);
    EXPECT_EQ(std::string(out, count), "89");
    count = 1;
    EXPECT_EQ(LMBufferedStreamWrite(&stream, &count, "x"), kLMWriteProtectedErr);
    EXPECT_EQ(LMBufferedStreamSetLength(&stream, 1), kLMWriteProtectedErr);
    EXPECT_EQ(LMBufferedStreamClose(&stream), 0);
    EXPECT_FALSE(LMBufferedStreamIsValid(&stream));
    // Closing ends the stream's validity, so a second close is refused with an error.
    EXPECT_EQ(LMBufferedStreamClose(&stream), kLMParamErr);
}

TEST(LMBufferedStream, WritesGatherInTheBufferUntilItFills) {
    LMBufferedStream stream;
    ASSERT_EQ(LMBufferedStreamCreate(&stream, 16), 0);
    std::string ten(10, 'a'), forty(40, 'b');
    uint32_t count = 10;
    ASSERT_EQ(LMBufferedStreamWrite(&stream, &count, ten.data()), 0);
    uint64_t length = 0, underlying = 0;
    ASSERT_EQ(LMBufferedStreamGetLength(&stream, &length), 0);
    // The length includes bytes that are still in the buffer; the stream underneath has none of
    // the ten yet.
    EXPECT_EQ(length, 10u);
    ASSERT_EQ(LMStreamGetEOF(stream.stream, &underlying), 0);
    EXPECT_EQ(underlying, 0u);
    count = 40;
    ASSERT_EQ(LMBufferedStreamWrite(&stream, &count, forty.data()), 0);
    EXPECT_EQ(count, 40u);
    // Ten pending bytes and the first six of the forty fill the buffer of 16. The 34 left over are
    // more than it holds, and afterwards nothing is pending.
    EXPECT_EQ(stream.current, stream.start);  // 16 flushed, 34 went straight through
    ASSERT_EQ(LMStreamGetEOF(stream.stream, &underlying), 0);
    EXPECT_EQ(underlying, 50u);

    // A small write stays pending; reading back flushes it first.
    count = 3;
    ASSERT_EQ(LMBufferedStreamWrite(&stream, &count, "xyz"), 0);
    uint64_t position = 0;
    ASSERT_EQ(LMBufferedStreamGetPosition(&stream, &position), 0);
    EXPECT_EQ(position, 53u);
    // Position 48 is two bytes before the end of the flushed 50, so five bytes span the last two
    // of the large write and the three that were pending.
    ASSERT_EQ(LMBufferedStreamSetPosition(&stream, 48), 0);
    char out[8];
    count = 5;
    ASSERT_EQ(LMBufferedStreamRead(&stream, &count, out), 0);
    EXPECT_EQ(std::string(out, count), "bbxyz");
    // Shortening cuts the 53 bytes to 20, and the length read afterwards follows.
    ASSERT_EQ(LMBufferedStreamSetLength(&stream, 20), 0);
    ASSERT_EQ(LMBufferedStreamGetLength(&stream, &length), 0);
    EXPECT_EQ(length, 20u);
    EXPECT_EQ(LMBufferedStreamClose(&stream), 0);
}
