#pragma once

// What the update tests make when they run: a private folder, a minisign key pair and signatures
// made by Debian's minisign, a certificate authority and a server certificate made by the openssl
// tool. No key or certificate is part of the source.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace quillmere::update_test {

/// A new folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const noexcept { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

/// Runs a shell command quietly; true when it exited with 0.
bool run(const std::string& command);
/// A file's bytes.
std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, std::string_view bytes);
/// Standard base64 with padding.
std::string base64(std::string_view bytes);

/// A key pair made by `minisign -G` (no password) in its own folder.
struct MinisignKey {
    std::filesystem::path public_file;
    std::filesystem::path secret_file;
    std::string pubkey_base64;  // the form of the "pubkey" setting
};
MinisignKey make_minisign_key(const std::filesystem::path& folder);

/// Signs `file` with minisign (prehashed, or the legacy form) and returns the base64 of the
/// signature file, the form a release record carries.
std::string sign_file(const MinisignKey& key, const std::filesystem::path& file, bool legacy,
                      const std::string& trusted_comment = "timestamp:1 file:package");

/// A certificate authority and a certificate for 127.0.0.1 that it signed.
struct TestPki {
    std::filesystem::path ca_file;
    std::filesystem::path server_cert;
    std::filesystem::path server_key;
};
TestPki make_test_pki(const std::filesystem::path& folder);

}  // namespace quillmere::update_test
