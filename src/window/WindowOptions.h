#pragma once

// The window's own option beside Qt's: `pellacorn --checksum FILE` opens the Checksum tab and
// starts it on FILE. The entry reads it too, to open the window for it; it needs nothing linked.
inline constexpr char ChecksumOption[] = "--checksum";
