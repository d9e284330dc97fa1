#include "winlayer/IniImage.h"
#include "winlayer/IniRewrite.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Any bytes read as an ini file must give an image that, written out, reads
// back as the same image; and a rewrite that changed nothing gives the bytes
// read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const winlayer::IniImage image = winlayer::ParseIni(bytes);
    const std::string written = winlayer::SerializeIni(image);
    if (winlayer::SerializeIni(winlayer::ParseIni(written)) != written) {
        std::fprintf(stderr, "ini image does not survive being written and read back\n");
        std::abort();
    }
    if (!image.notAnIniFile && size <= winlayer::kMaxIniFileBytes &&
        winlayer::RewriteIni(image) != bytes) {
        std::fprintf(stderr, "an unchanged ini image is not rewritten as it was read\n");
        std::abort();
    }
    return 0;
}
