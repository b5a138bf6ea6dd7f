// The signature check against packages signed now by Debian's minisign: both signature forms are
// accepted, every tampering is refused, and a refused package leaves nothing on disk.

#include "test_support.hpp"

#include "update/minisign.hpp"
#include "update/signature_check.hpp"
#include "update/staged_package.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace quillmere::update {
namespace {

using namespace update_test;

// The suite shares one folder holding two key pairs made once: key_ is the trusted key and other_
// signs packages it must refuse.
class Signatures : public testing::Test {
protected:
    // GTEST_SKIP here skips every test in the suite and leaves the pointers null, and deleting
    // null in TearDownTestSuite does nothing. The folder is made before the keys because they are
    // written inside it.
    static void SetUpTestSuite() {
        if (!run("command -v minisign")) GTEST_SKIP() << "minisign is not installed";
        folder_ = new TempDir;
        key_ = new MinisignKey(make_minisign_key(*folder_ / "key"));
        other_ = new MinisignKey(make_minisign_key(*folder_ / "other"));
    }
    // The keys are deleted before folder_, whose destructor removes the key files from disk.
    static void TearDownTestSuite() {
        delete key_;
        delete other_;
        delete folder_;
    }
    static inline TempDir* folder_ = nullptr;
    static inline MinisignKey* key_ = nullptr;
    static inline MinisignKey* other_ = nullptr;
};

// The text of a signature file with one of its lines changed.
std::string with_line(const std::string& signature_base64, int line, const std::function<std::string(std::string)>& change) {
    const std::string file = decode_base64(signature_base64).value();
    std::vector<std::string> lines;
    // Splits on each newline. A trailing newline adds no empty last piece because start then
    // equals the size, so "a\nb\n" gives {"a", "b"}. The join below ends every line with a
    // newline, so "a\nb" comes back as "a\nb\n".
    for (std::size_t start = 0; start < file.size();) {
        const auto end = file.find('\n', start);
        lines.push_back(file.substr(start, end - start));
        start = end == std::string::npos ? file.size() : end + 1;
    }
    // The index counts from 0, and at() throws std::out_of_range when the file has fewer lines.
    lines.at(static_cast<std::size_t>(line)) = change(lines.at(static_cast<std::size_t>(line)));
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return base64(out);
}

TEST_F(Signatures, MinisignSignaturesAreAcceptedAndEveryChangeIsRefused) {
    const std::string package = "MZ" + std::string(100000, 'q') + "end";
    write_file(*folder_ / "package.exe", package);
    // Each package copy gets its own name, and sign_file writes its .minisig next to that copy.
    const std::string prehashed = sign_file(*key_, *folder_ / "package.exe", false);
    write_file(*folder_ / "legacy.exe", package);
    const std::string legacy = sign_file(*key_, *folder_ / "legacy.exe", true);
    write_file(*folder_ / "other.exe", package);
    const std::string by_other_key = sign_file(*other_, *folder_ / "other.exe", false);
    // These asserts confirm the two signatures really are in the two forms, so the first two cases
    // cover both.
    ASSERT_TRUE(read_minisign_signature(decode_base64(prehashed).value())->prehashed);
    ASSERT_FALSE(read_minisign_signature(decode_base64(legacy).value())->prehashed);

    std::string changed = package;
    // Flipping the low bit of one byte in the middle keeps the length, so only the content
    // differs.
    changed[5000] ^= 1;
    // The key id sits in bytes 2 to 9 of the signature line.
    const auto change_key_id = [](std::string line) {
        // The line is decoded, changed and encoded again, so it is still valid base64 and only the
        // key id differs.
        std::string raw = decode_base64(line).value();
        raw[2] ^= 1;
        return base64(raw);
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string signature;
        bool accepted;
    };
    const Case cases[] = {
        {"prehashed", package, prehashed, true},
        {"legacy", package, legacy, true},
        {"one byte changed (prehashed)", changed, prehashed, false},
        {"one byte changed (legacy)", changed, legacy, false},
        {"one byte more", package + "x", prehashed, false},
        {"signed with another key", package, by_other_key, false},
        {"trusted comment edited", package,
         with_line(prehashed, 2, [](std::string l) { return l.replace(l.find("file:"), 5, "file="); }), false},
        {"key id changed", package, with_line(prehashed, 1, change_key_id), false},
        {"legacy form claimed for a prehashed signature", package,
         with_line(prehashed, 1,
                   [](std::string l) {
                       std::string raw = decode_base64(l).value();
                       // The second decoded byte is overwritten so the line claims the legacy form
                       // while its signature is still the prehashed one.
                       raw[1] = 'd';
                       return base64(raw);
                   }),
         false},
        {"signature text not base64", package, "not base64!", false},
        {"a public key in place of the signature", package, key_->pubkey_base64, false},
    };
    // Each case gets a fresh staging folder, so a file left by one case cannot show up in another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir staging;
        auto staged = StagedPackage::create(staging.path());
        ASSERT_TRUE(staged.has_value());
        ASSERT_TRUE(staged->append(std::as_bytes(std::span(c.bytes))));
        const auto verified = verify_package(*staged, key_->pubkey_base64, c.signature);
        // The detail is printed only when verification failed and the result was not expected.
        EXPECT_EQ(verified.has_value(), c.accepted) << (verified ? "" : verified.error().detail);
        if (!verified) {
            // Each refusal must be a signature error, whatever the cause.
            EXPECT_EQ(verified.error().kind, UpdateErrorKind::signature);
        }
        // The staged package has no name: nothing of it is in the folder, accepted or not.
        EXPECT_TRUE(std::filesystem::is_empty(staging.path()));
    }
}

TEST_F(Signatures, AKeySettingThatDoesNotReadRefusesEverything) {
    const std::string package = "MZ-package";
    write_file(*folder_ / "small.exe", package);
    const std::string signature = sign_file(*key_, *folder_ / "small.exe", false);
    const std::string key_file = decode_base64(key_->pubkey_base64).value();
    // The broken keys are an empty text, padding only, a comment line with no key line, the key
    // file without its comment line, and a comment followed by a 41-byte blob that starts with
    // "Ed".
    const std::string broken_keys[] = {
        "",
        "====",
        base64("untrusted comment: x\n"),
        base64(key_file.substr(key_file.find('\n') + 1)),
        base64("untrusted comment: x\n" + base64("Ed" + std::string(39, 'k')) + "\n"),
    };
    TempDir staging;
    auto staged = StagedPackage::create(staging.path());
    ASSERT_TRUE(staged && staged->append(std::as_bytes(std::span(package))));
    // The real key is tried first and accepted, so the refusals below come from the key text
    // alone.
    EXPECT_TRUE(verify_package(*staged, key_->pubkey_base64, signature).has_value());
    for (const auto& key : broken_keys) {
        // The trace prints the key text, which tells the failing entry apart.
        SCOPED_TRACE(key);
        EXPECT_FALSE(verify_package(*staged, key, signature).has_value());
    }
}

}  // namespace
}  // namespace quillmere::update
