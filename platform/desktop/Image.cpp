/*
 * Saves and loads pictures as tightly packed RGBA through the stb libraries.
 */
#include "platform/desktop/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace rh::desktop {

bool WritePng(const Image& image, const std::filesystem::path& file) {
    // The writer reads width * height * 4 bytes unchecked, so a 2 by 2 picture must hold exactly
    // 16.
    if (image.Empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        return false;
    }
    return stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                          image.width * 4) != 0;
}

Image ReadPng(const std::filesystem::path& file) {
    Image image;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count.
    stbi_uc* pixels = stbi_load(file.string().c_str(), &image.width, &image.height, &channels, 4);
    if (pixels == nullptr) return {};
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(image.width) * image.height * 4);
    stbi_image_free(pixels);
    return image;
}

}  // namespace rh::desktop
