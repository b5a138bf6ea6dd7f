#pragma once

#include "assets/embedded_asset_table.hpp"
#include "config/application_settings.hpp"
#include "config/package_details.hpp"
#include "config/permission_authority.hpp"
#include "config/window_icon.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {

/// Everything the desktop shell needs to know about the application before it starts.
/// Moved, never copied, from the context-creation thread to the start-up and into the shell.
struct ApplicationContext {
    ApplicationSettings settings;
    PackageDetails packageDetails;
    std::optional<std::vector<std::uint8_t>> applicationIcon;  // absent
    std::optional<RgbaImage> defaultWindowIcon;  // present
    PermissionAuthority permissionAuthority;
    std::unique_ptr<const EmbeddedAssetTable> assets;  // a heap record of its own
    std::optional<std::vector<std::string>> pluginScripts;  // absent
};

}  // namespace quillmere
