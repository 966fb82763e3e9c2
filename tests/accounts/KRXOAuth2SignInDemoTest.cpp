// signindemo --type oauth2 in a process of its own against the stand-in service, as a developer
// runs it: once it prints the user code, the user's side approves it.
#include "VimmeraBuildPaths.h"

#ifdef VIMMERA_SIGNINDEMO

#include "tests/support/FakeOAuth.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <sys/wait.h>

TEST(KRXOAuth2SignInDemo, PrintsTheCodeAndEndsOnceItIsApproved) {
    vtest::FakeOAuth service;
    ASSERT_TRUE(service.isRunning());
    const std::string command = std::string(VIMMERA_SIGNINDEMO) + " --type oauth2 --oauth " + service.folder() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[1024];
    std::string approved;
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        const std::string line = buffer;
        output += line;
        const std::string prefix = "user code: ";
        if (line.rfind(prefix, 0) == 0) {
            approved = line.substr(prefix.size(), line.find('\n') - prefix.size());
            EXPECT_TRUE(service.decide(approved, true));
        }
    }
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_FALSE(approved.empty()) << output;
    EXPECT_NE(output.find("address: " + service.url("/device")), std::string::npos) << output;
    EXPECT_NE(output.find("notification: GXAccountAuthenticationSucceededNotification"), std::string::npos) << output;
    EXPECT_NE(output.find("refresh token stored: yes"), std::string::npos) << output;
    // The demo prints the code for the user, never a token.
    EXPECT_FALSE(std::regex_search(output, std::regex("[AR]T[0-9]"))) << output;
}

#endif
