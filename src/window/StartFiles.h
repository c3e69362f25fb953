#pragma once

#include <QByteArray>
#include <QList>

class TfrmMain;

// What the window makes of the arguments it was started with, once Qt has taken its own options
// out: a file manager's "Open With" and the menu items start it with a file. One piece of a set
// (NAME.001, …) opens the Joiner with it and its folder filled in, any other file the Splitter
// with it and its folder; after ChecksumOption, the Checksum tab opens and starts on the file.
// Several files fill nothing in, as several dropped files do. A name that leads to no file says
// why in a message box and fills nothing in. Call it once the window is shown.
void OpenStartFiles(TfrmMain& window, QList<QByteArray> arguments);
