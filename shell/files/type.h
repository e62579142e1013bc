// TYPE, TEE and Y: files to standard output (raw, or line by line with numbers and
// paging), standard input copied to standard output and files, and standard input followed
// by files.
#pragma once

int CmdType(int argc, char** argv);
int CmdTee(int argc, char** argv);
int CmdY(int argc, char** argv);
