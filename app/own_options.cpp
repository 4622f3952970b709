/*
 * Loads and saves OwnOptions as named values under one key of a RegistryStore file. The switches
 * go through one table of member pointers that both load and save walk, so both cover the same
 * fields. The receive folder is always written. The three HTTPS values are written only once they
 * leave their defaults or already exist in the file.
 */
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
constexpr std::string_view kUseHttps = "UseHttps";
constexpr std::string_view kCertificateFile = "CertificateFile";
constexpr std::string_view kKeyFile = "KeyFile";

// The switches, each stored as "1" (on) or "0".
constexpr std::pair<std::string_view, bool OwnOptions::*> kSwitches[] = {
    {kByteRanges, &OwnOptions::byteRanges},
    {kPhonePages, &OwnOptions::phonePages},
    {kFolderArchives, &OwnOptions::folderArchives},
    {kWholeMachineOnAutoStart, &OwnOptions::wholeMachineOnAutoStart},
    {kSystemFileTypes, &OwnOptions::systemFileTypes},
};

// Written only once they leave their defaults, so a file of someone who never turned HTTPS on
// stays as it was.
bool WriteHttpsValue(platform::RegistryStore& store, std::string_view name, std::string_view value,
                     bool isDefault) {
    // A default is skipped only while the file holds no value for it. Once a value is present, a
    // return to the default is written over it, so turning HTTPS off after it was on is kept.
    // Returns true so the save chain goes on.
    if (isDefault && !store.ReadValue(kKey, name)) {
        return true;
    }
    return store.WriteValue(kKey, name, value);
}

}  // namespace

std::string OwnOptionsPath() {
    return platform::ConfigHome() + "/Lanternfield/options";
}

OwnOptions LoadOwnOptions(const std::string& path) {
    const platform::RegistryStore store(path);
    OwnOptions options;
    for (const auto& [name, field] : kSwitches) {
        // Anything other than exactly "1", a missing value included, reads as off.
        options.*field = store.ReadValue(kKey, name) == "1";
    }
    // A missing value gives an empty string, which means receiving is off.
    options.receiveFolder = store.ReadValue(kKey, kReceiveFolder).value_or("");
    options.useHttps = store.ReadValue(kKey, kUseHttps) == "1";
    options.certificateFile = store.ReadValue(kKey, kCertificateFile).value_or("");
    options.keyFile = store.ReadValue(kKey, kKeyFile).value_or("");
    return options;
}

bool SaveOwnOptions(const OwnOptions& options, const std::string& path) {
    platform::RegistryStore store(path);
    for (const auto& [name, field] : kSwitches) {
        // Returns false at the first failed write, without trying the values after it.
        if (!store.WriteValue(kKey, name, options.*field ? "1" : "0")) {
            return false;
        }
    }
    // The && chain stops at the first false, so the HTTPS values are not attempted after a failed
    // receive-folder write.
    return store.WriteValue(kKey, kReceiveFolder, options.receiveFolder) &&
           WriteHttpsValue(store, kUseHttps, options.useHttps ? "1" : "0", !options.useHttps) &&
           WriteHttpsValue(store, kCertificateFile, options.certificateFile,
                           options.certificateFile.empty()) &&
           WriteHttpsValue(store, kKeyFile, options.keyFile, options.keyFile.empty());
}

}  // namespace lf
