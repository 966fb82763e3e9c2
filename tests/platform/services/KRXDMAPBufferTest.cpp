/*
 * Builds DMAP bodies with KRXDMAPBuffer and checks them byte for byte and through a Perl decoder.
 * A container is opened with addHeader, filled, then closed by passing the offset addHeader
 * returned to updateHeaderAtOffset, which sets its length. An element added with no container open
 * stands on its own.
 */
#include "platform/services/KRXDMAPBuffer.h"

#include "platform/base/Digest.h"
#include "tests/platform/services/DataClientTestSupport.h"

#include <gtest/gtest.h>

namespace {

std::string hex(const pf::Bytes& bytes) { return pf::hexString(bytes); }

}  // namespace

TEST(KRXDMAPBuffer, WritesTaggedBigEndianElementsThatPerlDecodes) {
    auto buffer = pf::make<KRXDMAPBuffer>();
    size_t msrv = buffer->addHeader("msrv");
    buffer->addInt32DataToAdd("mstt", 200);
    buffer->addUTF8StrDataToAdd("minm", "Box");
    // The length counts what follows the header: mstt takes 8 + 4 bytes and minm 8 + 3, so msrv
    // gets 23, the 00000017 in the hex.
    ASSERT_TRUE(buffer->updateHeaderAtOffset(msrv));
    EXPECT_EQ(hex(buffer->bufferData()),
              "6d737276000000176d73747400000004000000c86d696e6d00000003426f78");
    EXPECT_EQ(krxtest::decodeDMAPWithPerl(buffer->bufferData()),
              "dmap.serverinforesponse[dmap.status=200, dmap.itemname=Box]");

    auto mper = pf::make<KRXDMAPBuffer>();
    mper->addInt64DataToAdd("mper", 1);
    EXPECT_EQ(hex(mper->bufferData()), "6d706572000000080000000000000001");
}

TEST(KRXDMAPBuffer, NestedContainersAndEveryWidthDecode) {
    auto buffer = pf::make<KRXDMAPBuffer>();
    size_t aply = buffer->addHeader("aply");
    buffer->addInt32DataToAdd("mstt", 200);
    size_t mlcl = buffer->addHeader("mlcl");
    size_t mlit = buffer->addHeader("mlit");
    // The decoder reads the value as unsigned, so -2 comes back as 2^64 - 2.
    buffer->addInt64DataToAdd("mper", -2);
    buffer->addInt8DataToAdd("abpl", 1);
    buffer->addStrDataToAdd("minm", "Grüße");
    // Closed from the inside out, so that mtco, added once mlcl is closed, lands directly in aply.
    ASSERT_TRUE(buffer->updateHeaderAtOffset(mlit));
    ASSERT_TRUE(buffer->updateHeaderAtOffset(mlcl));
    buffer->addInt32DataToAdd("mtco", 1);
    ASSERT_TRUE(buffer->updateHeaderAtOffset(aply));
    EXPECT_FALSE(buffer->hasOpenContainers());
    EXPECT_EQ(krxtest::decodeDMAPWithPerl(buffer->bufferData()),
              "daap.databaseplaylists[dmap.status=200, dmap.listing[dmap.listingitem["
              "dmap.persistentid=18446744073709551614, daap.baseplaylist=1, dmap.itemname=Grüße]], "
              "dmap.specifiedtotalcount=1]");
}

TEST(KRXDMAPBuffer, RefusesOffsetsThatAreNoOpenContainerAndBadCodes) {
    auto buffer = pf::make<KRXDMAPBuffer>();
    size_t outer = buffer->addHeader("mlcl");
    size_t inner = buffer->addHeader("mlit");
    buffer->addInt32DataToAdd("miid", 7);
    EXPECT_FALSE(buffer->updateHeaderAtOffset(inner + 1)) << "inside a header";
    EXPECT_FALSE(buffer->updateHeaderAtOffset(999));
    // A code has four characters: a longer one gives kInvalidOffset, and the three-letter one
    // below leaves no bytes in the final hex.
    EXPECT_EQ(buffer->addHeader("toolong"), KRXDMAPBuffer::kInvalidOffset);
    buffer->addInt32DataToAdd("abc", 1);
    // Closing the outer container closes the inner one with it, so both lengths are right.
    ASSERT_TRUE(buffer->updateHeaderAtOffset(outer));
    EXPECT_FALSE(buffer->updateHeaderAtOffset(inner)) << "already closed";
    // The miid element takes 8 + 4 = 12 bytes (0c); mlcl holds the mlit header and that element, 8
    // + 12 = 20 (14).
    EXPECT_EQ(hex(buffer->bufferData()),
              "6d6c636c000000146d6c69740000000c6d69696400000004" "00000007");
}
