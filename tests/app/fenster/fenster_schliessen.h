#pragma once
// Closing the program's window as a window manager does.

#include <sys/types.h>

namespace zarvik::test {

// Sends WM_DELETE_WINDOW to the top-level window of the process titled "Zarvik"; false when there
// is none.
bool fenster_schliessen(pid_t pid);

}  // namespace zarvik::test
