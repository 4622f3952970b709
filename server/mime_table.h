#pragma once
// Content type and content encoding of a file, chosen by the extension of its path.

#include <string_view>

namespace lf {

struct ContentTypeChoice {
    std::string_view contentType;   // empty when the extension is not in the table
    std::string_view encodingLine;  // "\r\nContent-Encoding: ..." for .gz and .z, else empty
};

// The content type of a lower-case extension with its dot (".html"); empty when unknown.
// Any thread.
std::string_view ContentTypeOfExtension(std::string_view extension);

// Chooses by the extension of the whole engine-form relative path (a dot in a folder name
// counts when the file name has none); no dot means ".txt"; ".gz" and ".z" add an encoding
// and the extension before them decides the type. Any thread.
ContentTypeChoice ContentTypeFor(std::string_view relativePath);

}  // namespace lf
