#include "server/archive/folder_archive.h"

#include <libdeflate.h>
#include <malloc.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/ascii.h"
#include "platform/file.h"

namespace lf {
namespace {

constexpr std::string_view kArchiveResponseCode = "200 OK";
constexpr std::string_view kArchiveContentType = "application/zip";
// One read of a file's bytes; with the records made in between, a download holds well under
// 1 MiB besides its list of entries.
constexpr size_t kReadPiece = 256 * 1024;
// Central records are made in batches of about this size.
constexpr size_t kCentralBatch = 64 * 1024;

// Makes the archive piece by piece as the sender takes it: a local header, the file's bytes
// with their CRC, its descriptor, and at the end the central directory from the CRCs kept.
class ArchiveBody final : public MadeBody {
public:
    ArchiveBody(std::string nativeFolder, size_t topLength, FolderTree tree,
                const ZipLimits& limits)
        : nativeFolder_(std::move(nativeFolder)),
          topLength_(topLength),
          entries_(std::move(tree.entries)),
          held_(std::move(tree.held)),
          limits_(limits),
          size_(LayOutZip(entries_, limits_)) {}

    ~ArchiveBody() override {
        // A large tree's entries leave their freed pages with the allocator (a pool thread's
        // heap keeps them); they go back to the system with the archive.
        const bool large = entries_.size() >= kEntriesWorthTrimming;
        entries_ = {};
        if (large) {
            ::malloc_trim(0);
        }
    }

    uint64_t Size() const override { return size_; }

    std::string_view Pending() override {
        while (pending_.empty() && step_ != Step::Over && step_ != Step::Failed) {
            MakeMore();
        }
        return pending_;
    }

    void Sent(size_t count) override {
        pending_.remove_prefix(std::min(count, pending_.size()));
        position_ += count;
    }

private:
    enum class Step { Header, Data, Descriptor, Central, End, Over, Failed };
    static constexpr size_t kEntriesWorthTrimming = 8192;

    void MakeMore() {
        switch (step_) {
            case Step::Header:
                return MakeHeader();
            case Step::Data:
                return ReadData();
            case Step::Descriptor:
                return MakeDescriptor();
            case Step::Central:
                return MakeCentral();
            case Step::End:
                text_.clear();
                AppendZipEnd(text_, entries_.size(), centralOffset_, position_ - centralOffset_,
                             limits_);
                pending_ = text_;
                step_ = Step::Over;
                return;
            case Step::Over:
            case Step::Failed:
                return;
        }
    }

    void MakeHeader() {
        if (index_ == entries_.size()) {
            centralOffset_ = position_;
            index_ = 0;
            step_ = Step::Central;
            return;
        }
        const ZipEntry& entry = entries_[index_];
        if (position_ != entry.offset) {
            step_ = Step::Failed;
            return;
        }
        text_.clear();
        AppendLocalHeader(text_, entry, limits_);
        pending_ = text_;
        if (entry.isFolder) {
            ++index_;
            return;
        }
        platform::OpenedFile opened =
            platform::OpenRegularFile(nativeFolder_ + entry.name.substr(topLength_));
        if (opened.outcome != platform::OpenedFile::Outcome::Opened ||
            opened.status.size != entry.size) {
            step_ = Step::Failed;
            pending_ = {};
            return;
        }
        file_ = std::move(opened.file);
        left_ = entry.size;
        crc_ = 0;
        step_ = Step::Data;
    }

    // The next piece of the file; a file that ends early or has grown ends the archive.
    void ReadData() {
        if (left_ == 0) {
            char extra = 0;
            step_ = file_.Read(&extra, 1) == 0 ? Step::Descriptor : Step::Failed;
            file_.Close();
            return;
        }
        if (piece_.empty()) {
            piece_.resize(kReadPiece);
        }
        const long count = file_.Read(piece_.data(), std::min<uint64_t>(left_, piece_.size()));
        if (count <= 0) {
            step_ = Step::Failed;
            return;
        }
        crc_ = libdeflate_crc32(crc_, piece_.data(), static_cast<size_t>(count));
        left_ -= static_cast<uint64_t>(count);
        pending_ = std::string_view(piece_.data(), static_cast<size_t>(count));
    }

    void MakeDescriptor() {
        ZipEntry& entry = entries_[index_++];
        entry.crc = crc_;
        text_.clear();
        AppendDataDescriptor(text_, entry, limits_);
        pending_ = text_;
        step_ = Step::Header;
        std::vector<char>().swap(piece_);  // small files after a large one need none
    }

    void MakeCentral() {
        text_.clear();
        while (index_ < entries_.size() && text_.size() < kCentralBatch) {
            AppendCentralRecord(text_, entries_[index_++], limits_);
        }
        pending_ = text_;
        if (index_ == entries_.size()) {
            step_ = Step::End;
        }
    }

    const std::string nativeFolder_;
    const size_t topLength_;  // the top folder's part of every name
    std::vector<ZipEntry> entries_;
    HeldArchiveShare held_;  // given back with the entries, when the archive goes
    const ZipLimits limits_;
    const uint64_t size_;

    Step step_ = Step::Header;
    size_t index_ = 0;
    uint64_t position_ = 0;  // bytes sent so far
    uint64_t centralOffset_ = 0;
    std::string text_;         // the records being sent
    std::vector<char> piece_;  // the file bytes being sent
    std::string_view pending_;
    platform::File file_;
    uint64_t left_ = 0;
    uint32_t crc_ = 0;
};

bool IsPlainFileNameChar(unsigned char c) {
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '/' && c != ';' && c != '%';
}

// RFC 5987 attr-char: what filename* carries without encoding.
bool IsAttrChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// The folder's own name: the last part of its path, or of the served folder for its top.
std::string FolderName(const ServedPath& folder) {
    std::string path = folder.relative.empty() ? folder.root : folder.relative;
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) {
        path.pop_back();
    }
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool OffersArchive(const ServedPath& folder, const ServingOptions& options) {
    return options.folderArchives && !folder.IsVirtualTop();
}

bool AsksForArchive(std::string_view queryText, const ServedPath& folder,
                    const ServingOptions& options) {
    return queryText == kArchiveQuery && OffersArchive(folder, options);
}

std::string ArchiveFileName(const ServedPath& folder) {
    std::string name = FolderName(folder);
    if (name.empty() || name == "." || name == "..") {
        name = "folder";
    }
    return name + ".zip";
}

std::string AttachmentLine(std::string_view fileName) {
    std::string line = "Content-Disposition: attachment; filename=\"";
    for (char c : fileName) {
        line.push_back(IsPlainFileNameChar(static_cast<unsigned char>(c)) ? c : '_');
    }
    line.append("\"; filename*=UTF-8''");
    for (char c : fileName) {
        if (IsAttrChar(static_cast<unsigned char>(c))) {
            line.push_back(c);
        } else {
            AppendPercentEncoded(line, static_cast<unsigned char>(c));
        }
    }
    return line;
}

Response BuildFolderArchive(const ArchiveRequest& request, const ZipLimits& limits) {
    const std::string fileName = ArchiveFileName(request.folder);
    const std::string top = fileName.substr(0, fileName.size() - 4) + "/";
    const std::string native = request.folder.NativeFolder().value_or(std::string());
    FolderTree tree = WalkFolderTree(native, top, request.walkRules, request.clientGone);
    switch (tree.outcome) {
        case FolderTree::Outcome::TooLarge:
            return GeneratedResponse(ResponseKind::ArchiveTooLarge, request.language,
                                     request.isHead);
        case FolderTree::Outcome::SystemFolder:
            return GeneratedResponse(ResponseKind::ArchiveOfSystemFolder, request.language,
                                     request.isHead);
        case FolderTree::Outcome::Walked:
        case FolderTree::Outcome::ClientGone:
            break;
    }
    Response response;
    response.responseCode = kArchiveResponseCode;
    if (tree.outcome == FolderTree::Outcome::ClientGone ||
        (request.clientGone && request.clientGone())) {
        response.clientGone = true;
        return response;
    }
    auto body = std::make_unique<ArchiveBody>(native, top.size(), std::move(tree), limits);
    const std::string attachment = AttachmentLine(fileName);
    response.text = ResponseHead(kArchiveResponseCode, {.afterDate = request.authenticationInfo,
                                                        .afterServer = attachment,
                                                        .contentLength = body->Size(),
                                                        .contentType = kArchiveContentType});
    response.headLength = static_cast<int64_t>(response.text.size());
    if (!request.isHead) {
        response.made = std::move(body);
    }
    return response;
}

}  // namespace lf
