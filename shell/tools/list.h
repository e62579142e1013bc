// LIST: the full-screen file viewer (scrolling in all directions, text and hexadecimal
// search, hexadecimal display, wrapping, the high-bit filter, the file information panel,
// printing and going to a line or offset), the command that runs it over files and piped
// standard input, and ListFile for other commands that view one file.
#pragma once

/// LIST [/A:attributes] [/H] [/S] [/W] [/X] [/[ranges]] [file...]. Returns 0; 2 when a file
/// was not found or did not open, or memory is short; 3 when cancelled.
int CmdList(int argc, char** argv);

/// View one file exactly as "LIST name" would (no switches). Returns LIST's result.
int ListFile(const char* name);
