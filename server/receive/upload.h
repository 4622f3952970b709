#pragma once
// Receiving a file a client sends: a PUT whose body is the file, or the listing's form sent
// with POST. Only while a receive folder is set, and only once the door has let it in (the
// password is checked before any byte of the body is read). The body is read on the reception
// thread's poll like a request (no thread waits for a slow sender) and written by a pool thread, a
// buffer at a time; while the sender keeps up, that thread reads the next buffer itself, for a
// while.

#include <memory>

#include "connlog/connection_record.h"
#include "server/common/serving_controls.h"
#include "server/connection/connection_end.h"
#include "server/connection/send_waiter.h"
#include "server/http/request.h"

namespace lf {

// Most of a body held in memory per upload: the bytes waiting to be written.
inline constexpr size_t kUploadBufferBytes = 256 * 1024;

// The reception thread, for a PUT or POST the door let in: answers it at once (a refusal) or
// receives its body, and finishes the connection in the end.
void ReceiveUpload(const WorkerContext& context, std::shared_ptr<ConnectionRecord> record,
                   std::shared_ptr<SendWaiter> waiter, Request request,
                   std::shared_ptr<const ServingOptions> options);

}  // namespace lf
