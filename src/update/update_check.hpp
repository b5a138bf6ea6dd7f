#pragma once

#include "update/update_client.hpp"
#include "update/update_manifest.hpp"

#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace quillmere::update {

/// What one GET brought back: the status, and the body unless reading it failed.
struct HttpAnswer {
    long status = 0;
    std::optional<std::string> body;
};

/// Why a GET brought nothing back: the client could not be made (the check stops), or the request
/// failed (the next endpoint is tried).
struct HttpFailure {
    enum class Kind { client, transport } kind;
    std::string detail;
};

/// Sends one GET with these headers; the check's seam to the network.
using HttpGet = std::function<std::expected<HttpAnswer, HttpFailure>(const std::string& url, const Headers& headers)>;

/// A newer release for this platform: its version and the chosen package.
struct AvailableUpdate {
    SemanticVersion version;
    std::string url;
    std::string signature;
};

/// The request headers of the check: the client's, plus "Accept: application/json" unless they
/// hold an Accept header already.
Headers check_headers(const UpdateClient& client);

/// Asks the endpoints in their order. Nothing (no update) for a 204 or a release that is not newer;
/// the update when a newer release names a package for this platform; otherwise the error that
/// ended the check.
std::expected<std::optional<AvailableUpdate>, UpdateError> check_for_update(const UpdateClient& client, const HttpGet& get);

}  // namespace quillmere::update
