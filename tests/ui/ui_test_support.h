#pragma once
// Shared pieces of the desktop tests: a settings record for a test, message boxes answered and
// recorded instead of shown, and a sandbox for the files the program writes.

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "app/settings_record.h"
#include "support/install_sandbox.h"
#include "ui/common/message_box.h"
#include "ui/session/desktop_session.h"

namespace lf::test {

// A loopback port that was free a moment ago.
uint16_t FreeLoopbackPort();

// A record as a saved settings file gives it, in the language asked for, set to serve on a free
// loopback port.
SettingsRecord TestSettings(UiLanguage language = UiLanguage::English);

// Answers every box with the first of its buttons among Ok, Yes, No, Cancel (or `answer` when it
// is one of the box's buttons), and remembers each box.
class BoxRecorder {
public:
    explicit BoxRecorder(QMessageBox::StandardButton answer = QMessageBox::Ok);
    ~BoxRecorder();

    const std::vector<ui::BoxRequest>& Boxes() const { return boxes_; }
    bool Saw(const QString& title) const;
    // Whether a box was shown under the wait cursor.
    bool WaitCursorSeen() const { return waitCursorSeen_; }

private:
    std::vector<ui::BoxRequest> boxes_;
    bool waitCursorSeen_ = false;
};

// A desktop session over the settings with its window shown, as the program opens it.
std::unique_ptr<ui::DesktopSession> OpenSession(SettingsRecord& settings,
                                                ui::SessionOptions options = {});

// The menu's action with this object name, or nullptr.
QAction* Action(QMenu& menu, const QString& name);

// Writes the four connect tones, `repeats` times over, as a 16-bit wave file (every channel the
// same).
bool WriteToneWave(const QString& path, quint32 sampleRate = 22050, quint16 channels = 1,
                   int repeats = 1);

// A copy of the real desktop program in an install sandbox, with a settings file beside it that
// asks nothing at start (English, agreement accepted), serves at once on a free port and logs
// with a release period far longer than any test, so that only the closing writes the entries.
struct ProgramCopy {
    std::string program;
    std::string settingsPath;
    std::string logPath;
    uint16_t port = 0;
};
ProgramCopy PrepareProgramCopy(const InstallSandbox& sandbox,
                               const std::function<void(SettingsRecord&)>& adjust = {});

// Runs a helper program to its end (at most 30 s) while this thread goes on answering, as it
// must when the helper asks this process something over D-Bus; its output lines.
QStringList RunAnswering(const QString& program, const QStringList& arguments);

// Points the program's configuration and data folders into a temporary folder.
class Sandbox {
public:
    Sandbox();
    QString Path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
};

}  // namespace lf::test
