/*
 * Decides how files that clients sent are served. It tells whether a folder is the receive folder
 * by device and inode, so different spellings match, and whether a file lies directly in it. It
 * also picks the header lines such a file gets, adding a sandbox policy for types that can run
 * scripts.
 */
#include "server/files/received_files.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/ascii.h"
#include "platform/file.h"

namespace lf {
namespace {

constexpr std::array<std::string_view, 12> kScriptingExtensions = {
    ".html", ".htm", ".shtml", ".xhtml", ".xht", ".svg",
    ".svgz", ".xml", ".xsl",   ".xslt",  ".mht", ".mhtml"};

// As the content type is chosen: from the path's last dot, also one in a folder's name.
std::string_view ExtensionOf(std::string_view lowerPath) {
    // The last dot of the whole path counts, so "a.d/readme" yields ".d/readme", which matches no
    // listed extension.
    const size_t dot = lowerPath.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : lowerPath.substr(dot);
}

}  // namespace

bool IsReceiveFolder(const std::string& receiveFolder, const std::string& nativeFolder) {
    if (receiveFolder.empty()) {
        return false;
    }
    std::optional<platform::FileStatus> inbox = platform::StatusOf(receiveFolder);
    std::optional<platform::FileStatus> folder =
        inbox ? platform::StatusOf(nativeFolder.empty() ? std::string(".") : nativeFolder)
              : std::nullopt;
    return folder && folder->device == inbox->device && folder->inode == inbox->inode;
}

bool MayRunScripts(std::string_view relativePath) {
    const std::string lower = LowerCase(relativePath);
    std::string_view path = lower;
    std::string_view extension = ExtensionOf(path);
    // Only one compression suffix is stripped: "Page.HTML.GZ" checks ".html", but "x.html.gz.gz"
    // checks ".gz" and gives false.
    if (extension == ".gz" || extension == ".z") {
        path.remove_suffix(extension.size());
        extension = ExtensionOf(path);
    }
    return std::find(kScriptingExtensions.begin(), kScriptingExtensions.end(), extension) !=
           kScriptingExtensions.end();
}

std::string_view ReceivedFileLines(std::string_view relativePath) {
    constexpr std::string_view kLines =
        "X-Content-Type-Options: nosniff\r\nContent-Security-Policy: sandbox";
    constexpr size_t kNoSniffOnly = std::string_view("X-Content-Type-Options: nosniff").size();
    return MayRunScripts(relativePath) ? kLines : kLines.substr(0, kNoSniffOnly);
}

bool InReceiveFolder(const ServedPath& file, const ServingOptions& options) {
    if (options.receiveFolder.empty()) {
        return false;
    }
    std::optional<std::string> native = file.Native();
    if (!native) {
        return false;
    }
    const size_t slash = native->rfind('/');
    // Only the file's own folder, with its trailing slash, is compared, so files in subfolders of
    // the receive folder do not count.
    return IsReceiveFolder(options.receiveFolder, slash == std::string::npos
                                                      ? std::string(".")
                                                      : native->substr(0, slash + 1));
}

}  // namespace lf
