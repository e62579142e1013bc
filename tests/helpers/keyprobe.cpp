// keyprobe: reads keys with the shell's key reader and prints each KeyCode on its own line,
// for the console tests that type at it through tmux.
//
//   keyprobe [flags]   ReadKey(flags) until q or Q; prints "key N" for each (flags in hex,
//                      default 0x10: no echo). A break prints "break" and reading goes on.
//   keyprobe avail     prints "avail N" from KeyAvailable, polls it until a key waits,
//                      prints "waiting", reads that key ("key N"), then reads as above.
//   keyprobe beep      waits for typed-ahead keys, sounds ErrorBeep (which drops them),
//                      prints "avail N", then reads as above.
//   keyprobe map FILE  loads the INI file into the configuration, then prints "map N M" for
//                      each key read: the key and what the key map turns it into on the
//                      command line; ends on q.
//   keyprobe raw       prints the console's key events as they come (down, character,
//                      virtual-key code, scan code, control-key state), for looking at what
//                      a console delivers; ends on q.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/console/screen.h"
#include "shell/console/sound.h"
#include "shell/core/breaks.h"
#include "shell/config/config.h"
#include "shell/config/ini.h"
#include "shell/core/shell_state.h"
#include "shell/input/keymap.h"
#include "shell/input/readkey.h"

namespace {

void Say(const char* fmt, int value) {
    std::printf(fmt, value);
    std::fflush(stdout);
}

int ReadLoop(uint32_t flags) {
    Say("ready %x\n", static_cast<int>(flags));
    for (;;) {
        KeyCode key = 0;
        bool completed = RecoveryPoint([&] { key = ReadKey(flags); });
        if (!completed) {
            Shell.IgnoreBreak = 0;
            Say("break%c\n", ' ');
            continue;
        }
        Say("\nkey %d\n", key);
        if (key == 'q' || key == 'Q' || key == KeyNone) return 0;
    }
}

int AvailMode() {
    Say("avail %d\n", KeyAvailable());
    while (!KeyAvailable()) Sleep(20);
    Say("waiting%c\n", ' ');
    Say("key %d\n", ReadKey(KeyNoEcho));
    return ReadLoop(KeyNoEcho);
}

int BeepMode() {
    Say("type ahead%c\n", ' ');
    while (!KeyAvailable()) Sleep(20);
    Sleep(500);  // let the rest of what was typed arrive
    Console::ErrorBeep();
    Say("avail %d\n", KeyAvailable());
    return ReadLoop(KeyNoEcho);
}

int RawMode() {
    HANDLE input = static_cast<HANDLE>(Console::ConsoleInputHandle());
    Say("raw%c\n", ' ');
    for (;;) {
        INPUT_RECORD record;
        DWORD count = 0;
        if (!ReadConsoleInputA(input, &record, 1, &count)) return 1;
        if (record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
        std::printf("%s c=%d vk=%d scan=%d state=%lx rep=%d\n", k.bKeyDown ? "down" : "up",
                    static_cast<unsigned char>(k.uChar.AsciiChar), k.wVirtualKeyCode, k.wVirtualScanCode,
                    k.dwControlKeyState, k.wRepeatCount);
        std::fflush(stdout);
        if (k.uChar.AsciiChar == 'q') return 0;
    }
}

int MapMode(const char* iniFile) {
    LoadDefaults(Config);
    Config.PauseOnError = 0;
    if (LoadIniFile(iniFile) != 0) {
        Say("no ini%c\n", ' ');
        return 1;
    }
    Say("mapped%c\n", ' ');
    for (;;) {
        KeyCode key = ReadKey(KeyNoEcho);
        // Contexts 6: what the line editor asks for on the command line.
        std::printf("map %d %d\n", key, TranslateKey(key, 6) & 0x7FFF);
        std::fflush(stdout);
        if (key == 'q' || key == KeyNone) return 0;
    }
}

} // namespace

int main(int argc, char** argv) {
    // The shell's break path writes "^C" through the console handle start-up would open.
    Shell.ConOut = Console::ConsoleOutputHandle();
    InstallConsoleCtrlHandler();
    // Under Wine the terminal leaves cooked mode (echo, whole lines) only when the program
    // first asks about console input; ask before saying ready, so that keys typed after it
    // reach the program.
    KeyAvailable();
    if (argc > 1 && std::strcmp(argv[1], "avail") == 0) return AvailMode();
    if (argc > 1 && std::strcmp(argv[1], "beep") == 0) return BeepMode();
    if (argc > 1 && std::strcmp(argv[1], "raw") == 0) return RawMode();
    if (argc > 2 && std::strcmp(argv[1], "map") == 0) return MapMode(argv[2]);
    uint32_t flags = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 16)) : KeyNoEcho;
    return ReadLoop(flags);
}
