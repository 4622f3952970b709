#include "app/own_options.h"

#include <utility>

#include "platform/paths.h"
#include "platform/registry_store.h"

namespace lf {
namespace {

constexpr std::string_view kKey = "Options";
constexpr std::string_view kByteRanges = "ByteRanges";
constexpr std::string_view kReceiveFolder = "ReceiveFolder";
constexpr std::string_view kPhonePages = "PhonePages";
constexpr std::string_view kFolderArchives = "FolderArchives";
constexpr std::string_view kWholeMachineOnAutoStart = "WholeMachineOnAutoStart";
constexpr std::string_view kSystemFileTypes = "SystemFileTypes";

// The switches, each stored as "1" (on) or "0".
constexpr std::pair<std::string_view, bool OwnOptions::*> kSwitches[] = {
    {kByteRanges, &OwnOptions::byteRanges},
    {kPhonePages, &OwnOptions::phonePages},
    {kFolderArchives, &OwnOptions::folderArchives},
    {kWholeMachineOnAutoStart, &OwnOptions::wholeMachineOnAutoStart},
    {kSystemFileTypes, &OwnOptions::systemFileTypes},
};

}  // namespace

std::string OwnOptionsPath() {
    return platform::ConfigHome() + "/Lanternfield/options";
}

OwnOptions LoadOwnOptions(const std::string& path) {
    const platform::RegistryStore store(path);
    OwnOptions options;
    for (const auto& [name, field] : kSwitches) {
        options.*field = store.ReadValue(kKey, name) == "1";
    }
    options.receiveFolder = store.ReadValue(kKey, kReceiveFolder).value_or("");
    return options;
}

bool SaveOwnOptions(const OwnOptions& options, const std::string& path) {
    platform::RegistryStore store(path);
    for (const auto& [name, field] : kSwitches) {
        if (!store.WriteValue(kKey, name, options.*field ? "1" : "0")) {
            return false;
        }
    }
    return store.WriteValue(kKey, kReceiveFolder, options.receiveFolder);
}

}  // namespace lf
