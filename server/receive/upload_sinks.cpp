/*
 * Carries a received body into the inbox through one of two UploadSink kinds. FileSink writes the
 * whole body as one file. FormSink feeds the body to a MultipartReader and serves as its
 * MultipartParts: it opens an inbox file at each named file part and keeps it when the part ends.
 * OutcomeOf maps an InboxFile write result to a sink Outcome. Stored names go to stored_ and
 * failures to AddNotStored; a file still open when the sink is destroyed is dropped without Keep.
 */
#include "server/receive/upload_sinks.h"

#include <optional>

#include "server/http/multipart_reader.h"

namespace lf {
namespace {

// Any Written value other than Ok and NoRoom, including one outside the enumeration, counts as
// Failed.
UploadSink::Outcome OutcomeOf(InboxFile::Written written) {
    switch (written) {
        case InboxFile::Written::Ok:
            return UploadSink::Outcome::Ok;
        case InboxFile::Written::NoRoom:
            return UploadSink::Outcome::NoRoom;
        case InboxFile::Written::Failed:
            break;
    }
    return UploadSink::Outcome::Failed;
}

class FileSink final : public UploadSink {
public:
    FileSink(Inbox inbox, std::string clientName)
        : inbox_(std::move(inbox)), clientName_(std::move(clientName)) {}

    Outcome Take(std::string_view bytes) override {
        // A failed Begin leaves file_ null, so each later call tries Begin again; noRoom_ from the
        // latest try chooses between NoRoom and Failed.
        if (!Opened()) {
            return noRoom_ ? Outcome::NoRoom : Outcome::Failed;
        }
        return OutcomeOf(file_->Write(bytes));
    }

    Outcome End() override {
        if (!Opened()) {
            return noRoom_ ? Outcome::NoRoom : Outcome::Failed;
        }
        // Keep yields the stored name or nothing. Only a kept file is listed; a PUT's failure adds
        // nothing to the not-stored list.
        std::optional<std::string> stored = file_->Keep();
        if (!stored) {
            return Outcome::Failed;
        }
        stored_.push_back({clientName_, std::move(*stored)});
        return Outcome::Ok;
    }

private:
    // The file is made with the first bytes (or at the end of an empty body), on the thread
    // that writes.
    bool Opened() {
        if (!file_) {
            file_ = inbox_.Begin(clientName_, &noRoom_);
        }
        return file_ != nullptr;
    }

    Inbox inbox_;
    std::string clientName_;
    std::unique_ptr<InboxFile> file_;
    bool noRoom_ = false;
};

class FormSink final : public UploadSink, private MultipartParts {
public:
    FormSink(Inbox inbox, std::string boundary)
        : inbox_(std::move(inbox)), reader_(std::move(boundary)) {}

    Outcome Take(std::string_view bytes) override {
        MultipartReader::Outcome read = reader_.Feed(bytes, *this);
        if (read == MultipartReader::Outcome::Malformed) {
            Interrupted();
            return Outcome::Malformed;
        }
        if (read == MultipartReader::Outcome::Stopped) {
            // Stopped is answered with failure_, the outcome that GoOn recorded last, which is
            // NoRoom or Failed.
            return failure_;
        }
        done_ = read == MultipartReader::Outcome::Done;
        return Outcome::Ok;
    }

    Outcome End() override {
        // A body that ends before the reader reached Done leaves the open file cut short and makes
        // the whole form Malformed.
        if (!done_) {
            Interrupted();
            return Outcome::Malformed;
        }
        return Outcome::Ok;
    }

    void Interrupted() override {
        if (file_) {
            file_.reset();
            // A file is reported only if one was open, so a field part that is cut off adds
            // nothing.
            AddNotStored(std::move(clientName_), NotStoredFile::Why::CutShort);
        }
    }

private:
    bool PartBegins(std::string_view, std::optional<std::string_view> fileName) override {
        // A field, or a file input left empty: read over.
        if (!fileName || fileName->empty()) {
            return true;
        }
        // The count includes files whose Begin failed, so the 1001st file part is named OverBound.
        // With file_ left null, its data and its end are read over.
        if (filesBegun_ == kMaxFormFiles) {
            AddNotStored(std::string(*fileName), NotStoredFile::Why::OverBound);
            return true;
        }
        ++filesBegun_;
        bool noRoom = false;
        file_ = inbox_.Begin(*fileName, &noRoom);
        clientName_.assign(*fileName);
        // A failed Begin stops the whole form; GoOn names the file as NoRoom or NotWritten.
        return GoOn(file_ ? Outcome::Ok : noRoom ? Outcome::NoRoom : Outcome::Failed);
    }

    bool PartData(std::string_view bytes) override {
        // Without a file (a field, or a file past the bound), the bytes are skipped.
        return !file_ || GoOn(OutcomeOf(file_->Write(bytes)));
    }

    bool PartEnds() override {
        if (!file_) {
            return true;
        }
        std::optional<std::string> stored = file_->Keep();
        // file_ is released before the check, so after a failed Keep no open file remains for
        // Interrupted to report a second time.
        file_.reset();
        if (!stored) {
            return GoOn(Outcome::Failed);
        }
        stored_.push_back({std::move(clientName_), std::move(*stored)});
        return true;
    }

    // True to go on; otherwise remembers why not, and the part's file is given up.
    bool GoOn(Outcome outcome) {
        failure_ = outcome;
        if (outcome == Outcome::Ok) {
            return true;
        }
        file_.reset();
        AddNotStored(std::move(clientName_), outcome == Outcome::NoRoom
                                                 ? NotStoredFile::Why::NoRoom
                                                 : NotStoredFile::Why::NotWritten);
        return false;
    }

    Inbox inbox_;
    MultipartReader reader_;
    std::unique_ptr<InboxFile> file_;  // the part being written, if it is a file
    std::string clientName_;
    Outcome failure_ = Outcome::Ok;
    size_t filesBegun_ = 0;
    bool done_ = false;
};

}  // namespace

std::unique_ptr<UploadSink> MakeFileSink(Inbox inbox, std::string clientName) {
    return std::make_unique<FileSink>(std::move(inbox), std::move(clientName));
}

std::unique_ptr<UploadSink> MakeFormSink(Inbox inbox, std::string boundary) {
    return std::make_unique<FormSink>(std::move(inbox), std::move(boundary));
}

}  // namespace lf
