// The tray icon that shows a connection: chosen by the last one or two
// characters of the port text, with a connected and a disconnected picture
// for each, and one picture for an empty or odd port.
#pragma once

#include <string>

// Icon number for the port text; `disconnected` when the state text is
// exactly "Disconnected".
int TrayIconId(const std::string& port, bool disconnected);

// True for the numbers of the disconnected pictures.
bool IsDisconnectedIcon(int id);
