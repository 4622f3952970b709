/*
 * Writes the records of a ZIP archive whose entries are stored uncompressed, in the order they go
 * out, so that sizes are fixed before any byte is sent. LayOutZip measures each record by building
 * it into a scratch string with the same Append functions the sender uses. This sets every entry's
 * offset and gives the total length. Every record goes through Put16, Put32 and Put64, which write
 * little-endian. A size or offset that reaches ZipLimits.most32, or a count that reaches
 * mostEntries, moves into the ZIP64 fields and leaves all-ones markers in the classic ones.
 */
#include "server/archive/zip_layout.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace lf {
namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kDescriptorSignature = 0x08074b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kEndSignature = 0x06054b50;

constexpr uint16_t kZip64Tag = 0x0001;
constexpr uint16_t kTimestampTag = 0x5455;
constexpr uint16_t kSizesFollow = 1 << 3;  // the CRC comes in a data descriptor
constexpr uint16_t kUtf8Names = 1 << 11;
constexpr uint16_t kVersionPlain = 20;
constexpr uint16_t kVersionZip64 = 45;
// The high byte 3 in "version made by" marks a Unix host, so readers take the upper 16 bits of the
// external attributes as a Unix mode (0100644 regular file, 040755 directory, both octal).
constexpr uint16_t kMadeOnUnix = (3 << 8) | kVersionZip64;
constexpr uint32_t kFileMode = 0100644;
constexpr uint32_t kFolderMode = 040755;
constexpr uint32_t kDosFolderAttribute = 0x10;
constexpr uint32_t kFull32 = 0xFFFFFFFF;

// Little-endian, low byte first, keeping only the low 16 bits: 0x1234 is written as 0x34 then
// 0x12.
void Put16(std::string& out, uint64_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, uint64_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, (value >> 16) & 0xFFFF);
}

void Put64(std::string& out, uint64_t value) {
    Put32(out, value & kFull32);
    Put32(out, value >> 32);
}

// The test is >=, not >, because a 32-bit field holding exactly 0xFFFFFFFF already means "see the
// ZIP64 field", so that value must go there too.
bool SizeNeedsZip64(const ZipEntry& entry, const ZipLimits& limits) {
    return entry.size >= limits.most32;
}

bool OffsetNeedsZip64(const ZipEntry& entry, const ZipLimits& limits) {
    return entry.offset >= limits.most32;
}

// Judges only the lead-byte pattern and the count of 10xxxxxx continuation bytes. A plain ASCII
// name passes, so it gets the UTF-8 flag as well.
bool IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

uint16_t Flags(const ZipEntry& entry) {
    // Folders carry no data and no data descriptor, so bit 3 is set only for files.
    return static_cast<uint16_t>((entry.isFolder ? 0 : kSizesFollow) |
                                 (IsUtf8(entry.name) ? kUtf8Names : 0));
}

// The Unix modification time the extended timestamp field carries, within its 32 bits.
uint64_t UnixTime32(int64_t seconds) {
    // Clamping makes times outside the signed 32-bit range saturate instead of wrapping. The
    // int32-to-uint32 cast stores a negative time in two's complement.
    const int64_t clamped = std::clamp<int64_t>(seconds, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max());
    return static_cast<uint32_t>(static_cast<int32_t>(clamped));
}

void AppendTimestampField(std::string& out, const ZipEntry& entry) {
    Put16(out, kTimestampTag);
    // 5 is one flags byte plus the 4-byte time. With the tag and length the field takes 9 bytes,
    // which is the 9 in every extra-field length below.
    Put16(out, 5);
    out.push_back(1);  // the modification time alone
    Put32(out, UnixTime32(entry.modifiedSeconds));
}

// The fields every header has from the version needed to the name's length.
void AppendCommonFields(std::string& out, const ZipEntry& entry, bool zip64, uint64_t crc,
                        uint64_t size) {
    Put16(out, zip64 ? kVersionZip64 : kVersionPlain);
    Put16(out, Flags(entry));
    Put16(out, 0);  // stored
    const DosTime dos = DosTimeOf(entry.modifiedSeconds);
    Put16(out, dos.time);
    Put16(out, dos.date);
    Put32(out, crc);
    Put32(out, size);  // compressed
    Put32(out, size);
    Put16(out, entry.name.size());
}

}  // namespace

DosTime DosTimeOf(int64_t secondsSince1970) {
    const auto seconds = static_cast<time_t>(secondsSince1970);
    struct tm local {};
    // tm_year counts from 1900, so below 80 means before 1980, which DOS dates cannot hold. The
    // fallback date (1 << 5) | 1 is year 0, month 1, day 1. Year offsets are capped at 127, the 7
    // bits allow.
    if (localtime_r(&seconds, &local) == nullptr || local.tm_year < 80) {
        return DosTime{0, (1 << 5) | 1};
    }
    const int year = std::min(local.tm_year - 80, 127);
    return DosTime{
        static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2)),
        static_cast<uint16_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday)};
}

// Example with no ZIP64: folder "a/" gets offset 0 and takes 30 + 2 + 9 = 41 bytes. File "a/b" of
// 10 bytes then gets offset 41 and takes 42 header bytes, 10 data bytes and 16 descriptor bytes,
// so the central directory starts at 109.
uint64_t LayOutZip(std::vector<ZipEntry>& entries, const ZipLimits& limits) {
    // The records are measured by making them: one way to write them, so sizes cannot differ.
    std::string scratch;
    uint64_t offset = 0;
    for (ZipEntry& entry : entries) {
        entry.offset = offset;
        scratch.clear();
        AppendLocalHeader(scratch, entry, limits);
        if (!entry.isFolder) {
            AppendDataDescriptor(scratch, entry, limits);
        }
        offset += scratch.size() + entry.size;
    }
    const uint64_t centralOffset = offset;
    for (const ZipEntry& entry : entries) {
        scratch.clear();
        AppendCentralRecord(scratch, entry, limits);
        offset += scratch.size();
    }
    scratch.clear();
    // The central directory's size is what the loop above added past centralOffset.
    AppendZipEnd(scratch, entries.size(), centralOffset, offset - centralOffset, limits);
    return offset + scratch.size();
}

void AppendLocalHeader(std::string& out, const ZipEntry& entry, const ZipLimits& limits) {
    // With a data descriptor the local CRC and sizes are zero; ZIP64 marks them instead, and
    // its presence makes the descriptor's sizes 64-bit.
    const bool zip64 = SizeNeedsZip64(entry, limits);
    Put32(out, kLocalSignature);
    AppendCommonFields(out, entry, zip64, 0, zip64 ? kFull32 : 0);
    // 20 is the ZIP64 field's 4-byte tag and length plus two zeroed 8-byte sizes.
    Put16(out, 9 + (zip64 ? 20 : 0));
    out.append(entry.name);
    AppendTimestampField(out, entry);
    if (zip64) {
        Put16(out, kZip64Tag);
        Put16(out, 16);
        Put64(out, 0);
        Put64(out, 0);
    }
}

void AppendDataDescriptor(std::string& out, const ZipEntry& entry, const ZipLimits& limits) {
    Put32(out, kDescriptorSignature);
    Put32(out, entry.crc);
    // The same test as AppendLocalHeader, so the descriptor is 64-bit exactly when the local
    // header announced ZIP64.
    if (SizeNeedsZip64(entry, limits)) {
        Put64(out, entry.size);
        Put64(out, entry.size);
    } else {
        Put32(out, entry.size);
        Put32(out, entry.size);
    }
}

void AppendCentralRecord(std::string& out, const ZipEntry& entry, const ZipLimits& limits) {
    const bool bigSize = SizeNeedsZip64(entry, limits);
    const bool bigOffset = OffsetNeedsZip64(entry, limits);
    // Sizes take 16 bytes and the offset 8, in that order. A small file lying past most32 gets an
    // 8-byte ZIP64 field and an extra length of 9 + 4 + 8 = 21.
    const uint16_t zip64Length = (bigSize ? 16 : 0) + (bigOffset ? 8 : 0);
    Put32(out, kCentralSignature);
    Put16(out, kMadeOnUnix);
    AppendCommonFields(out, entry, zip64Length > 0, entry.crc, bigSize ? kFull32 : entry.size);
    Put16(out, 9 + (zip64Length > 0 ? 4 + zip64Length : 0));
    Put16(out, 0);  // comment
    Put16(out, 0);  // disk
    Put16(out, 0);  // internal attributes
    Put32(out, entry.isFolder ? (kFolderMode << 16) | kDosFolderAttribute : kFileMode << 16);
    Put32(out, bigOffset ? kFull32 : entry.offset);
    out.append(entry.name);
    AppendTimestampField(out, entry);
    if (zip64Length > 0) {
        Put16(out, kZip64Tag);
        Put16(out, zip64Length);
        if (bigSize) {
            Put64(out, entry.size);
            Put64(out, entry.size);
        }
        if (bigOffset) {
            Put64(out, entry.offset);
        }
    }
}

void AppendZipEnd(std::string& out, uint64_t entryCount, uint64_t centralOffset,
                  uint64_t centralSize, const ZipLimits& limits) {
    const bool manyEntries = entryCount >= limits.mostEntries;
    const bool bigOffset = centralOffset >= limits.most32;
    const bool bigSize = centralSize >= limits.most32;
    // The ZIP64 end record and its locator precede the classic end record. The locator points at
    // the ZIP64 record, which starts right after the central directory, where this output begins.
    if (manyEntries || bigOffset || bigSize) {
        const uint64_t zip64EndOffset = centralOffset + centralSize;
        Put32(out, kZip64EndSignature);
        // 44 is the 56-byte record less its 4-byte signature and this 8-byte length.
        Put64(out, 44);  // what follows this field
        Put16(out, kMadeOnUnix);
        Put16(out, kVersionZip64);
        Put32(out, 0);  // this disk
        Put32(out, 0);  // the central directory's disk
        Put64(out, entryCount);
        Put64(out, entryCount);
        Put64(out, centralSize);
        Put64(out, centralOffset);
        Put32(out, kZip64LocatorSignature);
        Put32(out, 0);
        Put64(out, zip64EndOffset);
        Put32(out, 1);  // disks
    }
    Put32(out, kEndSignature);
    Put16(out, 0);
    Put16(out, 0);
    // 0xFFFF tells readers to take the count from the ZIP64 end record.
    Put16(out, manyEntries ? 0xFFFF : entryCount);
    Put16(out, manyEntries ? 0xFFFF : entryCount);
    Put32(out, bigSize ? kFull32 : centralSize);
    Put32(out, bigOffset ? kFull32 : centralOffset);
    Put16(out, 0);  // comment
}

}  // namespace lf
