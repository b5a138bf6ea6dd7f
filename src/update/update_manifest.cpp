/*
 * Reads an update endpoint's body into a release record in two passes. A SAX scan first checks the
 * raw text for syntax errors and for any object that names a key twice. Only then is the text
 * parsed into a tree, and each field is checked against its expected type. Syntax errors come back
 * as not_json and every other fault as invalid, with a short detail. The first fault found ends
 * the read.
 */
#include "update/update_manifest.hpp"

#include "config/url.hpp"

#include <nlohmann/json.hpp>

#include <unordered_set>

namespace quillmere::update {
namespace {

using json = nlohmann::json;

std::unexpected<ManifestError> invalid(std::string detail) {
    return std::unexpected(ManifestError{ManifestError::Kind::invalid, std::move(detail)});
}

// A first pass over the text: is it JSON, and does any object name a key twice? The tree that
// nlohmann builds keeps only the last of two equal keys, so this must look at the text itself.
class DuplicateKeyScan final : public json::json_sax_t {
public:
    bool duplicate = false;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    // Each object pushes a fresh key set, and end_object pops it. Only keys of the same object are
    // compared, so one key in both a parent and a nested object is allowed.
    bool start_object(std::size_t) override {
        keys_.emplace_back();
        return true;
    }
    bool key(string_t& name) override {
        // The insert fails when the name is already in the current object's set. For
        // {"a":1,"a":2}, for example, the scan stops at the second "a".
        if (!keys_.back().insert(name).second) {
            duplicate = true;
            return false;  // stops the scan
        }
        return true;
    }
    bool end_object() override {
        keys_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // The stored message is what separates a syntax error from the scan's own stop on a duplicate,
    // which leaves error empty.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        error = e.what();
        return false;
    }
    std::string error;

private:
    std::vector<std::unordered_set<std::string>> keys_;
};

std::expected<std::string, std::string> absolute_url(const json& value, std::string_view name) {
    if (!value.is_string()) return std::unexpected("`" + std::string(name) + "` must be a string");
    const auto& text = value.get_ref<const std::string&>();
    if (auto url = parse_url(text); !url) return std::unexpected("invalid value for `" + std::string(name) + "`: " + url.error());
    return text;
}

// A member that may be absent or null; the wrong type is an error.
const json* optional_member(const json& object, std::string_view key) {
    const auto it = object.find(key);
    // A null value counts as absent, so "notes": null leaves notes unset instead of failing the
    // type check.
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

std::expected<UpdateManifest, ManifestError> read_update_manifest(std::string_view body) {
    DuplicateKeyScan scan;
    // Strict parsing requires the whole body to be one JSON value, so text after it is a parse
    // error.
    json::sax_parse(body, &scan, nlohmann::detail::input_format_t::json, true);
    if (!scan.error.empty()) return std::unexpected(ManifestError{ManifestError::Kind::not_json, scan.error});
    if (scan.duplicate) return invalid("duplicate key");
    // Called without exceptions, the parse reports failure as a discarded value.
    const json doc = json::parse(body, nullptr, false);
    if (doc.is_discarded()) return std::unexpected(ManifestError{ManifestError::Kind::not_json, "not JSON"});
    if (!doc.is_object()) return invalid("the release record must be an object");

    UpdateManifest manifest;
    const auto version = doc.find("version");
    const auto name = doc.find("name");
    // "version" together with its alias "name" counts as a duplicate, even when both hold the same
    // text.
    if (version != doc.end() && name != doc.end()) return invalid("duplicate field `version`");
    const auto given = version != doc.end() ? version : name;
    if (given == doc.end()) return invalid("missing field `version`");
    if (!given->is_string()) return invalid("`version` must be a string");
    std::string_view text = given->get_ref<const std::string&>();
    while (text.starts_with('v')) text.remove_prefix(1);
    auto parsed = parse_semantic_version(text);
    if (!parsed) return invalid("invalid value for `version`: " + parsed.error());
    manifest.version = std::move(*parsed);

    if (const json* notes = optional_member(doc, "notes")) {
        if (!notes->is_string()) return invalid("`notes` must be a string");
        manifest.notes = notes->get<std::string>();
    }
    if (const json* date = optional_member(doc, "pub_date")) {
        if (!date->is_string()) return invalid("invalid value for `pub_date`: not a string");
        auto time = parse_rfc3339(date->get_ref<const std::string&>());
        if (!time) return invalid("invalid value for `pub_date`: " + time.error());
        manifest.pub_date = *time;
    }
    if (const json* url = optional_member(doc, "url")) {
        auto checked = absolute_url(*url, "url");
        if (!checked) return invalid(checked.error());
        manifest.url = std::move(*checked);
    }
    if (const json* signature = optional_member(doc, "signature")) {
        if (!signature->is_string()) return invalid("`signature` must be a string");
        manifest.signature = signature->get<std::string>();
    }
    // When "platforms" is present, the top-level url and signature become optional, while each
    // platform entry needs both. nlohmann::json keeps object keys sorted, so the list follows key
    // order rather than the order in the text.
    if (const json* platforms = optional_member(doc, "platforms")) {
        if (!platforms->is_object()) return invalid("`platforms` must be an object");
        auto& list = manifest.platforms.emplace();
        for (const auto& [key, entry] : platforms->items()) {
            if (!entry.is_object()) return invalid("platform `" + key + "` must be an object");
            const auto url = entry.find("url");
            const auto signature = entry.find("signature");
            if (url == entry.end()) return invalid("platform `" + key + "`: missing field `url`");
            if (signature == entry.end()) return invalid("platform `" + key + "`: missing field `signature`");
            auto checked = absolute_url(*url, "url");
            if (!checked) return invalid("platform `" + key + "`: " + checked.error());
            if (!signature->is_string()) return invalid("platform `" + key + "`: `signature` must be a string");
            list.emplace_back(key, PlatformPackage{std::move(*checked), signature->get<std::string>()});
        }
    } else {
        // Without platforms, both top-level fields must be present. A record with only url, for
        // example, fails on the missing signature.
        if (!manifest.url) return invalid("missing field `url`");
        if (!manifest.signature) return invalid("missing field `signature`");
    }
    return manifest;
}

}  // namespace quillmere::update
