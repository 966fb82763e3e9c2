#include "platform/graphics/OutputRunner.h"
#include "platform/graphics/PFLayer.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vimmera %s\n", VIMMERA_VERSION);
            return 0;
        }
    }
    // Output: a window, headless, or one screenshot.
    std::string message;
    auto output = pf::parseOutputOptions(argc, argv, &message);
    if (!output) {
        std::fprintf(stderr, "vimmera: %s\n", message.c_str());
        return 2;
    }
    auto root = pf::makeRootLayerForMainDisplay();
    return pf::runOutput(*output, *root);
}
