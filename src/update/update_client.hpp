#pragma once

#include "config/package_details.hpp"
#include "update/update_error.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace quillmere::update {

/// How the Windows installer runs ("windows" -> "installMode").
enum class InstallMode { basic_ui, quiet, passive };

/// The platform the update is for: the operating-system name, the processor architecture and the
/// kind of installer this build was delivered with ("unknown" when the build records none).
struct PlatformIdentity {
    std::string target;
    std::string arch;
    std::string bundle_type;
};

/// This build's platform, from build constants.
PlatformIdentity this_platform();

/// How the HTTP client checks the server. Release settings relax nothing; a test build may name a
/// certificate authority of its own.
struct TransportTrust {
    std::string ca_file;  // empty: the system's certificate store
    bool accept_invalid_certs = false;  // "dangerousAcceptInvalidCerts"
    bool accept_invalid_hostnames = false;  // "dangerousAcceptInvalidHostnames"
};

using Headers = std::vector<std::pair<std::string, std::string>>;

/// Everything the check, the download and the install need, built from the updater settings.
struct UpdateClient {
    std::vector<std::string> endpoints;
    std::string pubkey;  // base64 of a minisign public-key file
    InstallMode install_mode = InstallMode::passive;
    std::vector<std::string> installer_args;
    std::string product_name;
    SemanticVersion current_version;
    PlatformIdentity platform;
    Headers headers;
    TransportTrust trust;
    std::vector<std::string> arguments;  // the program's own command line, its path first
};

/// The fixed identification the update component sends as its user agent.
inline constexpr std::string_view update_user_agent = "quillmere-updater/2.10.1";

/// Builds the client from the "updater" settings. Fails on an empty or malformed endpoint list
/// (only https endpoints are accepted), a missing key, or a value of the wrong type.
std::expected<UpdateClient, UpdateError> make_update_client(const nlohmann::ordered_json& settings, const PackageDetails& package,
                                                            std::vector<std::string> arguments, PlatformIdentity platform);

}  // namespace quillmere::update
