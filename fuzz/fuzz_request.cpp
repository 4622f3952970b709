// Fuzz target: arbitrary bytes as a received request, through parsing, target decoding and
// path mapping under a small served folder (and under the virtual root).

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "server/request.h"
#include "server/request_handler.h"

namespace {

// A served folder with a few files and folders, removed when the process ends.
class Sandbox {
public:
    Sandbox() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lf-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
        std::filesystem::create_directories(path_ + "/www/docs/sub");
        std::filesystem::create_directories(path_ + "/www/index.html");
        std::ofstream(path_ + "/www/docs/index.htm") << "index";
        std::ofstream(path_ + "/www/a b.txt") << "a b";
        std::ofstream(path_ + "/secret.txt") << "secret";
    }
    ~Sandbox() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string Served() const { return path_ + "/www"; }

private:
    std::string path_;
};

// Header lines may carry no control characters, and a redirect's location no space.
void CheckHeaderLines(std::string_view text) {
    std::string_view header = text.substr(0, text.find("\r\n\r\n"));
    for (size_t i = 0; i < header.size(); ++i) {
        auto c = static_cast<unsigned char>(header[i]);
        bool lineEnd =
            header.substr(i, 2) == "\r\n" || (i > 0 && header.substr(i - 1, 2) == "\r\n");
        if ((c < 0x20 || c == 0x7F) && !lineEnd) {
            std::abort();
        }
    }
    size_t location = header.find("\r\nLocation: ");
    if (location != std::string_view::npos) {
        std::string_view value = header.substr(location + 12);
        value = value.substr(0, value.find("\r\n"));
        if (value.find(' ') != std::string_view::npos) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Sandbox sandbox;
    if (size == 0) {
        return 0;
    }
    // The first byte picks the options; the rest is the received request.
    uint8_t choice = data[0];
    std::string_view received(reinterpret_cast<const char*>(data + 1), size - 1);
    if (received.size() > lf::kMaxRequestBytes) {
        received = received.substr(0, lf::kMaxRequestBytes);
    }
    lf::Request request = lf::ParseRequest(received, 0x7F000001);
    lf::ServingOptions options;
    options.servedFolder = (choice & 1) ? std::string() : sandbox.Served();
    options.noPathHacking = (choice & 2) == 0;
    options.noFolderContents = (choice & 4) != 0;
    options.language = (choice & 8) ? lf::UiLanguage::German : lf::UiLanguage::English;

    lf::DecodedTarget decoded = lf::DecodeTarget(request.target);
    lf::MappedPath mapped = lf::MapRequestPath(decoded, request.host, request.IsHead(), options);
    if (mapped.kind == lf::MappedPath::Kind::Answered) {
        CheckHeaderLines(mapped.answer.text);
    } else if (options.noPathHacking && mapped.relativePath.find("..") != std::string::npos) {
        std::abort();  // a checked path never climbs out of the served folder
    }
    return 0;
}
