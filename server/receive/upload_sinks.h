#pragma once
// Where a received body goes: the one file of a PUT, or the files of a form sent with POST. The
// bytes go to the inbox as they come; nothing of the body is kept here.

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
    const std::vector<StoredFile>& Stored() const { return stored_; }

protected:
    std::vector<StoredFile> stored_;
};

// The body is the file the client calls `clientName`.
std::unique_ptr<UploadSink> MakeFileSink(Inbox inbox, std::string clientName);
// The body is multipart/form-data with that boundary; each file part becomes a file, other
// fields are read over.
std::unique_ptr<UploadSink> MakeFormSink(Inbox inbox, std::string boundary);

}  // namespace lf
