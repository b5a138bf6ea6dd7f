// A release record and the minisign files of an update arrive from a server: any bytes must give a
// record or an error, never a crash, and a record that reads must name a package or be refused.
#include "update/minisign.hpp"
#include "update/package_choice.hpp"
#include "update/update_manifest.hpp"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillmere::update;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto manifest = read_update_manifest(text)) {
        (void)choose_package(*manifest, PlatformIdentity{"windows", "x86_64", "nsis"});
        if (!manifest->platforms && (!manifest->url || !manifest->signature)) __builtin_trap();
    }
    (void)read_minisign_signature(text);
    (void)read_minisign_public_key(text);
    if (auto decoded = decode_base64(text)) (void)read_minisign_signature(*decoded);
    return 0;
}
