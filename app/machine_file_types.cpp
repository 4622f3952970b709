/*
 * Reads the machine's file-type list once, parses it and keeps it for the whole run. An
 * environment variable may replace its path. Also fills in the note shown when no list exists.
 */
#include "app/machine_file_types.h"

#include <fstream>
#include <iterator>

#include "app/app_texts.h"
#include "app/endpoints.h"
#include "platform/text_template.h"

namespace lf {
namespace {

// Far above any real list (Debian's is about 60 KB); a larger file is no list of types.
constexpr std::streamsize kMostListBytes = 4 << 20;

std::shared_ptr<const FileTypeList> ReadList(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return nullptr;
    }
    // Reading one byte past the limit tells a file of exactly 4 MiB, which is accepted, from a
    // larger one, whose gcount exceeds the limit and is refused.
    std::string text(static_cast<size_t>(kMostListBytes) + 1, '\0');
    file.read(text.data(), kMostListBytes + 1);
    const std::streamsize count = file.gcount();
    if (count > kMostListBytes || file.bad()) {
        return nullptr;
    }
    text.resize(static_cast<size_t>(count));
    return std::make_shared<const FileTypeList>(FileTypeList::Parse(text));
}

}  // namespace

std::string MachineFileTypesPath() {
    return EndpointOr("LF_MIME_TYPES", "/etc/mime.types");
}

std::shared_ptr<const FileTypeList> MachineFileTypes() {
    // A function-local static is read and parsed only at the first call, with thread-safe
    // initialization. A null result is kept too, so a list that appears later is not read.
    static const std::shared_ptr<const FileTypeList> list = ReadList(MachineFileTypesPath());
    return list;
}

std::string NoMachineFileTypesNote(UiLanguage language) {
    return FillTemplate(app_texts::kNoMachineFileTypes.In(language), {MachineFileTypesPath()});
}

}  // namespace lf
