/*
 * Turns a name that begins with an underscore into its current value by finding it in a fixed
 * table and running the routine beside it. InternalVariable copies the name out of the caller's
 * buffer first, because the routine writes its value into that same buffer; a bare "?" is answered
 * before the table is searched. The routines read shell state, settings, the console, the clock or
 * Windows when called. A null result means no value, which differs from an empty text. The helpers
 * at the end do the arithmetic and the processor probes behind some of the values.
 */
#include "shell/vars/internals.h"

#include <windows.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include <cstring>
#include <iterator>
#include <span>
#include <string_view>

#include "shell/batch/batch_state.h"
#include "shell/config/config.h"
#include "shell/console/colours.h"
#include "shell/console/screen.h"
#include "shell/core/shell_state.h"
#include "shell/files/dates.h"
#include "shell/files/descriptions.h"
#include "shell/files/paths.h"
#include "shell/input/readkey.h"
#include "shell/system/datetime.h"
#include "shell/system/log.h"
#include "shell/text/format.h"
#include "shell/text/handles.h"
#include "shell/text/messages.h"
#include "shell/text/chars.h"

// The callbacks behind the batch line and batch name. Either may be null: the line then reads as
// -1 and the name as empty.
InternalVariableHooks InternalHooks;

namespace {

using Out = std::span<char>;
// A routine writes a computed value into `out` and returns it, returns a constant text, or
// returns nullptr for no value.
using ValueRoutine = const char* (*)(Out out);

// Narrows the value to 32 bits, since the argument has to match the type that "%d" expects.
const char* Number(Out out, int64_t v) {
    FormatToBuffer(out, "%d", static_cast<int32_t>(v));
    return out.data();
}

// A null text becomes an empty value, not a missing one. The text is passed as an argument and not
// as the format, so a '%' in it is plain data.
const char* Text(Out out, const char* s) {
    FormatToBuffer(out, "%s", s ? s : "");
    return out.data();
}

// A leading blank of a date or time text becomes '0'.
const char* ZeroLead(Out out) {
    if (out[0] == ' ') out[0] = '0';
    return out.data();
}

// ---- Values ----

const char* KivVer(Out out) { return Text(out, Shell.VersionText); }
// This is the value of "_?". The bare "?" is handled in InternalVariable and reports
// Shell.LastExitCode instead.
const char* LastResultValue(Out out) { return Number(out, Shell.LastResult); }
const char* Zero(Out) { return "0"; }
const char* One(Out) { return "1"; }
const char* BatchLevel(Out out) { return Number(out, Batch.current + 1); }

const char* BatchLine(Out out) {
    if (!BatchRunning() || InternalHooks.batchLine == nullptr) return Number(out, -1);
    return Number(out, InternalHooks.batchLine());
}

const char* BatchName(Out out) {
    // Cleared first so that the value is empty when no batch file runs or no hook is set.
    out[0] = '\0';
    if (BatchRunning() && InternalHooks.batchName != nullptr) {
        InternalHooks.batchName(out.data(), out.size());
        // Ends the text even if the hook has filled the whole buffer, before the name case is
        // applied to it.
        out[out.size() - 1] = '\0';
        ApplyNameCase(out.data());
    }
    return out.data();
}

const char* Background(Out out) {
    return Text(out, AttributeColourName(Console::GetCursorColours().attribute, true));
}
const char* Foreground(Out out) {
    return Text(out, AttributeColourName(Console::GetCursorColours().attribute, false));
}

const char* Boot(Out out) {
    FormatToBuffer(out, "%c", Config.BootDrive != 0 ? Config.BootDrive : 'C');
    return out.data();
}

const char* CursorIns(Out out) { return Number(out, Config.CursorIns); }
const char* CursorOver(Out out) { return Number(out, Config.CursorOver); }
const char* CodePage(Out out) { return Number(out, GetOEMCP()); }
const char* Column(Out out) { return Number(out, Console::GetCursorPos().column); }
const char* Columns(Out out) { return Number(out, Console::BufferColumns()); }
const char* Country(Out out) { return Number(out, CurrentLocale().countryCode); }
const char* Cpu(Out out) { return Number(out, CpuType()); }

// The current directory in the shell's name case; false when it cannot be read.
bool CurrentDirectory(Out out) {
    const DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(out.size()), out.data());
    // Windows returns 0 on failure, and the size it needs when the buffer is too small. In both
    // cases the buffer holds no usable path.
    if (n == 0 || n >= out.size()) {
        out[0] = '\0';
        return false;
    }
    ApplyNameCase(out.data());
    return true;
}

const char* Cwd(Out out) { return CurrentDirectory(out) ? out.data() : nullptr; }

const char* Cwds(Out out) {
    if (!CurrentDirectory(out)) return nullptr;
    AppendPathComponent(out, "");
    return out.data();
}

const char* Cwp(Out out) {
    if (!CurrentDirectory(out)) return nullptr;
    const size_t n = std::strlen(out.data());
    if (n < 2) return out.data();
    // Drops the drive letter and colon. For "C:\DOS" n is 6, and the 5 bytes moved are "\DOS" and
    // its terminator; the ranges overlap, hence memmove.
    std::memmove(out.data(), out.data() + 2, n - 1);
    return out.data();
}

const char* Cwps(Out out) {
    // Cwp leaves the path without its drive in `out`, and this routine goes on from there.
    if (Cwp(out) == nullptr) return nullptr;
    AppendPathComponent(out, "");
    return out.data();
}

const char* Date(Out out) {
    const DateTime now = GetDateTime();
    FormatDate(out, now.month, now.day, now.year);
    return ZeroLead(out);
}

const char* Day(Out out) { return Number(out, GetDateTime().day); }

const char* Disk(Out out) {
    char cwd[MaxPath];
    if (!CurrentDirectory(cwd)) return nullptr;
    char c = cwd[0];
    // The shell's name case may have made the drive letter small, so it is raised here: 'c' (99)
    // becomes 'C' (67).
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    FormatToBuffer(out, "%c", c);
    return out.data();
}

const char* Dos(Out) { return "NT"; }
const char* DosVer(Out out) { return Text(out, Shell.OsVersionText); }

const char* Dow(Out out) {
    const DateTime now = GetDateTime();
    FormatLongDate(out, now, CurrentLocale().dateOrder);
    // Only the first word of the long date, up to the first blank, is kept.
    char* blank = std::strchr(out.data(), ' ');
    if (blank != nullptr) *blank = '\0';
    return out.data();
}

const char* Doy(Out out) {
    const DateTime now = GetDateTime();
    return Number(out, DayOfYear(now.year, now.month, now.day));
}

// A log's file name while that log is on (the log module stores the default name as the
// setting when none is set), else nothing.
const char* LogName(Out out, bool on, bool history) {
    if (!on) {
        out[0] = '\0';
        return out.data();
    }
    return Text(out, LogFileName(history));
}

// The name DIR reads descriptions from: the setting, or the current name.
const char* DName(Out out) { return Text(out, ListingDescriptionName()); }

const char* HistLogFile(Out out) { return LogName(out, Config.HistLogOn != 0, true); }
const char* LogFile(Out out) { return LogName(out, Config.LogOn != 0, false); }

const char* Hour(Out out) { return Number(out, GetDateTime().hour); }
const char* KbHit(Out out) { return Number(out, KeyAvailable() ? 1 : 0); }

// Gives GetDriveTypeA the plain function type that LastDriveLetter takes; the Windows function has
// its own calling convention on 32-bit x86.
unsigned SystemDriveType(const char* root) { return GetDriveTypeA(root); }
const char* LastDisk(Out out) {
    FormatToBuffer(out, "%c", LastDriveLetter(SystemDriveType));
    return out.data();
}

const char* Minute(Out out) { return Number(out, GetDateTime().minute); }
const char* Month(Out out) { return Number(out, GetDateTime().month); }
const char* Ndp(Out out) { return Number(out, FpuType()); }
const char* Pid(Out out) { return Number(out, Shell.ProcessId != 0 ? Shell.ProcessId : GetCurrentProcessId()); }

const char* Pipe(Out out) {
    // Handle 1 is standard output, so the value is 1 when the shell's output goes into a pipe.
    void* h = HandleOs(1);
    return Number(out, (h != nullptr && GetFileType(static_cast<HANDLE>(h)) == FILE_TYPE_PIPE) ? 1 : 0);
}

const char* Row(Out out) { return Number(out, Console::GetCursorPos().row); }
// The last row counts from 0, so one is added to get the number of rows.
const char* Rows(Out out) { return Number(out, Console::WindowLastRow() + 1); }
const char* Second(Out out) { return Number(out, GetDateTime().second); }
const char* ShellNumber(Out out) { return Number(out, Config.ShellNumber); }
const char* SysErr(Out out) { return Number(out, LastSystemError()); }

const char* Time(Out out) {
    FormatTimeOfDay(out, GetDateTime(), true, CurrentLocale().timeSeparator);
    return ZeroLead(out);
}

const char* TransientValue(Out out) { return Number(out, Shell.Transient ? 1 : 0); }

const char* WinTitle(Out out) {
    char title[128];
    const DWORD n = GetConsoleTitleA(title, sizeof title);
    // Ends the title at the length reported, or at the last byte when that length does not fit. A
    // return of 0 gives an empty title.
    title[n < sizeof title ? n : sizeof title - 1] = '\0';
    return Text(out, title);
}

const char* Year(Out out) { return Number(out, GetDateTime().year); }

const char* WinDir(Out out) {
    char dir[MaxPath + 1];
    const UINT n = GetWindowsDirectoryA(dir, sizeof dir);
    // As with the current directory, a result of 0 or one at least as large as the buffer means no
    // path was stored. Here the value becomes empty, where Cwd gives none at all.
    if (n == 0 || n >= sizeof dir) dir[0] = '\0';
    return Text(out, dir);
}

const char* WinSysDir(Out out) {
    char dir[MaxPath + 1];
    const UINT n = GetSystemDirectoryA(dir, sizeof dir);
    if (n == 0 || n >= sizeof dir) dir[0] = '\0';
    return Text(out, dir);
}

const char* WinVer(Out out) {
    const DWORD v = GetVersion();
    // The lowest byte is the major version and the next one the minor: a low word of 0x0206 gives
    // "6.2" where the country's decimal separator is a point.
    FormatToBuffer(out, "%u%c%u", static_cast<uint32_t>(v & 0xFF), CurrentLocale().decimalSeparator,
                   static_cast<uint32_t>((v >> 8) & 0xFF));
    return out.data();
}

// One row of the table. A new variable needs a routine and a row here; lookup and listing both
// work from the table alone.
struct InternalEntry {
    const char* name;     // after the "_"
    ValueRoutine routine; // nullptr: in the table, but without a value
};

// Searched in order. The names at the end are kept for the help lookup and yield nothing.
const InternalEntry Table[] = {
    {"kivver", KivVer},
    {"?", LastResultValue},
    {"ansi", Zero},
    {"batch", BatchLevel},
    {"batchline", BatchLine},
    {"batchname", BatchName},
    {"bg", Background},
    {"boot", Boot},
    {"ci", CursorIns},
    {"co", CursorOver},
    {"codepage", CodePage},
    {"column", Column},
    {"columns", Columns},
    {"country", Country},
    {"cpu", Cpu},
    {"cwd", Cwd},
    {"cwds", Cwds},
    {"cwp", Cwp},
    {"cwps", Cwps},
    {"date", Date},
    {"day", Day},
    {"disk", Disk},
    {"dname", DName},
    {"dos", Dos},
    {"dosver", DosVer},
    {"dow", Dow},
    {"doy", Doy},
    {"fg", Foreground},
    {"hlogfile", HistLogFile},
    {"hour", Hour},
    {"kbhit", KbHit},
    {"lastdisk", LastDisk},
    {"logfile", LogFile},
    {"minute", Minute},
    {"month", Month},
    {"mouse", One},
    {"ndp", Ndp},
    {"pid", Pid},
    {"pipe", Pipe},
    {"row", Row},
    {"rows", Rows},
    {"second", Second},
    {"shell", ShellNumber},
    {"syserr", SysErr},
    {"time", Time},
    {"transient", TransientValue},
    {"win", Zero},
    {"wintitle", WinTitle},
    {"year", Year},
    {"windir", WinDir},
    {"winsysdir", WinSysDir},
    {"winver", WinVer},
    {"alias", nullptr},
    {"apmac", nullptr},
    {"apmbatt", nullptr},
    {"apmlife", nullptr},
    {"dpmi", nullptr},
    {"dv", nullptr},
    {"env", nullptr},
    {"kstack", nullptr},
    {"monitor", nullptr},
    {"swapping", nullptr},
    {"video", nullptr},
};

const InternalEntry* FindEntry(std::string_view name) {
    for (const InternalEntry& e : Table) {
        // Case is ignored, and the first match wins.
        if (EqualsNoCase(e.name, name)) return &e;
    }
    return nullptr;
}

#if defined(__i386__) || defined(__x86_64__)
// Whether bit `mask` of the flags register can be changed; the register is put back as it was.
bool FlagToggles(uintptr_t mask) {
    uintptr_t before = 0, after = 0;
#if defined(__x86_64__)
    // Saves the flags in %0, writes them back with the bit flipped, reads them again into %1, then
    // restores the saved copy. The "&" on the outputs keeps them out of the register that holds
    // the mask, which is still needed after %0 and %1 have been written.
    asm volatile("pushfq\n\t"
                 "popq %0\n\t"
                 "movq %0, %1\n\t"
                 "xorq %2, %1\n\t"
                 "pushq %1\n\t"
                 "popfq\n\t"
                 "pushfq\n\t"
                 "popq %1\n\t"
                 "pushq %0\n\t"
                 "popfq"
                 : "=&r"(before), "=&r"(after)
                 : "r"(mask)
                 : "cc", "memory");
#else
    // The same sequence with 32-bit pushes and pops.
    asm volatile("pushfl\n\t"
                 "popl %0\n\t"
                 "movl %0, %1\n\t"
                 "xorl %2, %1\n\t"
                 "pushl %1\n\t"
                 "popfl\n\t"
                 "pushfl\n\t"
                 "popl %1\n\t"
                 "pushl %0\n\t"
                 "popfl"
                 : "=&r"(before), "=&r"(after)
                 : "r"(mask)
                 : "cc", "memory");
#endif
    // Other flags may differ between the two readings, so only the bit under test is compared.
    return ((before ^ after) & mask) != 0;
}
#endif

} // namespace

const char* InternalVariable(char* buffer) {
    if (buffer == nullptr) return nullptr;
    char name[81];
    // At most 80 characters are taken. Each table name is far shorter, so a name that was cut
    // cannot match one by accident.
    const size_t n = strnlen(buffer, sizeof name - 1);
    std::memcpy(name, buffer, n);
    name[n] = '\0';
    // The caller's buffer must have room for InternalValueSize characters, however short the name
    // in it is.
    const Out out(buffer, InternalValueSize);
    if (std::strcmp(name, "?") == 0) {
        // Printed without a sign, so that an exit code such as 0xC0000005 reads as 3221225477 and
        // not as a negative number.
        FormatToBuffer(out, "%u", static_cast<uint32_t>(Shell.LastExitCode));
        return buffer;
    }
    // Past this test the name has at least its underscore, so n - 1 below cannot wrap.
    if (name[0] != '_') return nullptr;
    const InternalEntry* e = FindEntry(std::string_view(name + 1, n - 1));
    if (e == nullptr || e->routine == nullptr) return nullptr;
    // The result may be a constant text, such as "0" from Zero, with the buffer left as it was.
    // Callers must use the returned pointer and not assume that the value is in the buffer.
    return e->routine(out);
}

// Takes the name without its underscore, and is also true for table names that have no value.
bool IsInternalVariableName(const char* name) { return name != nullptr && FindEntry(name) != nullptr; }

const char* InternalVariableTableName(size_t n, bool* hasValue) {
    // Callers can count n up from 0 until this returns null; `hasValue` is left untouched then.
    if (n >= std::size(Table)) return nullptr;
    if (hasValue != nullptr) *hasValue = Table[n].routine != nullptr;
    return Table[n].name;
}

unsigned DayOfYear(unsigned year, unsigned month, unsigned day) {
    // Starts with the day and adds the length of each month before the given one: 1 March 2024
    // gives 1 + 31 + 29 = 61.
    unsigned total = day;
    for (unsigned m = 1; m < month && m <= 12; ++m) {
        if (m == 2) {
            // Each year divisible by four counts as a leap year, which agrees with the calendar
            // from 1901 to 2099.
            total += 28 + (year % 4 == 0 ? 1 : 0);
        } else if (m == 4 || m == 6 || m == 9 || m == 11) {
            total += 30;
        } else {
            total += 31;
        }
    }
    return total;
}

char LastDriveLetter(unsigned (*driveType)(const char* root)) {
    char root[4] = {'Z', ':', '\\', '\0'};
    // Searches down from Z, so the first drive found is the highest. With none from C up, the
    // answer is 'B'.
    for (char letter = 'Z'; letter >= 'C'; --letter) {
        root[0] = letter;
        // GetDriveType answers 0 for an unknown type and 1 for a root that does not exist;
        // anything higher is a drive.
        if (driveType(root) > 1) return letter;
    }
    return 'B';
}

const char* AttributeColourName(int attribute, bool background) {
    // The low four bits hold the foreground and the next four the background: 0x1F is colour 15 on
    // colour 1.
    const int index = background ? (attribute >> 4) & 0x0F : attribute & 0x0F;
    return ColourName(index);
}

// Takes the probe results as arguments, so the decision does not depend on the processor it runs
// on. A 386 cannot change the alignment flag, and an early 486 cannot change the identification
// flag. Later 486s can, but report family 4, which is why the family is still checked; any family
// above 5 also reads as 586.
int CpuTypeFrom(bool alignmentFlagToggles, bool identificationFlagToggles, unsigned family) {
    if (!alignmentFlagToggles) return 386;
    if (!identificationFlagToggles) return 486;
    return family >= 5 ? 586 : 486;
}

int CpuType() {
#if defined(__i386__) || defined(__x86_64__)
    constexpr uintptr_t AlignmentCheck = uintptr_t{1} << 18;
    constexpr uintptr_t Identification = uintptr_t{1} << 21;
    const bool ac = FlagToggles(AlignmentCheck);
    // Being able to change this flag is the sign that the CPUID instruction exists, so CPUID is
    // asked only when this holds.
    const bool id = ac && FlagToggles(Identification);
    unsigned family = 0;
    if (id) {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (__get_cpuid(1, &a, &b, &c, &d)) {
            // The family is in bits 8 to 11, and 15 there means that the extended family in bits
            // 20 to 27 is added. For 0x00800F12 that is 15 + 8 = 23. If the query fails, the
            // family stays 0 and the result is 486.
            family = (a >> 8) & 0x0F;
            if (family == 0x0F) family += (a >> 20) & 0xFF;
        }
    }
    return CpuTypeFrom(ac, id, family);
#else
    // No such flags or instruction: a processor this shell runs on is at least a 586.
    return 586;
#endif
}

int FpuType() {
#if defined(__i386__) || defined(__x86_64__)
    uint16_t saved = 0;
    // Preset to a value that cannot pass the test below, so that if no coprocessor stores anything
    // the result is 0.
    uint16_t probe = 0xFFFF;
    // fninit resets the control word, and with it the rounding and precision in use, so the word
    // is saved here and loaded back after the probe.
    asm volatile("fnstcw %0" : "=m"(saved));
    asm volatile("fninit\n\tfnstcw %0" : "=m"(probe));
    asm volatile("fldcw %0" : : "m"(saved));
    // After fninit the control word is 0x037F, so a high byte of 3 shows that a coprocessor
    // answered.
    return (probe >> 8) == 3 ? 387 : 0;
#else
    return 387;
#endif
}
