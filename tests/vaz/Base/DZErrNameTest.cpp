/*
 * Looks up error names by number and pins the numbers behind some of the names. A category fills
 * the upper 16 bits and its codes count up in the lower ones, so inserting a code in the middle
 * would shift those after it.
 */
#include "vaz/vurozu-core/src/Base/DZErr.h"

#include <gtest/gtest.h>

#include <string>

using namespace duzuraz;

TEST(DZErrName, NamesDefinedCodesAndNothingElse) {
    struct Case { uint32_t code; const char* name; };
    // The table takes codes from both ends of the ranges and from the gaps inside them. A number
    // without a name gives an empty string, not null, since the result goes straight into a
    // std::string.
    const Case cases[] = {
        {1, "DZErr_OK"},
        {0, "DZErr_Category_Success"},
        {2, ""},
        {0xF0000001u, "DZErr_Bad"},
        {0xF0000009u, "DZErr_InvalidAccess"},
        {0xF000000Eu, "DZErr_TimedOut"},
        {0xF000001Du, ""},  // reserved
        {0xF0000021u, "DZErr_ZADOResponseFailed"},
        {0xF000003Au, "DZErr_Aborted"},
        {0xF000003Bu, ""},
        {0xF0010000u, "DZErr_Category_McError"},
        {0xF0010006u, ""},
        {0xF0010009u, "DZErr_MC_DevicePlaybackError"},
        {0xF0010010u, "DZErr_MC_HeartbeatFailure"},
        {0xF0010011u, ""},
        {0xF0010017u, ""},
        {0xF0020006u, ""},
        {0xF002000Du, "DZErr_MC_ZADO_Exception"},
        {0xF0030000u, "DZErr_Category_DeviceAccountError"},
        {0xF0030004u, "DZErr_ZADOInvalidRedirect"},
        {0xF003000Cu, "DZErr_MC_NoStreamHeader"},
        {0xF003000Du, ""},
        {0xF0040000u, ""},
        {0xFFFFFFFFu, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(DZErrName::lookup(static_cast<DZErrors>(c.code))), c.name) << std::hex << c.code;
}

TEST(DZErrName, CodesCountUpFromTheirCategory) {
    EXPECT_EQ(static_cast<uint32_t>(DZErr_NotImplemented), 0xF0000003u);
    EXPECT_EQ(static_cast<uint32_t>(DZErr_BadParameter), 0xF0000005u);
    // Offset 0x26, the 38th code after the category's base.
    EXPECT_EQ(static_cast<uint32_t>(DZErr_NotAllowed), 0xF0000026u);
    EXPECT_STREQ(DZErrName::lookup(DZErr_MC_ZADO_CTicketRenewalRequired), "DZErr_MC_ZADO_CTicketRenewalRequired");
}
