// Build-time generator of the embedded web-file table.
//
//   embed_assets --dist DIR --out DIR --name FUNCTION [--global-script FILE]
//
// Walks DIST, brotli-compresses every file into OUT/blobs/, and writes OUT/NAME.S (the blobs pulled
// in with .incbin, which assembles in a blink where byte arrays take the compiler many seconds) and
// OUT/NAME.cpp (keys, sizes, a perfect-hash slot array and the content-security hashes). The same
// dist gives byte-identical output, and files are rewritten only when their content changes.

#include "assets/embedded_asset_table.hpp"

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using quillmere::asset_key_hash;

namespace {

struct Options {
    fs::path dist, out, global_script;
    std::string name;
};

struct FileEntry {
    std::string key;
    std::string content;
    std::string compressed;
};

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "embed_assets: " << message << '\n';
    std::exit(1);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path.string());
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void write_if_changed(const fs::path& path, const std::string& content) {
    std::error_code ec;
    if (fs::exists(path, ec) && read_file(path) == content) return;
    fs::create_directories(path.parent_path());
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!out) fail("cannot write " + temp.string());
    }
    fs::rename(temp, path);
}

std::string brotli(const std::string& input) {
    std::string out(BrotliEncoderMaxCompressedSize(input.size()) + 64, '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, input.size(),
                               reinterpret_cast<const std::uint8_t*>(input.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data())))
        fail("brotli compression failed");
    out.resize(size);
    return out;
}

std::string sha256_source(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int n = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return "'sha256-" + std::string(reinterpret_cast<char*>(encoded), static_cast<std::size_t>(n)) + "'";
}

// Inline <script> bodies (no src attribute) of a page, each as a content-security source expression.
std::vector<std::string> inline_script_hashes(const std::string& html) {
    std::vector<std::string> hashes;
    std::size_t pos = 0;
    while ((pos = html.find("<script", pos)) != std::string::npos) {
        const auto tag_end = html.find('>', pos);
        if (tag_end == std::string::npos) break;
        const auto close = html.find("</script>", tag_end);
        if (close == std::string::npos) break;
        const std::string tag = html.substr(pos, tag_end - pos);
        if (tag.find(" src=") == std::string::npos)
            hashes.push_back(sha256_source(html.substr(tag_end + 1, close - tag_end - 1)));
        pos = close;
    }
    return hashes;
}

std::string cpp_string(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) fail("missing value for " + arg);
        const std::string value = argv[++i];
        if (arg == "--dist")
            o.dist = value;
        else if (arg == "--out")
            o.out = value;
        else if (arg == "--name")
            o.name = value;
        else if (arg == "--global-script")
            o.global_script = value;
        else
            fail("unknown option " + arg);
    }
    if (o.dist.empty() || o.out.empty() || o.name.empty())
        fail("usage: embed_assets --dist DIR --out DIR --name FUNCTION [--global-script FILE]");
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    std::error_code ec;
    if (!fs::is_directory(options.dist, ec))
        fail("the web build output " + options.dist.string() +
             " does not exist; build the web application first (npm --prefix web run build)");

    std::vector<FileEntry> files;
    for (const auto& item : fs::recursive_directory_iterator(options.dist)) {
        if (!item.is_regular_file()) continue;
        FileEntry entry;
        entry.key = "/" + fs::relative(item.path(), options.dist).generic_string();
        entry.content = read_file(item.path());
        files.push_back(std::move(entry));
    }
    if (files.empty())
        fail("the web build output " + options.dist.string() +
             " is empty; build the web application first (npm --prefix web run build)");
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    for (auto& f : files) f.compressed = brotli(f.content);

    // Perfect hash: the smallest seed that puts every key in its own slot of a power-of-two array.
    std::size_t slot_count = 1;
    while (slot_count < files.size() * 2) slot_count *= 2;
    std::vector<int> slots;
    std::uint64_t seed = 0;
    for (;; ++seed) {
        slots.assign(slot_count, -1);
        bool ok = true;
        for (std::size_t i = 0; i < files.size() && ok; ++i) {
            auto& slot = slots[asset_key_hash(files[i].key, seed) & (slot_count - 1)];
            ok = slot < 0;
            slot = static_cast<int>(i);
        }
        if (ok) break;
        if (seed > 1'000'000) fail("no perfect hash found");
    }

    const std::string& name = options.name;
    const std::string blob_dir = name + "_blobs";  // relative: the assembler finds it through -I OUT
    std::ostringstream asm_out, cpp_out;
    std::string all_digest_input;
    asm_out << "/* Generated by embed_assets; do not edit. */\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string blob = blob_dir + "/" + std::to_string(i) + ".br";
        write_if_changed(options.out / blob, files[i].compressed);
        all_digest_input += files[i].key + '\0' + files[i].compressed;
        asm_out << "    .section .rodata." << name << "_" << i << ",\"a\"\n"
                << "    .balign 16\n"
                << "    .globl " << name << "_blob_" << i << "\n"
                << name << "_blob_" << i << ":\n"
                << "    .incbin \"" << blob << "\"\n";
    }
    // The digest makes this file change whenever a blob does, so the build re-assembles it.
    asm_out << "/* content " << sha256_source(all_digest_input) << " */\n"
            << "    .section .note.GNU-stack,\"\",@progbits\n";

    std::vector<std::string> global_hashes;
    if (!options.global_script.empty()) global_hashes.push_back(sha256_source(read_file(options.global_script)));
    std::map<std::string, std::vector<std::string>> page_hashes;
    for (const auto& f : files)
        if (f.key.ends_with(".html"))
            if (auto hashes = inline_script_hashes(f.content); !hashes.empty()) page_hashes[f.key] = hashes;

    cpp_out << "// Generated by embed_assets; do not edit.\n"
            << "#include \"assets/embedded_asset_table.hpp\"\n\n"
            << "extern \"C\" {\n";
    for (std::size_t i = 0; i < files.size(); ++i)
        cpp_out << "extern const std::uint8_t " << name << "_blob_" << i << "[" << files[i].compressed.size() << "];\n";
    cpp_out << "}\n\nnamespace quillmere {\nnamespace {\n\n"
            << "constexpr EmbeddedAsset entries[] = {\n";
    for (std::size_t i = 0; i < files.size(); ++i)
        cpp_out << "    {" << cpp_string(files[i].key) << ", {" << name << "_blob_" << i << ", " << files[i].compressed.size()
                << "}, " << files[i].content.size() << "},\n";
    cpp_out << "};\n\nconstexpr std::int16_t slots[] = {";
    for (std::size_t i = 0; i < slots.size(); ++i) cpp_out << (i ? ", " : "") << slots[i];
    cpp_out << "};\n\n";
    cpp_out << "constexpr std::string_view global_hashes[] = {";
    for (const auto& h : global_hashes) cpp_out << cpp_string(h) << ", ";
    cpp_out << "std::string_view{}};\n";
    std::size_t page_index = 0;
    for (const auto& [page, hashes] : page_hashes) {
        cpp_out << "constexpr std::string_view page_hashes_" << page_index++ << "[] = {";
        for (const auto& h : hashes) cpp_out << cpp_string(h) << ", ";
        cpp_out << "};\n";
    }
    cpp_out << "constexpr EmbeddedAssetData::PageHashes pages[] = {";
    page_index = 0;
    for (const auto& [page, hashes] : page_hashes)
        cpp_out << "{" << cpp_string(page) << ", page_hashes_" << page_index++ << "}, ";
    cpp_out << "{}};\n\n"
            << "constexpr EmbeddedAssetData data{entries, slots, " << seed << "ull,\n"
            << "    std::span(global_hashes, " << global_hashes.size() << "),\n"
            << "    std::span(pages, " << page_hashes.size() << ")};\n"
            << "constinit const EmbeddedAssetTable table{data};\n\n"
            << "}  // namespace\n\n"
            << "const EmbeddedAssetTable& " << name << "() noexcept { return table; }\n\n"
            << "}  // namespace quillmere\n";

    write_if_changed(options.out / (name + ".S"), asm_out.str());
    write_if_changed(options.out / (name + ".cpp"), cpp_out.str());
    return 0;
}
