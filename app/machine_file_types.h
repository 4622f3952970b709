#pragma once
// This computer's list of file types (/etc/mime.types, Debian's media-types package), which the
// "use this computer's list of file types" option puts before the built-in table. The
// environment variable LF_MIME_TYPES names another file, for tests.

#include <memory>
#include <string>

#include "platform/ui_language.h"
#include "server/common/file_type_list.h"

namespace lf {

std::string MachineFileTypesPath();

// The list, read at the first call and kept for the run; nothing when the computer has none
// (or it cannot be read). Any thread.
std::shared_ptr<const FileTypeList> MachineFileTypes();

// The line that says the computer has no list and the built-in table alone is used.
std::string NoMachineFileTypesNote(UiLanguage language);

}  // namespace lf
