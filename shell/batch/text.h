// TEXT ... ENDTEXT: the lines of the batch file up to ENDTEXT, shown exactly as written.
#pragma once

int CmdText(int argc, char** argv);
