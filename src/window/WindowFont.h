#pragma once

// Makes Tahoma, the window's font, available to the application: fontconfig's own copy when it
// has one, otherwise the one that Debian ships with Wine. Call once the application exists.
void LoadWindowFont();
