#pragma once
// Where a received body goes: the one file of a PUT, or the files of a form sent with POST. The
// bytes go to the inbox as they come; nothing of the body is kept here.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/receive/inbox.h"

namespace lf {

struct StoredFile {
    std::string clientName;  // as the client gave it
    std::string storedName;  // in the inbox
};

// Files a form brings at most; the parts after them are read over and named as not stored.
inline constexpr size_t kMaxFormFiles = 1000;
// Not stored files named at most in an answer; the others are counted.
inline constexpr size_t kMaxNamedNotStored = 100;

struct NotStoredFile {
    enum class Why {
        CutShort,    // its part did not arrive whole
        OverBound,   // after kMaxFormFiles files
        NoRoom,      // it ran into the inbox's reserve
        NotWritten,  // the disk refused it
    };
    std::string clientName;
    Why why = Why::CutShort;
};

// Calls come from one thread at a time (a pool thread: they write the disk).
class UploadSink {
public:
    enum class Outcome {
        Ok,
        NoRoom,     // the inbox's reserve would be touched
        Failed,     // the disk refused, or the inbox cannot be written
        Malformed,  // the body is not what its type says
    };

    virtual ~UploadSink() = default;
    // The body's next bytes. After anything but Ok, the upload is given up: destroying the sink
    // removes what is not complete.
    virtual Outcome Take(std::string_view bytes) = 0;
    // The body is over: the files are kept under their names.
    virtual Outcome End() = 0;
    // The body stops here (refused, broken): a file begun and not complete counts as cut short.
    virtual void Interrupted() {}
    const std::vector<StoredFile>& Stored() const { return stored_; }
    // The first kMaxNamedNotStored files not stored, and how many more there were.
    const std::vector<NotStoredFile>& NotStored() const { return notStored_; }
    uint64_t UnnamedNotStored() const { return unnamedNotStored_; }

protected:
    void AddNotStored(std::string clientName, NotStoredFile::Why why) {
        if (notStored_.size() < kMaxNamedNotStored) {
            notStored_.push_back({std::move(clientName), why});
        } else {
            ++unnamedNotStored_;
        }
    }

    std::vector<StoredFile> stored_;
    std::vector<NotStoredFile> notStored_;
    uint64_t unnamedNotStored_ = 0;
};

// The body is the file the client calls `clientName`.
std::unique_ptr<UploadSink> MakeFileSink(Inbox inbox, std::string clientName);
// The body is multipart/form-data with that boundary; each file part becomes a file once its
// part has ended whole (up to kMaxFormFiles), other fields are read over.
std::unique_ptr<UploadSink> MakeFormSink(Inbox inbox, std::string boundary);

}  // namespace lf
