#pragma once

#include "platform/foundation/FileSystem.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace vtest {

// The pictures the passcode controls measure, written into a bundle's "NewUI" folder at the sizes
// the tests' layout numbers come from: a 60 x 80 box and 40 x 120 arrows.
inline void writePasscodePictures(const std::string& bundle) {
    ASSERT_TRUE(pf::createDirectory(bundle + "/NewUI", true));
    struct Picture {
        const char* name;
        int width, height;
    };
    for (const Picture& p : {Picture{"passCodeBox", 60, 80}, Picture{"PasscodeHighlight_Arrows", 40, 120},
                             Picture{"PasscodeHighlight_Left", 10, 80}, Picture{"PasscodeHighlight_Center", 10, 80},
                             Picture{"PasscodeHighlight_Right", 10, 80}}) {
        pf::Bytes png = markedPNG(p.width, p.height);
        std::ofstream(bundle + "/NewUI/" + p.name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
}

}  // namespace vtest
