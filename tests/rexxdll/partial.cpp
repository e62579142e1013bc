// A stand-in REXX library missing the required RexxSetHalt entry.
extern "C" {
__declspec(dllexport) long __stdcall RexxStart(long, void*, const char*, void*, const char*, long, void*, short* rc, void*) {
    if (rc) *rc = 0;
    return 0;
}
}
