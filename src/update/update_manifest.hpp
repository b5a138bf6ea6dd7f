#pragma once

#include "config/package_details.hpp"
#include "update/rfc3339.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere::update {

/// One platform's package: an absolute URL and the base64 text of its minisign signature file.
struct PlatformPackage {
    std::string url;
    std::string signature;
};

/// The release record an update endpoint returns.
struct UpdateManifest {
    SemanticVersion version;
    std::optional<std::string> notes;
    std::optional<Rfc3339Time> pub_date;
    /// Present when the record has "platforms": platform key to package.
    std::optional<std::vector<std::pair<std::string, PlatformPackage>>> platforms;
    std::optional<std::string> url;
    std::optional<std::string> signature;
};

/// Why a body is not a release: not JSON at all (the check stops), or JSON that is not a valid
/// record (the endpoint counts as failed).
struct ManifestError {
    enum class Kind { not_json, invalid } kind;
    std::string detail;
};

/// Reads a release record strictly: a key given twice (also "version" beside its alias "name"),
/// a wrong JSON type, a version that is not semantic once its leading "v"s are removed, a
/// "pub_date" that is not RFC 3339, a URL that does not parse, or a record with neither
/// "platforms" nor "url" and "signature" is invalid. Other keys are ignored.
std::expected<UpdateManifest, ManifestError> read_update_manifest(std::string_view body);

}  // namespace quillmere::update
