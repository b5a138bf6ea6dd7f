/*
 * Holds secret text in a std::string and clears its bytes with OPENSSL_cleanse before that storage
 * is released or handed over. The constructors, copy and move operations and the destructor all
 * end by wiping any buffer that lost the secret.
 */
#include "cockatrice/connection/secret_string.hpp"

#include <openssl/crypto.h>

namespace quillmere::cockatrice::connection {

void wipe_string(std::string& text) noexcept {
    // capacity() covers a short string's inline buffer as well as a heap buffer.
    OPENSSL_cleanse(text.data(), text.capacity());
    text.clear();
}

// Reserving the exact size first lets assign write once into the final buffer, so no reallocation
// leaves an earlier copy behind.
SecretString::SecretString(std::string_view text) {
    text_.reserve(text.size());
    text_.assign(text);
}

// A moved-from short string can still hold its bytes inline, so the source is wiped after the
// move.
SecretString::SecretString(std::string&& text) noexcept : text_(std::move(text)) { wipe_string(text); }

SecretString::SecretString(const SecretString& other) : SecretString(other.view()) {}

SecretString::SecretString(SecretString&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }

SecretString& SecretString::operator=(const SecretString& other) {
    if (this != &other) {
        wipe();
        // With too small a buffer, the copy is built in a fresh string and swapped in. The old
        // buffer then sits in fresh and is wiped, rather than freed by a reallocating assign.
        if (text_.capacity() < other.size()) {
            std::string fresh;
            fresh.reserve(other.size());
            fresh.assign(other.view());
            text_.swap(fresh);
            wipe_string(fresh);
        } else {
            text_.assign(other.view());
        }
    }
    return *this;
}

SecretString& SecretString::operator=(SecretString&& other) noexcept {
    if (this != &other) {
        // The own text is wiped first, then swapped into other, and wiped again there, so neither
        // side keeps the old secret.
        wipe();
        text_.swap(other.text_);
        other.wipe();
    }
    return *this;
}

SecretString::~SecretString() { wipe(); }

}  // namespace quillmere::cockatrice::connection
