#include "server/receive/upload.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "connlog/client_text.h"
#include "platform/clock.h"
#include "platform/folder_space.h"
#include "platform/socket.h"
#include "server/http/chunked_decoder.h"
#include "server/http/multipart_reader.h"
#include "server/http/phone_page.h"
#include "server/http/server_texts.h"
#include "server/receive/inbox.h"
#include "server/receive/upload_answers.h"
#include "server/receive/upload_sinks.h"

namespace lf {
namespace {

// One receive's share of the buffer: a fast sender lets the other connections have a turn.
constexpr size_t kReceiveStep = 64 * 1024;
// Buffers a pool thread writes in a row while the sender keeps up (16 MiB), before it gives
// the thread back to other work.
constexpr int kRoundsOnPool = 64;
// A turn on a pool thread: after it, the jobs waiting for the pool go first. A buffer of many
// small files takes seconds to write; it goes to the disk a step at a time.
constexpr std::chrono::milliseconds kTurnOnPool{50};
constexpr size_t kFormWriteStep = 16 * 1024;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// The last segment of the decoded path: the name a PUT gives its file.
std::string_view LastSegment(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Where the page after a form links back to: the path the form was sent to, as sent; "/" when
// that is not a path of this server.
std::string_view BackLink(std::string_view target) {
    std::string_view path = target.substr(0, target.find('?'));
    if (!path.starts_with('/') || path.starts_with("//")) {
        return "/";
    }
    return path;
}

std::optional<UploadRefusal> HeadRefusal(Request::HeadFault fault) {
    switch (fault) {
        case Request::HeadFault::None:
            break;
        case Request::HeadFault::TooLong:
            return UploadRefusal::HeadTooLarge;
        case Request::HeadFault::ZeroByte:
        case Request::HeadFault::Unfinished:
        case Request::HeadFault::BadLine:
            return UploadRefusal::BadHead;
    }
    return std::nullopt;
}

std::optional<UploadRefusal> InboxRefusal(InboxFolderFault fault) {
    switch (fault) {
        case InboxFolderFault::None:
            break;
        case InboxFolderFault::NotFullPath:
        case InboxFolderFault::Missing:
            return UploadRefusal::InboxMissing;
        case InboxFolderFault::NotAFolder:
            return UploadRefusal::InboxNotAFolder;
        case InboxFolderFault::NotWritable:
            return UploadRefusal::InboxNotWritable;
    }
    return std::nullopt;
}

UploadRefusal RefusalOf(UploadSink::Outcome outcome) {
    switch (outcome) {
        case UploadSink::Outcome::NoRoom:
            return UploadRefusal::NoRoomLeft;
        case UploadSink::Outcome::Malformed:
            return UploadRefusal::BadBody;
        case UploadSink::Outcome::Ok:
        case UploadSink::Outcome::Failed:
            break;
    }
    return UploadRefusal::NotStored;
}

// One upload from its head to its answer. Its socket's bytes are read on the reception thread,
// written on a pool thread; one of them at a time has it, handed over by the waiter or the pool.
class Upload : public std::enable_shared_from_this<Upload> {
public:
    Upload(const WorkerContext& context, std::shared_ptr<ConnectionRecord> record,
           std::shared_ptr<SendWaiter> waiter, Request request,
           std::shared_ptr<const ServingOptions> options)
        : context_(context),
          record_(std::move(record)),
          waiter_(std::move(waiter)),
          request_(std::move(request)),
          options_(std::move(options)) {}

    // The reception thread: what may be checked without the disk; then on to the pool.
    void Begin() {
        if (record_->termination.load() != TerminationKind::None) {
            Abandon(false);  // its head was cut off by the termination
            return;
        }
        // A head that cannot be trusted says nothing reliable of its body.
        if (std::optional<UploadRefusal> fault = HeadRefusal(request_.headFault)) {
            Refuse(*fault, false);
            return;
        }
        if (request_.badLength || request_.otherEncoding ||
            (request_.chunked && request_.contentLength)) {
            Refuse(UploadRefusal::BadBody, false);
            return;
        }
        if (!request_.chunked && !request_.contentLength) {
            // Without either the body would be read as empty, and stored as an empty file.
            Refuse(UploadRefusal::LengthRequired, false);
            return;
        }
        inbox_.emplace(options_->receiveFolder, context_.inboxSpace);
        if (request_.method == Request::Method::Post) {
            std::optional<std::string> boundary = MultipartBoundary(request_.contentType);
            if (!boundary) {
                Refuse(UploadRefusal::BadBody, false);
                return;
            }
            sink_ = MakeFormSink(*inbox_, std::move(*boundary));
        } else {
            sink_ = MakeFileSink(*inbox_, std::string(LastSegment(request_.decoded.path)));
        }
        if (!request_.chunked) {
            left_ = request_.contentLength.value_or(0);
        } else {
            chunked_.emplace();
        }
        framed_ = true;
        ToPool([self = shared_from_this()] { self->Start(); });
    }

private:
    // The reception thread: the job runs on the pool within the bounds every address has there,
    // so that one address's uploads never hold up another's listings; until the pool takes it,
    // it waits with the reception thread. The client is not to blame for that wait.
    void ToPool(std::function<void()> job) {
        record_->bodyWithServer.store(true);
        if (context_.offerToPool(record_->clientAddress, job)) {
            return;
        }
        waiter_->WaitForPlace([self = shared_from_this(), job = std::move(job)] {
            return self->context_.offerToPool(self->record_->clientAddress, job);
        });
    }

    // A pool thread: the folder and room checks, then the body.
    void Start() {
        if (record_->termination.load() != TerminationKind::None) {
            Abandon(true);
            return;
        }
        // Checked for every upload: the folder may have gone or changed since Start, and a
        // missing folder would otherwise read as having no free space.
        if (std::optional<UploadRefusal> refusal =
                InboxRefusal(FindInboxFolderFault(options_->receiveFolder))) {
            Refuse(*refusal, true);
            return;
        }
        if (!request_.chunked) {
            switch (inbox_->Promise(left_)) {
                case RoomClaim::Answer::Granted:
                    break;
                case RoomClaim::Answer::TooLarge:
                    Refuse(UploadRefusal::TooLarge, true);
                    return;
                case RoomClaim::Answer::Short:
                    Refuse(UploadRefusal::NoRoomLeft, true);
                    return;
            }
        }
        ConnectionRecord& record = *record_;
        record.transferSize.store(request_.chunked ? 0 : left_);
        record.lastProgressTicks.store(platform::ProcessMillis());
        record.SetRunningActivity(RunningActivity::Receiving, options_->language);
        record.Enter(ConnectionState::Receiving);
        std::string first = std::move(request_.bodyStart);
        if (request_.expectContinue && first.empty()) {
            // Tiny, on a socket that has sent nothing yet: it goes out whole or the
            // connection has failed, which the first receive finds.
            platform::SendSome(record.socket, kContinue.data(), kContinue.size());
        }
        if (!Ingest(first)) {
            Refuse(UploadRefusal::BadBody, true);
            return;
        }
        Flush();
    }

    // Takes bytes of the body as received: false when its framing is broken.
    bool Ingest(std::string_view bytes) {
        if (bytes.empty() || bodyOver_) {
            return true;
        }
        received_ += bytes.size();
        record_->transferred.store(received_);
        record_->lastProgressTicks.store(platform::ProcessMillis());
        if (chunked_) {
            ChunkedDecoder::Outcome outcome = chunked_->Feed(bytes, pending_);
            bodyOver_ = outcome == ChunkedDecoder::Outcome::Done;
            return outcome != ChunkedDecoder::Outcome::Malformed;
        }
        // Bytes after the announced length are no part of the body.
        const size_t take = static_cast<size_t>(std::min<uint64_t>(left_, bytes.size()));
        pending_.append(bytes.substr(0, take));
        left_ -= take;
        bodyOver_ = left_ == 0;
        return true;
    }

    bool BodyOver() const { return bodyOver_ || (!chunked_ && left_ == 0); }

    enum class Filled { WouldWait, Ready, Gone, Broken };

    // Receives what the socket has, up to a full buffer or the body's end (Ready); Gone: the
    // client closed or the connection failed (also by a termination); Broken: bad framing.
    Filled Fill() {
        static thread_local std::array<char, kReceiveStep> step;
        while (pending_.size() < kUploadBufferBytes && !BodyOver()) {
            size_t ask = std::min(kReceiveStep, kUploadBufferBytes - pending_.size());
            if (!chunked_) {
                ask = static_cast<size_t>(std::min<uint64_t>(ask, left_));
            }
            const long count = platform::ReceiveSome(record_->socket, step.data(), ask);
            if (count == platform::kWouldWait) {
                return Filled::WouldWait;
            }
            if (count < 1) {
                return Filled::Gone;
            }
            if (!Ingest(std::string_view(step.data(), static_cast<size_t>(count)))) {
                return Filled::Broken;
            }
        }
        return Filled::Ready;
    }

    // The reception thread, when the socket has bytes: true when it is not to be watched now
    // (the buffer goes to the disk, or the upload is over).
    bool Receive() {
        switch (Fill()) {
            case Filled::WouldWait:
                return false;
            case Filled::Gone:
                Abandon(false);
                break;
            case Filled::Broken:
                Refuse(UploadRefusal::BadBody, false);
                break;
            case Filled::Ready:
                ToPool([self = shared_from_this()] { self->Flush(); });
                break;
        }
        return true;
    }

    // A pool thread: writes what is held, then answers, or reads on while the socket has more
    // at once (a fast sender costs no hand-over per buffer), for a while; then the reception
    // thread watches the socket again.
    void Flush() {
        const auto turnEnds = std::chrono::steady_clock::now() + kTurnOnPool;
        for (int round = 0;; ++round) {
            if (record_->termination.load() != TerminationKind::None) {
                Abandon(true);
                return;
            }
            UploadSink::Outcome outcome = UploadSink::Outcome::Ok;
            while (outcome == UploadSink::Outcome::Ok && written_ < pending_.size()) {
                // A step of small files takes long: none is written for a client gone.
                if (written_ > 0 && platform::ConnectionGone(record_->socket)) {
                    Abandon(true);
                    return;
                }
                if (written_ > 0 && std::chrono::steady_clock::now() >= turnEnds &&
                    context_.offerToPool(record_->clientAddress,
                                         [self = shared_from_this()] { self->Flush(); })) {
                    return;  // the rest after the others' turns
                }
                // A PUT's buffer is one file's bytes, written at once; a form's may hold many
                // files, each flushed to the disk.
                const size_t step = request_.method == Request::Method::Post
                                        ? std::min(kFormWriteStep, pending_.size() - written_)
                                        : pending_.size() - written_;
                outcome = sink_->Take(std::string_view(pending_).substr(written_, step));
                written_ += step;
            }
            pending_.clear();
            written_ = 0;
            if (outcome == UploadSink::Outcome::Ok && BodyOver()) {
                outcome = sink_->End();
                if (outcome == UploadSink::Outcome::Ok) {
                    Stored();
                    return;
                }
            }
            if (outcome != UploadSink::Outcome::Ok) {
                Refuse(RefusalOf(outcome), true);
                return;
            }
            const Filled filled =
                round < kRoundsOnPool && std::chrono::steady_clock::now() < turnEnds
                    ? Fill()
                    : Filled::WouldWait;
            if (filled == Filled::Gone) {
                Abandon(true);
                return;
            }
            if (filled == Filled::Broken) {
                Refuse(UploadRefusal::BadBody, true);
                return;
            }
            if (filled == Filled::WouldWait) {
                // From now on, a silence is the client's.
                record_->lastProgressTicks.store(platform::ProcessMillis());
                record_->bodyWithServer.store(false);
                waiter_->WaitToReceive(record_->socket,
                                       [self = shared_from_this()] { return self->Receive(); });
                return;
            }
        }
    }

    // A pool thread: every file is in; the row names them after the target.
    void Stored() {
        const std::vector<StoredFile>& stored = sink_->Stored();
        std::string names;
        for (const StoredFile& file : stored) {
            names.append(names.empty() ? " -> " : ", ").append(file.storedName);
        }
        record_->SetRequestTexts(ClientCellText(request_.target + names),
                                 ClientCellText(request_.userAgent),
                                 ClientCellText(request_.referer));
        const UiLanguage language = options_->language;
        Response response =
            request_.method == Request::Method::Put
                ? FileStoredResponse(stored.empty() ? "" : stored.front().storedName, language)
                : FormStoredResponse(FilesOfForm(), BackLink(request_.target), language,
                                     options_->phonePages);
        Answer(std::move(response), true);
    }

    FormOutcome FilesOfForm() const {
        return {sink_->Stored(), sink_->NotStored(), sink_->UnnamedNotStored()};
    }

    // The body is not to be had (the client went, or it was terminated or cut off): what was
    // written is removed, which is quick (a close and an unlink, no flush) and so done on
    // whichever thread finds it, also while the server is being taken down.
    void Abandon(bool onPool) {
        if (record_->termination.load() != TerminationKind::None) {
            record_->SetResponseCode("None");
        }
        sink_.reset();
        inbox_.reset();
        FinishWithoutAnswer(context_, record_, waiter_, received_, onPool);
    }

    // Every refusal names the files it knows of: a form's page lists each, a PUT's text names
    // its file. One for room says how much there is, read once what was not stored is gone.
    void Refuse(UploadRefusal refusal, bool onPool) {
        FormOutcome files;
        if (sink_) {
            sink_->Interrupted();
            files = FilesOfForm();
            sink_.reset();
        }
        RefusalReason reason{refusal};
        if (onPool &&
            (refusal == UploadRefusal::TooLarge || refusal == UploadRefusal::NoRoomLeft)) {
            reason.room = context_.inboxSpace ? context_.inboxSpace(options_->receiveFolder)
                                              : ReadFolderSpace(options_->receiveFolder);
        }
        const UiLanguage language = options_->language;
        if (request_.method == Request::Method::Put) {
            Answer(UploadRefusalResponse(reason, LastSegment(request_.decoded.path), language),
                   onPool);
        } else if (MultipartBoundary(request_.contentType)) {
            Answer(FormRefusalResponse(reason, files, BackLink(request_.target), language,
                                       options_->phonePages),
                   onPool);
        } else {
            Answer(UploadRefusalResponse(reason, {}, language), onPool);
        }
    }

    // onPool: the thread may wait (removing an unfinished file does).
    void Answer(Response response, bool onPool) {
        if (options_->phonePages) {
            FitResponseForPhones(response);
        }
        sink_.reset();
        inbox_.reset();
        record_->SetRunningActivity(RunningActivity::None, options_->language);
        // Refused before its body's end: the rest of it may still be on its way.
        const bool bodyPending = !framed_ || !BodyOver();
        SendAndFinish(context_, record_, waiter_, std::move(response), onPool, received_,
                      bodyPending);
    }

    const WorkerContext& context_;
    std::shared_ptr<ConnectionRecord> record_;
    std::shared_ptr<SendWaiter> waiter_;
    Request request_;
    std::shared_ptr<const ServingOptions> options_;
    std::optional<Inbox> inbox_;  // the upload's claim on the room, shared with its files
    std::unique_ptr<UploadSink> sink_;
    std::optional<ChunkedDecoder> chunked_;
    uint64_t left_ = 0;    // of an announced length
    bool framed_ = false;  // the body's end is known: left_ or chunked_ is set
    bool bodyOver_ = false;
    std::string pending_;  // body bytes for the disk, at most kUploadBufferBytes
    size_t written_ = 0;   // of pending_, gone to the sink
    uint64_t received_ = 0;
};

}  // namespace

void ReceiveUpload(const WorkerContext& context, std::shared_ptr<ConnectionRecord> record,
                   std::shared_ptr<SendWaiter> waiter, Request request,
                   std::shared_ptr<const ServingOptions> options) {
    std::make_shared<Upload>(context, std::move(record), std::move(waiter), std::move(request),
                             std::move(options))
        ->Begin();
}

}  // namespace lf
