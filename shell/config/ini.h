// Reading INI files into ShellConfig: named files, the default KIV.INI, command-line directives.
#pragma once

/// Read the named INI file (a leading '@' is ignored); 0 if read, nonzero if not opened.
int LoadIniFile(const char* name);
/// Read KIV.INI beside the program, else in the root of BootDrive; runs once.
void LoadDefaultIni();
/// Apply one directive line from the shell's command line; 0 done, 1 error.
int ApplyCommandLineDirective(const char* text);
