// The install: how a package is recognised, where it is written or unpacked, the installer's
// parameter text with its escaping, and the start behind the launcher seam.

#include "test_support.hpp"

#include "update/installer_parameters.hpp"
#include "update/package_install.hpp"
#include "update/package_kind.hpp"
#include "update/update_folder.hpp"
#include "update/zip_extract.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>
#include <stdexcept>

namespace quillmere::update {
namespace {

using namespace update_test;

TEST(InstallerParameters, NsisEscaping) {
    struct Case {
        const char* argument;
        const char* escaped;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"/flag", "\"/flag\""},
        {"say\"hi", "say\\\"hi"},
        {"back\\\"quote", "back\\\\\\\"quote"},
        {"C:\\dir\\", "C:\\dir\\"},
        {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
        {"a\\\\b", "a\\\\b"},
        {"--mode=full", "--mode=full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(escape_nsis_argument(c.argument), c.escaped);
    }
}

// In the MSI text each quote an argument would need is written doubled, because the result sits
// inside LAUNCHAPPARGS="...". Empty text becomes four quotes, and two words becomes ""two words"".
// In an argument starting with a dash, only the part after the first '=' is quoted: --name=a=b c
// becomes --name=""a=b c"". Without the dash, name=two words is quoted whole. Backslashes are left
// alone.
TEST(InstallerParameters, MsiEscaping) {
    struct Case {
        const char* argument;
        const char* escaped;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"", "\"\"\"\""},
        {"two words", "\"\"two words\"\""},
        {"say\"hi", "\"\"say\"\"\"\"hi\"\""},
        {"--name=two words", "--name=\"\"two words\"\""},
        {"--name=a=b c", "--name=\"\"a=b c\"\""},
        {"-x=\"q\"", "-x=\"\"\"\"\"\"q\"\"\"\"\"\""},
        {"name=two words", "\"\"name=two words\"\""},
        {"--flag", "--flag"},
        {"a\\b", "a\\b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(escape_msi_argument(c.argument), c.escaped);
    }
}

// The first command-line entry is the program itself and is never forwarded. Only the entries
// after it follow /ARGS or fill LAUNCHAPPARGS.
TEST(InstallerParameters, TextsWithAndWithoutForwardedArguments) {
    const std::vector<std::string> alone{"/opt/quillmere/quillmere"};
    const std::vector<std::string> with_two{"/opt/quillmere/quillmere", "--table", "my deck"};
    const std::string msi = "C:\\Temp\\Quillmere-0.2.24-updater-abc123\\Quillmere.msi";
    struct Case {
        const char* name;
        InstallerKind kind;
        InstallMode mode;
        std::vector<std::string> arguments;
        std::vector<std::string> installer_args;
        std::string text;
    };
    // NSIS texts: passive gives "/P /R", quiet gives "/S /R", basic UI gives neither. The
    // installer's own arguments come after the forwarded ones.
    const Case cases[] = {
        {"nsis passive, no arguments", InstallerKind::nsis, InstallMode::passive, alone, {}, "/P /R /UPDATE /ARGS"},
        {"nsis passive, two arguments",
         InstallerKind::nsis,
         InstallMode::passive,
         with_two,
         {},
         "/P /R /UPDATE /ARGS --table \"my deck\""},
        {"nsis quiet with installer arguments",
         InstallerKind::nsis,
         InstallMode::quiet,
         with_two,
         {"/D=x", "/NCRC"},
         "/S /R /UPDATE /ARGS --table \"my deck\" /D=x /NCRC"},
        {"nsis basic UI", InstallerKind::nsis, InstallMode::basic_ui, alone, {}, "/UPDATE /ARGS"},
        {"nsis, empty command line", InstallerKind::nsis, InstallMode::passive, {}, {}, "/P /R /UPDATE /ARGS"},
        {"msi passive, no arguments",
         InstallerKind::msi,
         InstallMode::passive,
         alone,
         {},
         "/i \"" + msi + "\" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\""},
        {"msi passive, two arguments",
         InstallerKind::msi,
         InstallMode::passive,
         with_two,
         {},
         "/i \"" + msi + "\" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"--table \"\"my deck\"\"\""},
        {"msi quiet with installer arguments",
         InstallerKind::msi,
         InstallMode::quiet,
         alone,
         {"TARGETDIR=x"},
         "/i \"" + msi + "\" /quiet /promptrestart TARGETDIR=x AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\""},
        {"msi basic UI",
         InstallerKind::msi,
         InstallMode::basic_ui,
         alone,
         {},
         "/i \"" + msi + "\" /qb+ /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(installer_parameters(c.kind, c.mode, msi, c.arguments, c.installer_args), c.text);
    }
    // msiexec is found under System32 of the given Windows folder; with no folder, the bare name
    // is used.
    EXPECT_EQ(msiexec_path("C:\\Windows"), "C:\\Windows\\System32\\msiexec.exe");
    EXPECT_EQ(msiexec_path(nullptr), "msiexec.exe");
}

// Recognition uses only the leading bytes, as the table shows. Some two-byte "PK" patterns, alone
// or after a four-byte prefix, mean zip. "MZ" is enough for nsis even with nothing after it. The
// msi pattern needs all eight bytes, so seven are not enough. Case matters: "mz" is not an
// installer.
TEST(InstallerRecognition, FirstBytes) {
    struct Case {
        std::string head;
        PackageKind kind;
    };
    const Case cases[] = {
        {std::string("PK\x03\x04", 4), PackageKind::zip},
        {std::string("PK\x05\x06", 4), PackageKind::zip},
        {std::string("PK\x07\x08", 4), PackageKind::zip},
        {std::string("PK00PK\x03\x04", 8), PackageKind::zip},
        {std::string("PK00PK\x05\x06", 8), PackageKind::not_installer},
        {std::string("PK\x01\x02", 4), PackageKind::not_installer},
        {"MZ", PackageKind::nsis},
        {"MZ\x90", PackageKind::nsis},
        {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), PackageKind::msi},
        {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A", 7), PackageKind::not_installer},
        {"M", PackageKind::not_installer},
        {"", PackageKind::not_installer},
        {"#!/bin/sh", PackageKind::not_installer},
        {"mz", PackageKind::not_installer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        EXPECT_EQ(recognise_package(std::as_bytes(std::span(c.head))), c.kind);
    }
}

// A ZIP archive made with libzip: name to content; a content of "->target" makes a link entry.
std::string make_zip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    // No libzip call is checked here, so a failure shows up later as wrong archive bytes.
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, content] : entries) {
        // A freep of 0 leaves the buffer owned by the caller; entries outlives zip_close, which is
        // where the data is read.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        const auto index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        // A "->" content marks a link. The Unix link mode goes into the upper 16 bits of the
        // external attributes, and the content, arrow included, becomes the stored target text.
        if (content.starts_with("->"))
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    zip_close(archive);
    // The finished archive is read back so the test can stage its bytes.
    return read_file(file);
}

struct Launched {
    std::vector<std::pair<std::filesystem::path, std::string>> starts;
    bool succeed = true;
    // The launcher captures this, so the Launched must outlive every install that calls it. Each
    // start is recorded even when succeed is false.
    InstallerLauncher launcher() {
        return [this](const std::filesystem::path& file, const std::string& parameters) {
            starts.emplace_back(file, parameters);
            return succeed;
        };
    }
};

UpdateClient windows_client() {
    UpdateClient client;
    client.product_name = "Quillmere";
    client.current_version = parse_semantic_version("0.2.23").value();
    client.install_mode = InstallMode::passive;
    // The command line holds only the program path, so by default nothing is forwarded.
    client.arguments = {"C:\\Program Files\\Quillmere\\quillmere.exe"};
    return client;
}

StagedPackage stage(const std::filesystem::path& folder, const std::string& bytes) {
    // The staged package is made inside folder, yet leaves no named file there, as the tests that
    // expect an empty folder rely on.
    auto staged = StagedPackage::create(folder).value();
    EXPECT_TRUE(staged.append(std::as_bytes(std::span(bytes))));
    return staged;
}

std::vector<std::filesystem::path> entries_of(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    // This listing is not recursive and its order is unspecified, so callers index into it only
    // when it holds one entry.
    for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path());
    return out;
}

TEST(PackageInstall, AnNsisInstallerIsWrittenUnderItsNameAndStarted) {
    TempDir temp;
    const std::string bytes = "MZ installer bytes";
    Launched launched;
    const AvailableUpdate update{parse_semantic_version("0.2.24").value(), "https://pkg.example/x", "s"};
    auto client = windows_client();
    // The added argument contains a space, so it shows up quoted in the NSIS parameters checked
    // below.
    client.arguments.push_back("two words");
    // No Windows folder is given; an NSIS installer is started directly and does not need msiexec.
    const auto started = install_package(stage(temp.path(), bytes), update, client, temp.path(), launched.launcher(), nullptr);
    ASSERT_TRUE(started.has_value()) << started.error().detail;
    const auto folders = entries_of(temp.path());
    ASSERT_EQ(folders.size(), 1u);
    // The folder is named product-version-updater followed by six letters or digits.
    EXPECT_TRUE(std::regex_match(folders[0].filename().string(), std::regex("Quillmere-0\\.2\\.24-updater-[A-Za-z0-9]{6}")))
        << folders[0];
    // The installer is written as product-version-installer.exe inside that folder.
    EXPECT_EQ(started->file, folders[0] / "Quillmere-0.2.24-installer.exe");
    EXPECT_EQ(read_file(started->file), bytes);
    ASSERT_EQ(launched.starts.size(), 1u);
    EXPECT_EQ(launched.starts[0].first, started->file);
    EXPECT_EQ(launched.starts[0].second, "/P /R /UPDATE /ARGS \"two words\"");
}

TEST(PackageInstall, AnMsiPackageIsStartedThroughMsiexec) {
    TempDir temp;
    const std::string bytes = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "msi body";
    Launched launched;
    const AvailableUpdate update{parse_semantic_version("1.0.0-beta.2").value(), "https://pkg.example/x", "s"};
    const auto started =
        install_package(stage(temp.path(), bytes), update, windows_client(), temp.path(), launched.launcher(), "C:\\Windows");
    ASSERT_TRUE(started.has_value()) << started.error().detail;
    // The prerelease part of the version is kept in the file name.
    const auto written = entries_of(temp.path()).at(0) / "Quillmere-1.0.0-beta.2-installer.msi";
    EXPECT_EQ(read_file(written), bytes);
    EXPECT_EQ(started->file, "C:\\Windows\\System32\\msiexec.exe");
    EXPECT_EQ(started->parameters,
              "/i \"" + written.string() + "\" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\"");
}

TEST(PackageInstall, ArchivesAreUnpackedAndTheirFirstInstallerStarted) {
    const AvailableUpdate update{parse_semantic_version("0.2.24").value(), "https://pkg.example/x", "s"};
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        std::optional<std::string> started;  // the installer's file name, or a failure of this kind
        // Cases that give no kind expect an archive error.
        UpdateErrorKind kind = UpdateErrorKind::archive;
    };
    // Only a lowercase .msi or .exe entry at the archive's top level counts as an installer.
    // Entries that climb out, absolute paths, backslash paths and link entries refuse the whole
    // archive.
    const Case cases[] = {
        {"one msi", {{"Quillmere_0.2.24_x64.msi", "msi"}}, "Quillmere_0.2.24_x64.msi"},
        {"one exe beside notes", {{"notes.txt", "n"}, {"setup.exe", "MZ"}}, "setup.exe"},
        {"extensions are case-sensitive", {{"SETUP.EXE", "MZ"}, {"readme.md", "r"}}, std::nullopt, UpdateErrorKind::no_installer},
        {"installers below the top level do not count", {{"sub/setup.exe", "MZ"}}, std::nullopt, UpdateErrorKind::no_installer},
        {"an entry climbing out", {{"../escape.exe", "MZ"}}, std::nullopt},
        {"an entry climbing out from below", {{"a/../../escape.exe", "MZ"}}, std::nullopt},
        {"an absolute entry", {{"/tmp/escape.exe", "MZ"}}, std::nullopt},
        {"a backslash path", {{"..\\escape.exe", "MZ"}}, std::nullopt},
        {"a link entry", {{"setup.exe", "->/usr/bin/true"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        TempDir source;
        const std::string archive = make_zip(source / "p.zip", c.entries);
        Launched launched;
        const auto started =
            install_package(stage(temp.path(), archive), update, windows_client(), temp.path(), launched.launcher(), nullptr);
        ASSERT_EQ(started.has_value(), c.started.has_value()) << (started ? "" : started.error().detail);
        if (c.started) {
            // An NSIS installer is the file started; an MSI package goes to msiexec in the parameters.
            EXPECT_NE((started->file.string() + " " + started->parameters).find("/" + *c.started), std::string::npos)
                << started->file << " " << started->parameters;
            EXPECT_EQ(launched.starts.size(), 1u);
        } else {
            EXPECT_EQ(started.error().kind, c.kind) << started.error().detail;
            EXPECT_TRUE(launched.starts.empty());
        }
        // Nothing ever lands beside the update's own folder, and a refused archive leaves no folder.
        EXPECT_EQ(entries_of(temp.path()).size(), c.started ? 1u : 0u);
        // No entry may land in temp's parent, which is where the climbing-out entries aim.
        EXPECT_FALSE(std::filesystem::exists(temp.path().parent_path() / "escape.exe"));
    }
}

TEST(PackageInstall, NoInstallerAndNoStartEndTheUpdate) {
    TempDir temp;
    const AvailableUpdate update{parse_semantic_version("0.2.24").value(), "https://pkg.example/x", "s"};
    Launched launched;
    // A shell script is not an installer, so nothing is written and nothing is started.
    const auto script = install_package(stage(temp.path(), "#!/bin/sh\necho hi\n"), update, windows_client(), temp.path(),
                                        launched.launcher(), nullptr);
    ASSERT_FALSE(script.has_value());
    EXPECT_EQ(script.error().kind, UpdateErrorKind::not_installer);
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));  // nothing written
    EXPECT_TRUE(launched.starts.empty());

    // From here the launcher reports failure, so the install ends as not_started once its folder
    // is removed.
    launched.succeed = false;
    const auto refused =
        install_package(stage(temp.path(), "MZ"), update, windows_client(), temp.path(), launched.launcher(), nullptr);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, UpdateErrorKind::not_started);
    ASSERT_EQ(launched.starts.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(launched.starts[0].first.parent_path()));  // the written installer's folder
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));

    // A launcher that throws ends the update the same way.
    const InstallerLauncher throwing = [](const std::filesystem::path&, const std::string&) -> bool {
        throw std::runtime_error("launcher failed");
    };
    EXPECT_THROW(install_package(stage(temp.path(), "MZ"), update, windows_client(), temp.path(), throwing, nullptr),
                 std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST(PackageInstall, TheProgramsEndRemovesAnUnfinishedInstallsFolderAndLeavesAStartedOnes) {
    // The program ends through std::quick_exit, with no destructor run: a child process ends that way
    // while each folder is pending.
    TempDir temp;
    // Each EXPECT_EXIT body runs in a child process, and the checks after it look at what the
    // child left behind.
    const auto version = parse_semantic_version("0.2.24").value();
    EXPECT_EXIT(
        {
            const auto unfinished = make_update_folder(temp.path(), "Quillmere", version).value();
            std::filesystem::create_directories(unfinished.path() / "sub");
            write_file(unfinished.path() / "sub" / "part.exe", "MZ half written");
            auto started = make_update_folder(temp.path(), "Quillmere", version).value();
            write_file(started.path() / "setup.exe", "MZ started");
            started.keep();
            std::quick_exit(0);
        },
        testing::ExitedWithCode(0), "");
    // Only the kept folder survives quick_exit, although no destructor ran. The pending one was
    // still removed.
    const auto left = entries_of(temp.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(read_file(left[0] / "setup.exe"), "MZ started");
    // Removing it leaves temp empty for the second half, whose final check needs an empty folder.
    std::filesystem::remove_all(left[0]);

    // A worker still unpacking into the folder while the program ends makes nothing more in it once
    // the removal has begun: it stops, and the folder stays gone. No new folder is made after that.
    EXPECT_EXIT(
        {
            const auto pending = make_update_folder(temp.path(), "Quillmere", version).value();
            const auto unfinished = pending.path();
            std::atomic<int> made{0};
            std::atomic<bool> stopped{false};
            std::thread([&] {
                // Each pass takes an UpdateFolderWrite for that one entry. Once it tests false,
                // the worker stops for good.
                for (int i = 0;; ++i) {
                    const UpdateFolderWrite write;
                    if (!write) return stopped.store(true);
                    const auto folder = unfinished / ("entry" + std::to_string(i));
                    std::filesystem::create_directories(folder);
                    std::ofstream(folder / "part.bin") << "x";
                    made.fetch_add(1);
                }
            }).detach();
            while (made.load() < 100) std::this_thread::yield();
            remove_pending_update_folders();
            const int made_at_end = made.load();
            // A writer that goes on would make a thousand more entries long before this gives up.
            while (!stopped.load() && made.load() < made_at_end + 1000) std::this_thread::yield();
            const bool refused = !make_update_folder(temp.path(), "Quillmere", version).has_value();
            std::_Exit(stopped.load() && refused && std::filesystem::is_empty(temp.path()) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Runs `body`, which ends the process itself, in a child process: true when the child exited with 0.
bool ends_cleanly_in_a_child(const std::function<void()>& body) {
    // A fork failure returns -1, which the child > 0 check below turns into false.
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        // Exit code 3 marks a body that returned instead of ending the process itself.
        std::_Exit(3);
    }
    int status = 0;
    // Only a normal exit with code 0 counts; a signal or any other code gives false.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(PackageInstall, AQuitRacingAStartingInstallLeavesNoFolder) {
    // A child process quits (std::quick_exit, as the program does) while a worker starts installs:
    // in half of the runs one after another, in the others a single one with the quit a little later
    // in each run. The installer never starts, so every install that is not cut short removes its
    // own folder.
    TempDir temp;
    // Installs go into root, a subfolder made afresh each run. The package is staged in temp, so
    // only update folders can make root non-empty.
    const auto root = temp / "tmp";
    const AvailableUpdate update{parse_semantic_version("0.2.24").value(), "https://pkg.example/x", "s"};
    // The launcher always refuses, so each install that finishes removes its own folder.
    const InstallerLauncher refuse = [](const std::filesystem::path&, const std::string&) { return false; };
    // Even runs install again and again; odd runs start a single install.
    constexpr int runs = 300;
    int unclean = 0;
    int left = 0;
    for (int run = 0; run < runs; ++run) {
        std::filesystem::create_directory(root);
        const bool again_and_again = run % 2 == 0;
        const bool clean = ends_cleanly_in_a_child([&] {
            std::atomic<bool> begun{false};
            std::thread([&] {
                // The package is staged inside the child's worker, so nothing from the parent
                // process is shared.
                const StagedPackage package = stage(temp.path(), "MZ installer");
                do {
                    begun.store(true);
                    (void)install_package(package, update, windows_client(), root, refuse, nullptr);
                } while (again_and_again);
            }).detach();
            while (!begun.load()) std::this_thread::yield();
            // Each run lets the worker go on a little longer before the quit; a counter the compiler
            // cannot drop times it, for a yield can wait far longer on a busy machine.
            for (std::atomic<int> spun{0}; spun.load(std::memory_order_relaxed) < run * 20;)
                spun.fetch_add(1, std::memory_order_relaxed);
            // The quit comes from the child's main thread while the worker may be partway through
            // an install.
            std::quick_exit(0);
        });
        unclean += clean ? 0 : 1;
        // A run counts as leaving a folder if anything remains in root after the child ended.
        left += std::filesystem::is_empty(root) ? 0 : 1;
        // root is removed so the next run starts from an empty folder.
        std::filesystem::remove_all(root);
    }
    EXPECT_EQ(unclean, 0);
    EXPECT_EQ(left, 0) << left << " of " << runs << " runs left a folder";
}

}  // namespace
}  // namespace quillmere::update
