#include "shell/system/log.h"

#include <windows.h>

#include <array>
#include <cstdint>

#include "shell/batch/echo.h"
#include "shell/config/config.h"
#include "shell/core/breaks.h"
#include "shell/core/exec_hooks.h"
#include "shell/core/parser.h"
#include "shell/core/redirect.h"
#include "shell/core/shell_state.h"
#include "shell/files/paths.h"
#include "shell/files/switches.h"
#include "shell/system/datetime.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"

namespace {

constexpr const char* LogUsage = "[/H][ON | OFF | /W ?][text]";
constexpr size_t LogLineSize = LineBufferSize + 64; // a whole command line and its stamp
constexpr uint32_t SwitchHistory = 1; // bits of "HW"
constexpr uint32_t SwitchName = 2;

int32_t& NameSetting(bool history) { return history ? Config.HistLogName : Config.LogName; }
uint8_t& OnSetting(bool history) { return history ? Config.HistLogOn : Config.LogOn; }

void CopyBounded(std::span<char> out, const char* text) {
    size_t n = 0;
    for (; text != nullptr && text[n] != '\0' && n + 1 < out.size(); ++n) out[n] = text[n];
    out[n] = '\0';
}

// A log that cannot be written is switched off, so the error shows once, not once per
// command.
int LogFailed(bool history, DWORD code, const char* name) {
    OnSetting(history) = 0;
    return ReportError(code != 0 ? code : ERROR_ACCESS_DENIED, name);
}

// The open log file, held in the command's transient-file slot for one line so that a
// break closes it; whatever the slot held before comes back afterwards.
class TransientLogFile {
  public:
    explicit TransientLogFile(int h) : h_(h), saved_(Transients.openFile) { Transients.openFile = h; }
    ~TransientLogFile() {
        if (Transients.openFile != h_) return; // a break has closed it already
        HandleClose(h_);
        Transients.openFile = saved_;
    }
    TransientLogFile(const TransientLogFile&) = delete;
    TransientLogFile& operator=(const TransientLogFile&) = delete;

  private:
    int h_;
    int saved_;
};

// LOG /W: a device stays a bare device name, anything else becomes a full path.
int SetLogName(const char* word, bool history) {
    std::array<char, MaxPath> name{};
    CopyBounded(name, word);
    if (!IsDeviceName(name.data()) && MakeFullPath(name, false) == nullptr) return 2;
    if (SetConfigString(Config, NameSetting(history), name.data()) != ConfigStringDone) {
        return ReportError(ERROR_NOT_ENOUGH_MEMORY, name.data());
    }
    OnSetting(history) = 1;
    return 0;
}

void LogHook(const char* text, bool history) { WriteLog(text, history); }

} // namespace

const char* LogFileName(bool history) {
    int32_t& setting = NameSetting(history);
    if (const char* name = ConfigString(setting)) return name;
    static std::array<std::array<char, 16>, 2> defaults{};
    std::array<char, 16>& name = defaults[history ? 1 : 0];
    const char drive = Config.BootDrive != '\0' ? Config.BootDrive : 'C';
    FormatToBuffer(name, "%c:\\%s", drive, history ? "KIVHLOG" : "KIVLOG");
    if (SetConfigString(Config, setting, name.data()) == ConfigStringDone) {
        if (const char* stored = ConfigString(setting)) return stored;
    }
    return name.data();
}

int FormatLogLine(std::span<char> out, const char* text, bool history, const char* date, const char* time) {
    const char* body = SkipBlanks(text != nullptr ? text : "");
    if (history) return FormatToBuffer(out, "%s\n", body);
    return FormatToBuffer(out, "[%s %s] %s\n", date != nullptr ? date : "", time != nullptr ? time : "", body);
}

int WriteLog(const char* text, bool history) {
    // Everything that may service a break happens before the file is open.
    std::array<char, 32> date{};
    std::array<char, 32> time{};
    if (!history) {
        DateText(date, 1);
        TimeText(time, true);
    }
    char line[LogLineSize];
    const int length = FormatLogLine(line, text, history, date.data(), time.data());
    std::array<char, MaxPath + 1> name{};
    CopyBounded(name, LogFileName(history));

    // Other shells may read the log meanwhile, but not write it: a line is never split.
    HANDLE os = CreateFileA(name.data(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (os == INVALID_HANDLE_VALUE) return LogFailed(history, GetLastError(), name.data());
    const int h = HandleAdopt(os, true);
    if (h < 0) {
        const DWORD code = GetLastError();
        CloseHandle(os);
        return LogFailed(history, code, name.data());
    }
    TransientLogFile file(h);
    HandleSeek(h, 0, 2); // a device has no end to move to
    if (HandleWrite(h, line, static_cast<size_t>(length)) < 0) return LogFailed(history, GetLastError(), name.data());
    return 0;
}

void InstallLogging() { ExecHooks.writeLog = LogHook; }

int CmdLog(int argc, char** argv) {
    char none[1] = {'\0'};
    char* text = argc > 1 ? argv[1] : none;
    uint32_t switches = 0;
    // Only leading switch words count: the text to log may hold switch characters.
    if (ParseSwitches(text, "HW", switches, true, LogUsage) != 0) return 2;
    const bool history = (switches & SwitchHistory) != 0;
    const char* name = LogFileName(history);

    char* word = FirstWord(text);
    if (word == nullptr) {
        PrintFormatted("LOG (%s) is %s\n", name, OnSetting(history) ? "ON" : "OFF");
        return 0;
    }
    if (switches & SwitchName) return SetLogName(word, history);
    const int on = OnOff(text);
    if (on >= 0) {
        OnSetting(history) = static_cast<uint8_t>(on);
        return 0;
    }
    return WriteLog(text, history);
}
