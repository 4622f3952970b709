#include "app/own_options.h"

#include "platform/paths.h"
#include "platform/registry_store.h"

namespace lf {
namespace {

constexpr std::string_view kKey = "Options";
constexpr std::string_view kByteRanges = "ByteRanges";

}  // namespace

std::string OwnOptionsPath() {
    return platform::ConfigHome() + "/Lanternfield/options";
}

OwnOptions LoadOwnOptions(const std::string& path) {
    const platform::RegistryStore store(path);
    OwnOptions options;
    options.byteRanges = store.ReadValue(kKey, kByteRanges) == "1";
    return options;
}

bool SaveOwnOptions(const OwnOptions& options, const std::string& path) {
    platform::RegistryStore store(path);
    return store.WriteValue(kKey, kByteRanges, options.byteRanges ? "1" : "0");
}

}  // namespace lf
