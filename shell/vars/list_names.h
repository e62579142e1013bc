// The names of the named mappings that hold the shared lists. The shell creates them and
// the list keeper (keeper/) opens the same names, so both take them from here; the header
// stays free of everything else so the keeper links nothing of the shell.
#pragma once

inline constexpr const char AliasMappingName[] = "SharememKivAlias";
inline constexpr const char HistoryMappingName[] = "SharememKivHistory";
inline constexpr const char DirHistoryMappingName[] = "SharememKivDirHistory";
