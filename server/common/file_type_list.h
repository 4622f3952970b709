#pragma once
// A computer's list of file types in the mime.types layout: a type, then the extensions that
// carry it, one type a line, "#" starting a comment. Read once, then shared by every request
// without a lock.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lf {

class FileTypeList {
public:
    // Reads the text of a mime.types file; lines it cannot read are skipped. An extension
    // listed twice keeps its first type. Any thread.
    static FileTypeList Parse(std::string_view text);

    // The type of a lower-case extension with its dot (".pdf"); empty when the list lacks it.
    // Any thread.
    std::string_view TypeOf(std::string_view extension) const;
    size_t Count() const { return types_.size(); }

private:
    // Keyed without the dot.
    std::unordered_map<std::string, std::string> types_;
};

}  // namespace lf
