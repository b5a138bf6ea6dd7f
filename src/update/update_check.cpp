/*
 * Asks the configured endpoints, in order, for a release record and turns the first valid one into
 * an available update or into none. Each endpoint's URL is formed and fetched through the injected
 * `get`, and the body is read as a manifest. A transport failure or an invalid record is
 * remembered and the next endpoint is tried. A client failure, an unreadable body or a body that
 * is not JSON ends the check at once. After the loop, the package for this platform is chosen
 * before the versions are compared.
 */
#include "update/update_check.hpp"

#include "update/endpoint_url.hpp"
#include "update/package_choice.hpp"
#include "update/version_order.hpp"

#include <algorithm>
#include <cctype>

namespace quillmere::update {
namespace {

// Header names compare without regard to case, so "accept" already counts as an Accept header.
// Strings of different length are never equal.
bool same_name(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

Headers check_headers(const UpdateClient& client) {
    Headers headers = client.headers;
    if (std::ranges::none_of(headers, [](const auto& h) { return same_name(h.first, "Accept"); }))
        headers.emplace_back("Accept", "application/json");
    return headers;
}

std::expected<std::optional<AvailableUpdate>, UpdateError> check_for_update(const UpdateClient& client, const HttpGet& get) {
    const Headers headers = check_headers(client);
    std::optional<UpdateError> last_error;
    std::optional<UpdateManifest> release;

    for (const auto& endpoint : client.endpoints) {
        auto url = form_endpoint_url(endpoint, client);
        if (!url) return std::unexpected(url.error());
        auto answer = get(*url, headers);
        if (!answer) {
            if (answer.error().kind == HttpFailure::Kind::client)
                return std::unexpected(UpdateError{UpdateErrorKind::http_client, answer.error().detail});
            last_error = UpdateError{UpdateErrorKind::transport, answer.error().detail};
            continue;
        }
        if (answer->status == 204) return std::nullopt;  // no update; a remembered error is dropped
        // A non-2xx status skips the endpoint without touching a remembered error. If every
        // endpoint answers 500, for example, the result is no_release below.
        if (answer->status < 200 || answer->status > 299) continue;
        if (!answer->body) return std::unexpected(UpdateError{UpdateErrorKind::body, "the answer's body could not be read"});
        auto manifest = read_update_manifest(*answer->body);
        if (!manifest) {
            if (manifest.error().kind == ManifestError::Kind::not_json)
                return std::unexpected(UpdateError{UpdateErrorKind::not_json, manifest.error().detail});
            last_error = UpdateError{UpdateErrorKind::invalid_release, manifest.error().detail};
            continue;
        }
        // Clearing is needed so that an earlier endpoint's transport failure does not override a
        // valid release found later.
        last_error.reset();
        release = std::move(*manifest);
        break;
    }
    if (last_error) return std::unexpected(std::move(*last_error));
    if (!release) return std::unexpected(UpdateError{UpdateErrorKind::no_release, "no endpoint offered a valid release"});

    // The platform comes before the version: a release without a package for this platform fails
    // even when it is not newer.
    auto package = choose_package(*release, client.platform);
    if (!package) return std::unexpected(package.error());
    // Only a release strictly newer than the running version becomes an update. An equal or older
    // one yields no update, not an error.
    if (!is_newer(release->version, client.current_version)) return std::nullopt;
    return AvailableUpdate{std::move(release->version), std::move(package->url), std::move(package->signature)};
}

}  // namespace quillmere::update
