/*
 * Builds the update tests' fixtures at run time by driving the minisign and openssl command-line
 * tools, plus small file, shell and base64 helpers they rely on. Tool output lands in files, which
 * are read back whole and handed to the tests as base64 text, the form the code under test
 * receives. TempDir owns a folder created on construction and deletes it with everything inside on
 * destruction. make_test_pki must run its openssl steps in order: the CA first, then the server
 * key and request, then the CA signing that request.
 */
#include "test_support.hpp"

#include <openssl/evp.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quillmere::update_test {

TempDir::TempDir() {
    // mkdtemp replaces the six trailing X characters in the buffer and creates the folder. Writing
    // through data() leaves the real name in pattern.
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-update-test-XXXXXX").string();
    // A TempDir exists only when its folder was created.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing, and a failed removal is ignored.
    std::filesystem::remove_all(path_, ec);
}

// Both output streams are discarded. std::system returns 0 only when the shell ran the command and
// it exited with 0.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing file gives an empty string, not an error.
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string base64(std::string_view bytes) {
    // The buffer holds the padded output plus the NUL that EVP_EncodeBlock writes. Resizing to its
    // return value drops that NUL. For example, 5 bytes give 4*((5+2)/3)+1 = 9 characters, and the
    // call returns 8.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    out.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                                        static_cast<int>(bytes.size()))));
    return out;
}

namespace {
// Single quotes keep a path with spaces together as one shell word.
std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }
}  // namespace

MinisignKey make_minisign_key(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    MinisignKey key{folder / "key.pub", folder / "key.sec", {}};
    // -W makes a key with no password and -f overwrites existing files, so rerunning in the same
    // folder works.
    if (!run("minisign -G -W -f -p " + quoted(key.public_file) + " -s " + quoted(key.secret_file)))
        throw std::runtime_error("minisign -G failed");
    key.pubkey_base64 = base64(read_file(key.public_file));
    return key;
}

std::string sign_file(const MinisignKey& key, const std::filesystem::path& file, bool legacy,
                      const std::string& trusted_comment) {
    const auto signature = file.string() + ".minisig";
    // -l asks for the legacy form and -x names the signature file. Input from /dev/null means
    // minisign cannot wait on the terminal.
    if (!run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + quoted(key.secret_file) + " -m " + quoted(file) +
             " -x '" + signature + "' -t '" + trusted_comment + "' </dev/null"))
        throw std::runtime_error("minisign -S failed");
    return base64(read_file(signature));
}

TestPki make_test_pki(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    TestPki pki{folder / "ca.pem", folder / "server.pem", folder / "server.key"};
    const auto ca_key = folder / "ca.key";
    const auto request = folder / "server.csr";
    const auto extensions = folder / "server.ext";
    write_file(extensions, "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    // Each key is a new P-256 EC key, and -nodes leaves it unencrypted.
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
    // The || chain stops at the first failing step. -CAcreateserial writes the serial file that
    // x509 -req needs.
    if (!run("openssl req -x509" + ec + "-keyout " + quoted(ca_key) + " -out " + quoted(pki.ca_file) +
             " -days 2 -subj '/CN=Quillmere update test CA'") ||
        !run("openssl req" + ec + "-keyout " + quoted(pki.server_key) + " -out " + quoted(request) + " -subj '/CN=127.0.0.1'") ||
        !run("openssl x509 -req -in " + quoted(request) + " -CA " + quoted(pki.ca_file) + " -CAkey " + quoted(ca_key) +
             " -CAcreateserial -days 2 -extfile " + quoted(extensions) + " -out " + quoted(pki.server_cert)))
        throw std::runtime_error("openssl could not make the test certificates");
    return pki;
}

}  // namespace quillmere::update_test
