#include "shell/core/handover.h"

#include <windows.h>

#include <cstring>

#include "shell/batch/batch_state.h"
#include "shell/core/shell_state.h"
#include "shell/vars/lists.h"

void (*AdoptInheritedFrames)(const uint8_t* frames, const char* strings) = nullptr;

void AdoptHandover() {
    char name[64];
    DWORD n = GetEnvironmentVariableA("KIVSHARE", name, sizeof name);
    if (n == 0) return;
    if (n < sizeof name) {
        HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
        if (mapping != nullptr) {
            auto* view = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, HandoverSize));
            if (view != nullptr) {
                std::memcpy(&Batch, view, sizeof Batch);
                Batch.abort = 0;
                if (Batch.current >= 0) {
                    if (AdoptInheritedFrames) {
                        AdoptInheritedFrames(view + HandoverFramesOffset,
                                             reinterpret_cast<const char*>(view + HandoverTextOffset));
                    } else {
                        Batch.current = -1; // no batch support to take the frames over
                    }
                    Shell.LowestFrame = Batch.current;
                }
                // The parent reads this area back as the rest of the line when this shell
                // ends; a shell that ends without handing anything back (EXIT) leaves it empty
                // rather than with the batch file's name and arguments.
                std::memset(view + HandoverTextOffset, 0, HandoverTextSize);
                Shell.HandoverView = view; // stays open: the child hands back its rest here
            } else {
                CloseHandle(mapping);
            }
        }
    }
    SetProcessVariable("KIVSHARE", nullptr);
}
