#include <gtest/gtest.h>

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cockatrice/connection/name_hash.hpp"

namespace quillmere::cockatrice::connection {
namespace {

// OpenSSL's SipHash with one compression and three finalization rounds: an independent computation.
std::uint64_t openssl_siphash13(const std::array<unsigned char, 16>& key, std::string_view bytes) {
    std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(EVP_MAC_fetch(nullptr, "SIPHASH", nullptr), EVP_MAC_free);
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> context(EVP_MAC_CTX_new(mac.get()), EVP_MAC_CTX_free);
    std::size_t size = 8;
    unsigned int c_rounds = 1, d_rounds = 3;
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size),
                                 OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &c_rounds),
                                 OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &d_rounds), OSSL_PARAM_construct_end()};
    std::array<unsigned char, 8> out{};
    std::size_t written = 0;
    if (EVP_MAC_init(context.get(), key.data(), key.size(), params) != 1 ||
        EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1 ||
        EVP_MAC_final(context.get(), out.data(), &written, out.size()) != 1 || written != 8) {
        ADD_FAILURE() << "OpenSSL's SipHash is not available";
        return 0;
    }
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | out[static_cast<std::size_t>(i)];
    return value;
}

TEST(NameHash, SipHashMatchesOpenSslForEveryTailLengthAndKeyByte) {
    // Lengths across three words, so that every number of bytes left over after the whole words is
    // met, under keys that differ in each half.
    std::string text;
    for (int i = 0; i < 40; ++i) text += static_cast<char>(0xA5 ^ (i * 37));
    const struct Case {
        const char* what;
        std::array<unsigned char, 16> key;
    } cases[] = {
        {"the counting key", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"a key in its first half only", {0xFF, 0x80, 0, 0, 0, 0, 0, 0x01}},
        {"a key in its last half only", {0, 0, 0, 0, 0, 0, 0, 0, 0x7E, 0, 0, 0, 0, 0, 0, 0x80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HashKey key;
        for (int i = 7; i >= 0; --i) {
            key.k0 = key.k0 << 8 | c.key[static_cast<std::size_t>(i)];
            key.k1 = key.k1 << 8 | c.key[static_cast<std::size_t>(i) + 8];
        }
        for (std::size_t length = 0; length <= text.size(); ++length) {
            SCOPED_TRACE(length);
            const std::string_view bytes(text.data(), length);
            EXPECT_EQ(siphash13(key, bytes), openssl_siphash13(c.key, bytes));
        }
    }
}

// The key as text, to compare across processes.
std::string key_text(const HashKey& key) {
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(key.k0),
                  static_cast<unsigned long long>(key.k1));
    return text;
}

TEST(NameHash, EachProcessDrawsItsOwnKeyAndKeepsIt) {
    const std::string mine = key_text(process_hash_key());
    EXPECT_EQ(key_text(process_hash_key()), mine);
    // A fresh process, started from the beginning rather than forked from this one, draws another.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test from its start too: only the first process names its key.
    if (GTEST_FLAG_GET(internal_run_death_test).empty()) ::setenv("QM_PARENT_HASH_KEY", mine.c_str(), 1);
    EXPECT_EXIT(
        {
            const char* parent = std::getenv("QM_PARENT_HASH_KEY");
            const bool same = parent && key_text(process_hash_key()) == parent;
            std::fprintf(stderr, same ? "the parent's key\n" : "a key of its own\n");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "a key of its own");
}

}  // namespace
}  // namespace quillmere::cockatrice::connection
