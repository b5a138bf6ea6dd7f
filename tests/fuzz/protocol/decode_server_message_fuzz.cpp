// Any bytes either fail to decode with an error text, or decode to a message that encodes and
// decodes back to itself.
#include "cockatrice/protocol/codec.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillmere::cockatrice;
    auto decoded = decode_server_message({data, size});
    if (!decoded) {
        if (decoded.error().text().empty()) std::abort();
        return 0;
    }
    auto const encoded = encode_server_message(*decoded);
    auto again = decode_server_message(encoded);
    if (!again || !(*again == *decoded)) std::abort();
    if (encode_server_message(*again) != encoded) std::abort();
    return 0;
}
