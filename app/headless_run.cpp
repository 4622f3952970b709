#include "app/headless_run.h"

#include <unistd.h>
#include <algorithm>
#include <condition_variable>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/headless_line.h"
#include "app/headless_printer.h"
#include "app/own_options.h"
#include "app/qr_code.h"
#include "app/settings_file.h"
#include "app/settings_record.h"
#include "connlog/connection_list.h"
#include "connlog/log_queue.h"
#include "connlog/log_writer.h"
#include "filter/filter_profile.h"
#include "filter/filter_rule_set.h"
#include "platform/serving_urls.h"
#include "platform/socket.h"
#include "server/digest_auth.h"
#include "server/server.h"

namespace lf {
namespace {

// Messages go to standard error; nobody is there to answer a box.
class StderrNotifier : public UserNotifier {
public:
    void Show(const Notice& notice) override {
        // One line per message: each line break of a box becomes a space.
        std::string text;
        for (size_t at = 0; at < notice.text.size(); ++at) {
            bool lineBreak = notice.text.compare(at, 2, "\r\n") == 0;
            text.push_back(lineBreak ? ' ' : notice.text[at]);
            at += lineBreak ? 1 : 0;
        }
        if (notice.title.empty()) {
            std::fprintf(stderr, "lanternfield-headless: %s\n", text.c_str());
        } else {
            std::fprintf(stderr, "lanternfield-headless: %s: %s\n", notice.title.c_str(),
                         text.c_str());
        }
    }
};

// The first line of the password file, without its line end.
bool ReadPassword(const std::string& path, std::string& password) {
    std::ifstream file(path, std::ios::binary);
    if (!file || !std::getline(file, password)) {
        return false;
    }
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    return true;
}

void ApplyFlags(const HeadlessOptions& options, SettingsRecord& record) {
    if (options.language) {
        record.interfaceLanguage = *options.language;
    }
    if (options.folder) {
        record.servedFolder = *options.folder;
    }
    if (options.port) {
        record.port = static_cast<uint16_t>(*options.port);
    }
    if (options.interfaceAddress) {
        record.localInterface = *options.interfaceAddress;
    }
    if (options.serverName) {
        record.serverName = *options.serverName;
    }
    if (options.noFolderContents) {
        record.noFolderContents = 1;
    }
    if (options.allowPathHacking) {
        record.noPathHacking = 0;
    }
    if (options.filter) {
        record.restrictByFiltering = 1;
    }
    if (options.logFile) {
        record.automaticLogging = 1;
        record.logFilePath = *options.logFile;
    }
}

// Releases the log queue to the writer at the logging interval, like the main window's timer.
class LogReleaseTimer {
public:
    LogReleaseTimer(LogQueue& queue, uint32_t intervalSeconds)
        : queue_(queue),
          interval_(std::max<uint32_t>(intervalSeconds, 1)),
          thread_([this] { Run(); }) {}
    ~LogReleaseTimer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (
            !wake_.wait_for(lock, std::chrono::seconds(interval_), [this] { return stopping_; })) {
            queue_.Release();
        }
    }

    LogQueue& queue_;
    const uint32_t interval_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

// The code of the first address another machine can use, the addresses beside it.
void PrintQrCode(const std::vector<std::string>& urls) {
    const std::vector<std::string> lines = QrTerminalLines(EncodeQr(AddressForCode(urls)));
    // Below the code the addresses keep their column: one character per module.
    const size_t codeWidth =
        lines.empty() ? 0 : lines.front().size() / std::string_view("\u2588").size();
    std::string text;
    for (size_t row = 0; row < std::max(lines.size(), urls.size()); ++row) {
        text += row < lines.size() ? lines[row] : std::string(codeWidth, ' ');
        if (row < urls.size()) {
            text += "  " + urls[row];
        }
        text += '\n';
    }
    std::fputs(text.c_str(), stderr);
}

}  // namespace

int RunHeadless(const HeadlessOptions& options, const std::function<void()>& waitForStop) {
    SettingsRecord record;
    FixedSettingsPrompts prompts(
        options.language.value_or(UiLanguage::English), false, [](const std::string& message) {
            std::fprintf(stderr, "lanternfield-headless: %s\n", message.c_str());
        });
    LoadSettings(record, DefaultSettingsPath(), prompts);
    ApplyFlags(options, record);
    if (options.passwordFile) {
        std::string password;
        if (!ReadPassword(*options.passwordFile, password)) {
            std::fprintf(stderr, "lanternfield-headless: cannot read the password file %s\n",
                         options.passwordFile->c_str());
            return 1;
        }
        record.accessPasswordBox = MakePasswordDigest(record.serverName, password);
        std::fill(password.begin(), password.end(), '\0');
    }

    ServingOptions serving = ServingOptionsFrom(record);
    serving.byteRanges = options.byteRanges || LoadOwnOptions(OwnOptionsPath()).byteRanges;
    // Nobody looks at finished rows here: they go at once, so memory stays flat.
    serving.autoClearFinished = true;
    ServingControls controls(serving);
    ConnectionList list(false);
    StderrNotifier notifier;
    FilterRuleSet filter;
    LoadCurrentFilterProfile(filter);
    LogQueue logQueue;
    LogWriter logWriter(logQueue,
                        LogWriterSettings{[&record] { return record.automaticLogging != 0; },
                                          [&record] { return record.logFilePath; }});
    LogReleaseTimer logTimer(logQueue, record.logInterval);

    LinePrinter printer(STDOUT_FILENO);  // outlives the server, which prints through it
    EngineParts parts{.list = list,
                      .controls = controls,
                      .notifier = notifier,
                      .filter = &filter,
                      .logQueue = &logQueue};
    parts.connectionFinished = [&](const FinishedConnection& finished) {
        printer.Print(FormatHeadlessLine(serving.logLineFormat, finished));
    };
    Server server(std::move(parts));
    server.Start();
    std::optional<uint16_t> port = server.WaitUntilListening(std::chrono::seconds(10));
    if (!port) {
        return 1;
    }
    std::string where = serving.localInterface.empty() ? "0.0.0.0" : serving.localInterface;
    std::fprintf(stderr, "lanternfield-headless: serving %s on http://%s:%u/\n",
                 serving.servedFolder.empty() ? "the whole machine" : serving.servedFolder.c_str(),
                 where.c_str(), static_cast<unsigned>(*port));
    if (options.showQrCode) {
        PrintQrCode(platform::ServingUrls(serving.localInterface, *port));
    }
    waitForStop();
    server.Stop();
    return 0;  // the server goes first, then the log writer writes what is left
}

}  // namespace lf
