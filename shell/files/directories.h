// The directory commands: CD/CHDIR, CDD, PUSHD, POPD, DIRS, MD/MKDIR and RD/RMDIR, and the
// change routine behind them (also used for a drive typed as a command, a directory typed
// as a command and ENDLOCAL): the per-drive "=X:" directories, the previous directory for
// "-", the directory history and the _cdpath search.
#pragma once

constexpr int DirStackSize = 256;

struct DirectoryState {
    char previous[260];       // the current directory before the last recorded change
    char stack[DirStackSize]; // NUL-terminated names, oldest first, ended by an empty name
};
extern DirectoryState Directories;

/// Make `path` the process's current directory (and its drive current) and update the
/// drive's "=X:" entry. Returns 0, or -1 with the system error left in GetLastError.
int SetDirectory(const char* path);

/// Change to `path` ("-" is the previous directory when `record`), trying the _cdpath list
/// for a relative name. Without `changeDrive` only that drive's directory changes. With
/// `record` the previous directory is kept and the directory left goes into the history.
/// Returns 0, or 2 after a reported error.
int ChangeDirectory(const char* path, bool changeDrive, bool record);

int CmdCd(int argc, char** argv);    // CD and CHDIR
int CmdCdd(int argc, char** argv);
int CmdPushd(int argc, char** argv);
int CmdPopd(int argc, char** argv);
int CmdDirs(int argc, char** argv);
int CmdMd(int argc, char** argv);    // MD and MKDIR
int CmdRd(int argc, char** argv);    // RD and RMDIR
