// A folder's archive over loopback: the exact length it announces, the row it leaves, the
// listing's refusals, and every byte as before while archives are off.

#include <gtest/gtest.h>

#include <regex>

#include "connlog/value_format.h"
#include "integration/loopback_client.h"
#include "integration/server_fixture.h"
#include "support/response_text.h"

namespace lf::test {
namespace {

// The listing's build time differs from request to request.
std::string WithTimesNormalised(const std::string& response) {
    static const std::regex elapsed("created in [^ ]+ milliseconds");
    return std::regex_replace(WithDateNormalised(response), elapsed, "created in # milliseconds");
}

std::string BodyOf(const std::string& response) {
    const size_t end = response.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : response.substr(end + 4);
}

uint64_t ContentLengthOf(const std::string& response) {
    static const std::regex length("\r\nContent-Length: ([0-9]+)\r\n");
    std::smatch found;
    return std::regex_search(response, found, length) ? std::stoull(found[1]) : 0;
}

class FolderArchiveServingTest : public ServerFixture {
protected:
    void SetUp() override {
        folder.WriteFile("album/one.txt", "first");
        folder.WriteFile("album/sub/two.txt", std::string(300000, 't'));
        folder.MakeFolder("album/empty");
    }
    ServingOptions ArchivesOn() {
        ServingOptions options = DefaultOptions();
        options.folderArchives = true;
        return options;
    }
};

TEST_F(FolderArchiveServingTest, WhileOffTheArchiveQueryGetsTheListingAsAlways) {
    folder.WriteFile("files/a.txt", "a");
    StartServing(DefaultOptions());
    std::string plain = Get("/files/");
    EXPECT_EQ(plain.find("?zip"), std::string::npos);
    // As with any query: the folder links carry it along, and nothing else changes.
    for (const char* link : {"\"./\"", "\"../\""}) {
        const size_t at = plain.find(link);
        ASSERT_NE(at, std::string::npos);
        plain.insert(at + std::string_view(link).size() - 1, "?zip");
    }
    EXPECT_EQ(WithTimesNormalised(Get("/files/?zip")), WithTimesNormalised(plain));
}

TEST_F(FolderArchiveServingTest, ListingLinksTheArchiveWhichComesWithItsExactLength) {
    StartServing(ArchivesOn());
    const std::string listing = Get("/album/");
    EXPECT_NE(listing.find(R"(<A HREF="?zip" DOWNLOAD>Download this folder as one .zip file</A>)"),
              std::string::npos);
    const std::string archive = Get("/album/?zip");
    ASSERT_EQ(archive.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << archive.substr(0, 300);
    const std::string body = BodyOf(archive);
    EXPECT_EQ(ContentLengthOf(archive), body.size());
    EXPECT_EQ(body.rfind("PK\x03\x04", 0), 0u);
    auto done = WaitForFinished(2);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1].fileRequested, "/album/?zip");
    EXPECT_EQ(done[1].responseCode, "200 OK");
    EXPECT_EQ(done[1].transferred, body.size());
    // Only the exact query asks for the archive; anything else is the listing's.
    EXPECT_NE(Get("/album/?zip?N=A").find("<HTML>"), std::string::npos);
}

TEST_F(FolderArchiveServingTest, RefusedWhereTheListingIsWithTheSameAnswer) {
    folder.WriteFile("site/index.html", "<p>home</p>");
    struct Case {
        const char* name;
        bool noFolderContents;
        std::string listed, archived;
    } cases[] = {
        {"folder contents not allowed", true, "/album/", "/album/?zip"},
        {"path hacking", false, "/album/../album/", "/album/../album/?zip"},
        {"a default document", false, "/site/", "/site/?zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServingOptions options = ArchivesOn();
        options.noFolderContents = c.noFolderContents;
        StartServing(options);
        EXPECT_EQ(WithDateNormalised(Get(c.archived)), WithDateNormalised(Get(c.listed)));
        server.reset();
    }
    ServingOptions options = ArchivesOn();
    options.passwordDigest = "secret";
    StartServing(options);
    EXPECT_EQ(Get("/album/?zip").rfind("HTTP/1.1 401 ", 0), 0u);
}

}  // namespace
}  // namespace lf::test
