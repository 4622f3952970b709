/*
 * Chooses a content type by looking up a path's extension in a fixed table. The whole path is
 * lower-cased first, so "PHOTO.JPG" matches ".jpg". A trailing ".gz" or ".z" is taken as a content
 * encoding and stripped, and the extension in front of it picks the type.
 */
#include "server/mime_table.h"

#include <string>
#include <utility>

namespace lf {
namespace {

// Searched in order for an exact match; an extension not listed gives an empty content type.
constexpr std::pair<std::string_view, std::string_view> kMimeTable[] = {
    {".txt", "text/plain"},
    {".html", "text/html"},
    {".htm", "text/html"},
    {".asp", "text/plain"},
    {".css", "text/css"},
    {".xml", "text/xml"},
    {".jpeg", "image/jpeg"},
    {".jpg", "image/jpeg"},
    {".gif", "image/gif"},
    {".bmp", "image/x-xbitmap"},
    {".png", "image/png"},
    {".exe", "application/octet-stream"},
    {".zip", "application/zip"},
    {".dll", "application/octet-stream"},
    {".swf", "application/x-shockwave-flash"},
    {".js", "application/x-javascript"},
    {".doc", "application/msword"},
    {".rtf", "application/rtf"},
    {".avi", "video/x-msvideo"},
    {".mpeg", "video/mpeg"},
    {".mpg", "video/mpeg"},
    {".mov", "video/mov"},
    {".wmv", "video/wmv"},
    {".ram", "video/ram"},
    {".rm", "video/rm"},
    {".wav", "audio/x-wav"},
    {".mid", "audio/midi"},
    {".midi", "audio/midi"},
    {".mp3", "audio/mpeg"},
    {".mp2", "audio/mpeg"},
    {".it", "audio/it"},
    {".s3m", "audio/s3m"},
    {".mod", "audio/mod"},
};

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// From the last dot to the end, ".txt" when there is no dot.
std::string_view ExtensionOf(std::string_view lowerPath) {
    size_t dot = lowerPath.rfind('.');
    // The last dot may lie in a folder name: "v1.2\readme" gives ".2\readme", which matches
    // nothing.
    return dot == std::string_view::npos ? std::string_view(".txt") : lowerPath.substr(dot);
}

}  // namespace

std::string_view ContentTypeOfExtension(std::string_view extension) {
    for (const auto& [known, contentType] : kMimeTable) {
        if (known == extension) {
            return contentType;
        }
    }
    return {};
}

ContentTypeChoice ContentTypeFor(std::string_view relativePath) {
    std::string lower = AsciiLower(relativePath);
    std::string_view path = lower;
    ContentTypeChoice choice;
    std::string_view extension = ExtensionOf(path);
    // The path is lowered, so ".GZ" counts too. For example, "page.html.gz" gives x-gzip with
    // text/html, while "data.z" leaves "data": no dot, so ".txt" and text/plain.
    if (extension == ".gz" || extension == ".z") {
        choice.encodingLine = extension == ".gz" ? "\r\nContent-Encoding: x-gzip"
                                                 : "\r\nContent-Encoding: x-compress";
        path.remove_suffix(extension.size());
        extension = ExtensionOf(path);
    }
    // Both views point at constant table entries or literals, never into the local copy `lower`,
    // so they outlive this call.
    choice.contentType = ContentTypeOfExtension(extension);
    return choice;
}

}  // namespace lf
