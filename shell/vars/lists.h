// The shell's lists and where they live: the process environment (EnvList), the master
// environment copied at start-up (a private growable block), and the alias list, command
// history and directory history, each either a named mapping shared by every running shell
// (names in list_names.h, shared with the list keeper) or a private block.
// Also the cross-process list lock ("NTAliasSemaphore") and the list operations that know
// which list is which: SetVar, SetEnvVar, GetEnvVar, GetAlias.
#pragma once
#include "shell/vars/varlist.h"

/// Description file name used when no setting gives one.
constexpr const char* DefaultDescriptionFile = "DESCRIPT.ION";
constexpr int DescriptionFileMax = 64;

struct ListsState {
    VarList MasterEnv;       // private copy of the environment as it was at start-up
    VarList AliasList;
    VarList HistoryList;     // plain lines, oldest first; additions take ListLock
    VarList DirHistoryList;
    bool AliasShared = false;      // the block is a named mapping seen by other shells
    bool HistoryShared = false;
    bool DirHistoryShared = false;
    char DescriptionFile[DescriptionFileMax + 1] = {}; // the current description file name
};

extern ListsState Lists;

/// The process environment as a list, exactly as the system holds it (order and the
/// letter case of names included): read afresh with GetEnvironmentStrings when anything
/// changed since it was last read. For listings and whole-block copies.
VarList& EnvList();
/// The process environment's entries with their current values, for lookups: kept in step
/// with every change the shell makes without reading the system's block again, so after a
/// change the order of entries and the case of a replaced name may differ from the system's.
VarList& EnvEntries();
/// Forget the shell's copy of the environment: the next use reads it from the system.
/// Code that changes the process environment other than through SetVar or
/// SetProcessVariable (an in-process interpreter, a bulk restore) calls it afterwards.
void RefreshEnvironment();
/// Read the process environment into the shell's copy now.
void ReadEnvironment();
/// Set (or, with an empty or null value, delete) one variable of the process environment
/// and keep the shell's copy in step.
void SetProcessVariable(const char* name, const char* value);

/// Copy the environment into MasterEnv (start-up, right after the first look at the
/// environment). Returns 0, or nonzero when the block cannot be allocated.
int InitMasterEnv();

/// Create or attach the alias, history and directory-history lists (after the INI file and
/// the start-up switches), set the description file name and COMSPEC. Returns 0; on failure
/// reports system error 8 and returns 2, and the caller ends the process with that code.
int CreateLists();

/// The value of environment variable `name`, or nullptr.
char* GetEnvVar(const char* name);
/// The value of alias `name` (abbreviations allowed), or nullptr.
char* GetAlias(const char* name);

/// Store `text` ("name=value", in the alias list also "name value"; a bare name or an empty
/// value deletes) in `list`. The text is rewritten in place. Returns 0, or 2 after the
/// error has been reported.
int SetVar(char* text, VarList& list);
/// SetVar on the process environment.
int SetEnvVar(char* text);
/// True when `list` is the process environment (changes go through the system).
bool IsProcessEnvironment(const VarList& list);

/// Holds the list lock for its lifetime and keeps breaks from being recorded meanwhile.
/// Taken for every change of the alias list and every addition to the history list.
class ListLock {
  public:
    ListLock();
    ~ListLock();
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

  private:
    void* semaphore_;
    long savedIgnoreBreak_;
};
