#pragma once
// The records of a ZIP archive whose entries are stored as they are (no compression), written
// front to back with each file's CRC-32 after its bytes, so that an archive can be sent while it
// is made. Sizes, times and names are known before the first byte; only the CRCs come later.
// Pure; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lf {

struct ZipEntry {
    std::string name;  // as the archive holds it, "/" between parts; a folder's ends in "/"
    uint64_t size = 0;
    int64_t modifiedSeconds = 0;  // since 1970, UTC
    bool isFolder = false;
    uint64_t offset = 0;  // of its local header, set by LayOutZip
    uint32_t crc = 0;     // known once its bytes went out
};

// Where the 32- and 16-bit fields overflow into the ZIP64 forms. Tests lower them to reach
// the ZIP64 records without gigabytes.
struct ZipLimits {
    uint64_t most32 = 0xFFFFFFFF;   // a size or offset from here on is carried in ZIP64
    uint64_t mostEntries = 0xFFFF;  // an entry count from here on likewise
};

// Sets every entry's offset and returns the archive's whole size.
uint64_t LayOutZip(std::vector<ZipEntry>& entries, const ZipLimits& limits);

// The records, appended to `out` in the order they are sent: per entry its local header, its
// bytes (files only) and its data descriptor (files only); then every central record, then
// the end records.
void AppendLocalHeader(std::string& out, const ZipEntry& entry, const ZipLimits& limits);
void AppendDataDescriptor(std::string& out, const ZipEntry& entry, const ZipLimits& limits);
void AppendCentralRecord(std::string& out, const ZipEntry& entry, const ZipLimits& limits);
void AppendZipEnd(std::string& out, uint64_t entryCount, uint64_t centralOffset,
                  uint64_t centralSize, const ZipLimits& limits);

// The MS-DOS time and date fields of a time, in the machine's local time; before 1980 reads as
// 1980-01-01 00:00.
struct DosTime {
    uint16_t time = 0;
    uint16_t date = 0;
};
DosTime DosTimeOf(int64_t secondsSince1970);

}  // namespace lf
