#pragma once
// How large a text comes out in the renderer's font, without a window or GL: for layout checks that a
// label fits its rectangle. Multi-line texts break at '\n'.
#include <memory>
#include <string>

namespace rh::desktop {

struct TextExtent {
    int width = 0, height = 0;  // pixels
};

class TextMeasure {
public:
    TextMeasure();
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    // The renderer's font unless another file is named; false with a reason when it cannot be opened.
    bool Open(std::string& error, const std::string& fontFile = {});
    TextExtent Measure(const std::string& text, int pixelSize);

private:
    struct Fonts;
    std::unique_ptr<Fonts> fonts_;
};

}  // namespace rh::desktop
