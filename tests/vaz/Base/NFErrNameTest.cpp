/*
 * Checks the mapping between NFErr numbers and their names in both directions. Numbers are grouped
 * by category in the upper half, for example 0xF003 for device account errors, and the lower half
 * counts within the category.
 */
#include "vaz/vurozu-core/src/Base/NFErr.h"

#include <gtest/gtest.h>

#include <string>

using namespace duzuraz;

TEST(NFErrName, NamesDefinedCodesAndNothingElse) {
    struct Case { uint32_t code; const char* name; };
    // Unnamed numbers are mixed in on purpose: 0xF003000C is the last named code tried in its
    // category and 0xF003000D right after it has to give an empty string.
    const Case cases[] = {
        {1, "NFErr_OK"},
        {0, "NFErr_Category_Success"},
        {2, ""},
        {0xF0000001u, "NFErr_Bad"},
        {0xF0000009u, "NFErr_InvalidAccess"},
        {0xF000000Eu, "NFErr_TimedOut"},
        {0xF000001Du, ""},  // reserved
        {0xF0000021u, "NFErr_ZADOResponseFailed"},
        {0xF000003Au, "NFErr_Aborted"},
        {0xF000003Bu, ""},
        {0xF0010000u, "NFErr_Category_McError"},
        {0xF0010006u, ""},
        {0xF0010009u, "NFErr_MC_DevicePlaybackError"},
        {0xF0010010u, "NFErr_MC_HeartbeatFailure"},
        {0xF0010011u, ""},
        {0xF0010017u, ""},
        {0xF0020006u, ""},
        {0xF002000Du, "NFErr_MC_ZADO_Exception"},
        {0xF0030000u, "NFErr_Category_DeviceAccountError"},
        {0xF0030004u, "NFErr_ZADOInvalidRedirect"},
        {0xF003000Cu, "NFErr_MC_NoStreamHeader"},
        {0xF003000Du, ""},
        {0xF0040000u, ""},
        {0xFFFFFFFFu, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(NFErrName::lookup(static_cast<NFErrors>(c.code))), c.name) << std::hex << c.code;
}

TEST(NFErrName, CodesCountUpFromTheirCategory) {
    // The enumerators are compared as numbers, so a code added or removed before one of them shows
    // up here as a shift.
    EXPECT_EQ(static_cast<uint32_t>(NFErr_NotImplemented), 0xF0000003u);
    EXPECT_EQ(static_cast<uint32_t>(NFErr_BadParameter), 0xF0000005u);
    EXPECT_EQ(static_cast<uint32_t>(NFErr_NotAllowed), 0xF0000026u);
    EXPECT_STREQ(NFErrName::lookup(NFErr_MC_ZADO_CTicketRenewalRequired), "NFErr_MC_ZADO_CTicketRenewalRequired");
}
