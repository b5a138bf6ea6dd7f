#include "update/test_trust.hpp"

#include <cstdlib>
#include <fstream>
#include <future>

namespace quillmere::update {

void apply_test_trust(nlohmann::ordered_json& settings, TransportTrust& trust) {
    if (!settings.is_object()) return;
    if (const char* endpoint = std::getenv("QM_TEST_UPDATER_ENDPOINT"))
        settings["endpoints"] = nlohmann::ordered_json::array({endpoint});
    if (const char* pubkey = std::getenv("QM_TEST_UPDATER_PUBKEY")) settings["pubkey"] = pubkey;
    if (const char* ca_file = std::getenv("QM_TEST_UPDATER_CA_FILE")) trust.ca_file = ca_file;
}

std::optional<bool> record_installer_start(const std::filesystem::path& file, const std::string& parameters) {
    const char* record = std::getenv("QM_TEST_UPDATE_LAUNCH_RECORD");
    if (!record) return std::nullopt;
    std::ofstream out(record, std::ios::binary | std::ios::trunc);
    out << nlohmann::json{{"file", file.string()}, {"parameters", parameters}}.dump();
    out.close();
    // QM_TEST_UPDATE_LAUNCH_HOLD: the installer never starts; the update holds here, its installer
    // written and its folder in place, for a test that ends the program meanwhile.
    if (std::getenv("QM_TEST_UPDATE_LAUNCH_HOLD")) std::promise<void>().get_future().wait();
    return static_cast<bool>(out);
}

}  // namespace quillmere::update
