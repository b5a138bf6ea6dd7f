#pragma once

// Test builds only (QM_TEST_FAULTS): the settings a test run gives the update through the
// environment, because its key pair, its certificate authority and its server's port are made when
// the test runs. Release builds compile none of this.

#include "update/update_client.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace quillmere::update {

/// QM_TEST_UPDATER_ENDPOINT replaces the endpoints, QM_TEST_UPDATER_PUBKEY the key, and
/// QM_TEST_UPDATER_CA_FILE names the certificate authority the HTTP client trusts.
void apply_test_trust(nlohmann::ordered_json& settings, TransportTrust& trust);

/// With QM_TEST_UPDATE_LAUNCH_RECORD set, writes {"file", "parameters"} as JSON to that file and
/// says whether that worked; without it, nothing. With QM_TEST_UPDATE_LAUNCH_HOLD set as well it
/// never returns after writing the record.
std::optional<bool> record_installer_start(const std::filesystem::path& file, const std::string& parameters);

}  // namespace quillmere::update
