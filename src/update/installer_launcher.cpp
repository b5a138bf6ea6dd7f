/*
 * Starts a downloaded installer: on Windows through the shell's "open" verb, elsewhere only
 * through a test build's recorder, so outside such a build it returns false.
 */
#include "update/installer_launcher.hpp"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#ifdef QM_UPDATER_TEST_TRUST
#include "update/test_trust.hpp"
#endif
#endif

namespace quillmere::update {

#ifdef _WIN32

namespace {
std::wstring wide(const std::string& utf8) {
    // MultiByteToWideChar fails on an input length of zero, so empty text returns here.
    if (utf8.empty()) return {};
    // A first call without a buffer yields the count of wide characters; the second fills a string
    // of exactly that size.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}
}  // namespace

bool start_installer(const std::filesystem::path& file, const std::string& parameters) {
    const std::wstring params = wide(parameters);
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", file.c_str(), params.c_str(), nullptr, SW_SHOW));
    return result > 32;  // larger values mean success
}

#else

bool start_installer(const std::filesystem::path& file, const std::string& parameters) {
#ifdef QM_UPDATER_TEST_TRUST
    if (auto recorded = record_installer_start(file, parameters)) return *recorded;
#else
    (void)file;
    (void)parameters;
#endif
    return false;
}

#endif

}  // namespace quillmere::update
