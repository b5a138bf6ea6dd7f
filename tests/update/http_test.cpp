// The HTTP side of the check and the download against a loopback HTTPS server whose certificate
// authority is made when the test runs.

#include "https_server.hpp"
#include "test_support.hpp"

#include "update/http_client.hpp"
#include "update/package_download.hpp"
#include "update/update_check.hpp"

#include <gtest/gtest.h>

namespace quillmere::update {
namespace {

using namespace update_test;

// The certificate authority and server certificate are made once for the whole suite. Each test
// gets its own server.
class LoopbackUpdates : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // GTEST_SKIP here skips every test of the suite. pki_ and folder_ then stay null, and the
        // fixture's per-test setup never runs.
        if (!run("command -v openssl")) GTEST_SKIP() << "the openssl tool is not installed";
        folder_ = new TempDir;
        pki_ = new TestPki(make_test_pki(*folder_ / "pki"));
    }
    static void TearDownTestSuite() {
        // Deleting a null pointer does nothing, so teardown also works after the suite was
        // skipped.
        delete pki_;
        delete folder_;
    }
    // A fresh server per test means answers and recorded requests never carry over from one test
    // to the next.
    void SetUp() override { server_ = std::make_unique<HttpsServer>(pki_->server_cert, pki_->server_key); }

    // The client aims at the loopback manifest and trusts the test authority's file. Its version
    // 0.2.23 and platform linux/x86_64 decide which manifest entry applies.
    UpdateClient client() const {
        UpdateClient c;
        c.endpoints = {server_->url("/updates/latest.json")};
        c.product_name = "Quillmere";
        c.current_version = parse_semantic_version("0.2.23").value();
        c.platform = {"linux", "x86_64", "unknown"};
        c.trust.ca_file = pki_->ca_file.string();
        return c;
    }
    HttpGet get(const UpdateClient& c) const {
        // The trust settings are captured by value, so the returned function does not depend on
        // the client it was made from.
        return [trust = c.trust](const std::string& url, const Headers& headers) { return http_get(url, headers, trust); };
    }

    static inline TempDir* folder_ = nullptr;
    static inline TestPki* pki_ = nullptr;
    std::unique_ptr<HttpsServer> server_;
};

TEST_F(LoopbackUpdates, TheCheckSendsItsHeadersAndReadsTheRelease) {
    // The manifest offers v0.3.0 under the "linux-x86_64" key, which matches the client's
    // platform. Its url names another path on the same server.
    server_->answer("/updates/latest.json", {200, R"({"version":"v0.3.0","platforms":{"linux-x86_64":{"url":")" +
                                                      server_->url("/p") + R"(","signature":"c2ln"}}})"});
    const auto c = client();
    const auto offered = check_for_update(c, get(c));
    ASSERT_TRUE(offered.has_value()) << offered.error().detail;
    // The outer result says the check worked; the inner optional says an update was offered.
    ASSERT_TRUE(offered->has_value());
    EXPECT_EQ((*offered)->url, server_->url("/p"));
    const auto requests = server_->requests();
    // Only one request is made: the check fetches the manifest and nothing else.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers.at("accept"), "application/json");
    EXPECT_EQ(requests[0].headers.at("user-agent"), "quillmere-updater/2.10.1");
}

TEST_F(LoopbackUpdates, AnswersOfTheServerAsTheCheckSeesThem) {
    // http_get reports every status as data. 204 and 404 come back as successful results; only
    // whether a body can be read differs.
    server_->answer("/none", {204, ""});
    server_->answer("/html", {200, "<html></html>"});
    // The body is one byte longer than max_manifest_size, just past the limit.
    server_->answer("/huge", {200, std::string(max_manifest_size + 1, ' ')});
    const auto c = client();
    const auto none = http_get(server_->url("/none"), {}, c.trust);
    ASSERT_TRUE(none.has_value()) << none.error().detail;
    EXPECT_EQ(none->status, 204);
    const auto missing = http_get(server_->url("/missing"), {}, c.trust);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->status, 404);
    const auto html = http_get(server_->url("/html"), {}, c.trust);
    ASSERT_TRUE(html.has_value() && html->body);
    EXPECT_EQ(*html->body, "<html></html>");
    const auto huge = http_get(server_->url("/huge"), {}, c.trust);
    ASSERT_TRUE(huge.has_value());
    EXPECT_FALSE(huge->body.has_value());  // too long to be a release record: cannot be read

    // Without the test's certificate authority the server is not trusted; plain http is refused.
    const auto untrusted = http_get(server_->url("/none"), {}, TransportTrust{});
    // With a default TransportTrust the self-made authority is not known, so the handshake fails
    // as a transport failure.
    ASSERT_FALSE(untrusted.has_value());
    EXPECT_EQ(untrusted.error().kind, HttpFailure::Kind::transport);
    // The same port spoken to over plain http is refused. Only the failure is checked, not its
    // kind.
    const auto plain = http_get("http://127.0.0.1:" + std::to_string(server_->port()) + "/none", {}, c.trust);
    ASSERT_FALSE(plain.has_value());
}

TEST_F(LoopbackUpdates, TheDownloadStreamsTheBodyAndStopsAtStatusOrSize) {
    // 300002 bytes is more than the server's 262144-byte read chunk, so the file reaches the
    // client in more than one piece. The leading "MZ" makes it look like an installer.
    const std::string package = "MZ" + std::string(300000, 'p');
    write_file(*folder_ / "package.exe", package);
    // The body is empty because this answer is streamed from the file on disk.
    server_->answer("/package.exe", {200, "", *folder_ / "package.exe"});
    const auto c = client();
    TempDir staging;

    std::uint64_t progressed = 0;
    std::optional<std::uint64_t> total;
    bool done = false;
    const AvailableUpdate update{parse_semantic_version("0.3.0").value(), server_->url("/package.exe"), "s"};
    const auto staged = download_package(
        update, c, staging.path(),
        [&](std::size_t chunk, std::optional<std::uint64_t> announced) {
            progressed += chunk;
            total = announced;
        },
        [&] { done = true; });
    ASSERT_TRUE(staged.has_value()) << staged.error().detail;
    EXPECT_EQ(staged->size(), package.size());
    EXPECT_EQ(progressed, package.size());
    EXPECT_EQ(total, package.size());
    EXPECT_TRUE(done);
    std::string back(package.size(), '\0');
    // read_at must give back every byte, and the same bytes that were served.
    EXPECT_EQ(staged->read_at(0, std::as_writable_bytes(std::span(back))), static_cast<std::ptrdiff_t>(package.size()));
    EXPECT_EQ(back, package);
    // The package request asks for binary content, unlike the check's JSON accept header.
    EXPECT_EQ(server_->requests().back().headers.at("accept"), "application/octet-stream");
    EXPECT_TRUE(std::filesystem::is_empty(staging.path()));  // staged without a name

    const AvailableUpdate missing{update.version, server_->url("/gone.exe"), "s"};
    const auto not_found = download_package(missing, c, staging.path(), {}, {});
    ASSERT_FALSE(not_found.has_value());
    // The detail includes the status and its reason phrase as the test server sends them.
    EXPECT_EQ(not_found.error().detail, "Download request failed with status: 404 Not Found");

    done = false;
    const auto too_large = download_package(
        update, c, staging.path(), {}, [&] { done = true; }, package.size() - 1);
    ASSERT_FALSE(too_large.has_value());
    EXPECT_EQ(too_large.error().kind, UpdateErrorKind::too_large);
    EXPECT_FALSE(done);
    // The default package limit is 512 MiB.
    EXPECT_EQ(max_package_size, 512ull * 1024 * 1024);
    EXPECT_TRUE(std::filesystem::is_empty(staging.path()));
}

}  // namespace
}  // namespace quillmere::update
