// Any bytes either fail to decode with an error text, or decode to a message that encodes and
// decodes back to itself.
#include "cockatrice/protocol/codec.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillmere::cockatrice;
    auto decoded = decode_command_container({data, size});
    if (!decoded) {
        if (decoded.error().text().empty()) std::abort();
        return 0;
    }
    auto const encoded = encode_command_container(*decoded);
    auto again = decode_command_container(encoded);
    if (!again || !(*again == *decoded)) std::abort();
    if (encode_command_container(*again) != encoded) std::abort();
    return 0;
}
