#pragma once
// A call that cannot be interrupted (the system resolver) but must not be waited for longer than
// a bound: it runs on a thread of its own, which is left to finish alone when time runs out.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace lf::platform {

// Any thread. The call's result, or nothing when it has not returned within `timeout`.
template <typename Result>
std::optional<Result> CallWithin(std::function<Result()> call, std::chrono::milliseconds timeout) {
    auto pending = std::make_shared<std::promise<Result>>();
    std::future<Result> answer = pending->get_future();
    std::thread([pending, call = std::move(call)] { pending->set_value(call()); }).detach();
    if (answer.wait_for(timeout) != std::future_status::ready) {
        return std::nullopt;
    }
    return answer.get();
}

}  // namespace lf::platform
