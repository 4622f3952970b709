// Feeds an arbitrary request target through percent-decoding and path mapping under a served
// folder that has a secret file beside it (and under the virtual root). While path hacking is
// not allowed, whatever the mapping hands on to be served must resolve inside the served
// folder; every prepared answer must have clean header lines.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "server/files/listing_query.h"
#include "server/files/request_mapping.h"
#include "server/http/request.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A served folder with a few files and folders and a secret beside it, removed at exit.
class Sandbox {
public:
    Sandbox() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lf-fuzz-XXXXXX").string();
        Require(::mkdtemp(pattern.data()) != nullptr);
        root_ = std::filesystem::canonical(pattern);
        std::filesystem::create_directories(root_ / "www/docs/sub");
        std::filesystem::create_directories(root_ / "www/index.html");
        std::ofstream(root_ / "www/docs/index.htm") << "index";
        std::ofstream(root_ / "www/a b.txt") << "a b";
        std::ofstream(root_ / "www/docs/..x") << "dots";
        std::ofstream(root_ / "secret.txt") << "secret";
    }
    ~Sandbox() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::filesystem::path Served() const { return root_ / "www"; }

private:
    std::filesystem::path root_;
};

void CheckHeaderLines(std::string_view text) {
    std::string_view header = text.substr(0, text.find("\r\n\r\n"));
    for (size_t i = 0; i < header.size(); ++i) {
        auto c = static_cast<unsigned char>(header[i]);
        bool lineBreak =
            header.substr(i, 2) == "\r\n" || (i > 0 && header.substr(i - 1, 2) == "\r\n");
        Require(lineBreak || (c >= 0x20 && c != 0x7F));
    }
}

// True when the mapped file or folder lies inside the served folder once the file system has
// resolved every "..", "." and link.
bool InsideServed(const lf::MappedPath& mapped, const std::filesystem::path& served) {
    std::optional<std::string> native = mapped.path.Native();
    Require(native.has_value());
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::canonical(*native, error);
    if (error) {
        return false;
    }
    auto [servedEnd, resolvedAt] =
        std::mismatch(served.begin(), served.end(), resolved.begin(), resolved.end());
    return servedEnd == served.end();
}

// A listing applies a bounded number of keys, never one twice in a row, and its folder links
// carry a long query as its keys and filter alone.
void CheckListingQuery(std::string_view queryText, bool noPathHacking) {
    lf::ListingQuery query = lf::ReadListingQuery(queryText, noPathHacking);
    Require(query.sortKeys.size() <= lf::kMaxAppliedSortKeys);
    for (size_t i = 1; i < query.sortKeys.size(); ++i) {
        Require(!(query.sortKeys[i] == query.sortKeys[i - 1]));
    }
    const size_t keysAndFilter = 4 * query.sortKeys.size() + 8 + query.pattern.size();
    Require(query.folderLinkQuery.size() <= std::max(lf::kMaxLinkedQuery, keysAndFilter));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Sandbox sandbox;
    if (size == 0) {
        return 0;
    }
    // The first byte picks the options; the rest is the raw target.
    uint8_t choice = data[0];
    std::string_view target(reinterpret_cast<const char*>(data + 1), size - 1);
    lf::ServingOptions options;
    bool virtualRoot = (choice & 1) != 0;
    options.servedFolder = virtualRoot ? std::string() : sandbox.Served().string();
    options.noPathHacking = (choice & 2) == 0;
    options.noFolderContents = (choice & 4) != 0;
    options.language = (choice & 8) ? lf::UiLanguage::German : lf::UiLanguage::English;

    lf::DecodedTarget decoded = lf::DecodeTarget(target);
    lf::MappedPath mapped = lf::MapRequestPath(decoded, "host", (choice & 16) != 0, options);
    if (mapped.kind == lf::MappedPath::Kind::Answered) {
        CheckHeaderLines(mapped.answer.text);
        return 0;
    }
    Require(mapped.queryText == decoded.query);
    CheckListingQuery(decoded.query, options.noPathHacking);
    if (options.noPathHacking && !virtualRoot) {
        Require(InsideServed(mapped, sandbox.Served()));
    }
    return 0;
}
