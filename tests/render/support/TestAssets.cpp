#include "tests/render/support/TestAssets.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <stb/stb_image_write.h>

namespace render_test {

std::vector<unsigned char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string write_test_png(const std::string& name, int width, int height, int channels,
                           const unsigned char* pixels) {
    // The name may hold a subfolder ("pages/start-up.png").
    const std::filesystem::path file = std::filesystem::path(OMNAR_TEST_OUTPUT_DIR) / name;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string path = file.string();
    if (!write_png_file(path, width, height, channels, pixels))
        return {};
    return path;
}

bool write_png_file(const std::string& path, int width, int height, int channels,
                    const unsigned char* pixels) {
    // These pictures are for a person to look at, not to keep: the fixed
    // "none" filter and the least effort wrote the panel's frames in a third
    // of the time of stb's defaults (and no larger), and a run writes hundreds.
    stbi_write_force_png_filter = 0;
    stbi_write_png_compression_level = 5;
    return stbi_write_png(path.c_str(), width, height, channels, pixels, width * channels) != 0;
}

} // namespace render_test
