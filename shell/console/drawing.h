// The screen drawing commands: CLS and COLOR (the teletype colour), SCREEN (cursor and
// text), SCRPUT and VSCRPUT (coloured text at a position), DRAWBOX, DRAWHLINE and
// DRAWVLINE. The lines and boxes themselves are drawn by shell/console/boxes.h.
#pragma once

/// CLS [colours]: set the colour when given, then blank the whole screen buffer.
int CmdCls(int argc, char** argv);
/// COLOR colours: the colour of later output.
int CmdColor(int argc, char** argv);
/// SCREEN row col [text]: place the cursor and write the text there.
int CmdScreen(int argc, char** argv);
/// SCRPUT / VSCRPUT row col colours text: coloured text across or down; the cursor stays.
int CmdScrput(int argc, char** argv);
/// DRAWBOX top left bottom right style colours [FILL [BRI] bg] [SHA] [ZOOM].
int CmdDrawbox(int argc, char** argv);
/// DRAWHLINE / DRAWVLINE row col len style colours.
int CmdDrawline(int argc, char** argv);
