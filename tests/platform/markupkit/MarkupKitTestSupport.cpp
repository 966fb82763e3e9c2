#include "tests/platform/markupkit/MarkupKitTestSupport.h"

#include "platform/markupkit/LKElementRegistrations.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vtest {

void registerShellElements() {
    LKRegisterShellElements();
    EXPECT_EQ(LKShellElementRegistrations().size(), 52u);
}
std::string markupSchemaPath() { return VIMMERA_SOURCE_RESOURCES "/CPSDKBase.xsd"; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vtest
