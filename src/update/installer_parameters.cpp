/*
 * Builds the parameter text that starts an update installer and hands the program's own arguments
 * on to the new version. Each forwarded argument is escaped on its own, by escape_nsis_argument
 * for an NSIS installer or by escape_msi_argument for an MSI package. installer_parameters then
 * joins the mode switches, the fixed update switches, the escaped arguments and the caller's extra
 * installer arguments, with one space between each. msiexec_path names the program an MSI command
 * line goes to.
 */
#include "update/installer_parameters.hpp"

namespace quillmere::update {

std::string escape_nsis_argument(std::string_view argument) {
    const bool quote = argument.empty() || argument.find_first_of(" \t/") != std::string_view::npos;
    std::string out;
    if (quote) out += '"';
    // Backslashes are held back until the next character shows what they stand before. Before a
    // quote they become 2n+1; otherwise they stay n. Example: a\"b, four characters, becomes
    // a\\\"b.
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"')
            out.append(backslashes * 2 + 1, '\\');  // doubled, plus the quote's own
        else
            out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(quote ? backslashes * 2 : backslashes, '\\');
    if (quote) out += '"';
    return out;
}

std::string escape_msi_argument(std::string_view argument) {
    if (argument.empty()) return "\"\"\"\"";
    if (argument.find_first_of(" \"") == std::string_view::npos) return std::string(argument);
    std::string escaped;
    for (const char c : argument) {
        if (c == '"')
            escaped += "\"\"\"\"";
        else
            escaped += c;
    }
    // For --name=a b the quotes wrap only the value, giving --name=""a b"". Any other argument
    // with a space, such as a b, becomes ""a b"".
    if (escaped.starts_with('-')) {
        if (const auto equals = escaped.find('='); equals != std::string::npos)
            return escaped.substr(0, equals + 1) + "\"\"" + escaped.substr(equals + 1) + "\"\"";
    }
    return "\"\"" + escaped + "\"\"";
}

std::string installer_parameters(InstallerKind kind, InstallMode mode, std::string_view installer,
                                 const std::vector<std::string>& arguments, const std::vector<std::string>& installer_args) {
    std::vector<std::string> parts;
    std::vector<std::string> forwarded;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        forwarded.push_back(kind == InstallerKind::nsis ? escape_nsis_argument(arguments[i]) : escape_msi_argument(arguments[i]));
    if (kind == InstallerKind::nsis) {
        if (mode == InstallMode::quiet) parts.insert(parts.end(), {"/S", "/R"});
        if (mode == InstallMode::passive) parts.insert(parts.end(), {"/P", "/R"});
        // Basic UI mode adds no NSIS switch, so only quiet and passive change the text. The
        // forwarded arguments always follow /ARGS.
        parts.insert(parts.end(), {"/UPDATE", "/ARGS"});
        parts.insert(parts.end(), forwarded.begin(), forwarded.end());
        parts.insert(parts.end(), installer_args.begin(), installer_args.end());
    } else {
        parts.push_back("/i");
        parts.push_back("\"" + std::string(installer) + "\"");
        parts.push_back(mode == InstallMode::basic_ui ? "/qb+" : mode == InstallMode::quiet ? "/quiet" : "/passive");
        parts.push_back("/promptrestart");
        parts.insert(parts.end(), installer_args.begin(), installer_args.end());
        parts.push_back("AUTOLAUNCHAPP=True");
        std::string joined;
        for (const auto& arg : forwarded) joined += (joined.empty() ? "" : " ") + arg;
        parts.push_back("LAUNCHAPPARGS=\"" + joined + "\"");
    }
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : " ") + part;
    return text;
}

std::string msiexec_path(const char* system_root) {
    if (!system_root) return "msiexec.exe";
    return std::string(system_root) + "\\System32\\msiexec.exe";
}

}  // namespace quillmere::update
