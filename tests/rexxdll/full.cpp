// A stand-in REXX library with every entry point the shell binds (they do nothing).
extern "C" {
__declspec(dllexport) long __stdcall RexxStart(long, void*, const char*, void*, const char*, long, void*, short* rc, void*) {
    if (rc) *rc = 0;
    return 0;
}
__declspec(dllexport) unsigned long __stdcall RexxSetHalt(long, long) { return 0; }
__declspec(dllexport) unsigned long __stdcall RexxRegisterSubcomExe(const char*, void*, void*) { return 0; }
__declspec(dllexport) unsigned long __stdcall RexxRegisterExitExe(const char*, void*, void*) { return 0; }
}
