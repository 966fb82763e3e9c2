#pragma once

#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vtest {

// The shots at half size, two to a row, in one picture of the first shot's size, written as a
// PNG to test-artifacts/NAME-LINES.png for a person to look at.
inline void writeGallerySheet(const std::vector<pf::Ref<pf::Image>>& shots, const std::string& name, int lines) {
    ASSERT_FALSE(shots.empty());
    const int w = shots[0]->width(), h = shots[0]->height();
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0xFF000000u);
    for (size_t i = 0; i < shots.size() && i < 4; ++i) {
        auto half = shots[i]->scaledToSize(w / 2, h / 2);
        const int ox = int(i % 2) * (w / 2), oy = int(i / 2) * (h / 2);
        for (int y = 0; y < half->height(); ++y)
            for (int x = 0; x < half->width(); ++x) pixels[size_t(oy + y) * size_t(w) + size_t(ox + x)] = half->pixelAt(x, y);
    }
    auto sheet = pf::Image::imageWithPixels(w, h, pixels.data());
    auto png = sheet->pngData();
    ASSERT_TRUE(png);
    std::error_code error;
    std::filesystem::create_directories("test-artifacts", error);
    const std::string path = "test-artifacts/" + name + "-" + std::to_string(lines) + ".png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    EXPECT_TRUE(std::filesystem::file_size(path) > 0);
}

}  // namespace vtest
