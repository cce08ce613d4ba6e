#pragma once
// A picture in memory: RGBA, 8 bits a channel, top row first. Screenshots are read into one and saved as PNG.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace rh::desktop {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    bool Empty() const { return width <= 0 || height <= 0; }
};

bool WritePng(const Image& image, const std::filesystem::path& file);
// An empty image when the file cannot be read.
Image ReadPng(const std::filesystem::path& file);

}  // namespace rh::desktop
