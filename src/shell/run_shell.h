// The program's life inside an existing QApplication: start-up, the command
// loop and shutdown.
#pragma once

namespace qvx {

// Creates the keyword list, loads the settings from the working directory,
// opens the main window and runs the command loop until the close request;
// then stores the settings (while the window exists), closes the window,
// writes the settings file and releases the network layer. SIGTERM, SIGHUP
// and SIGINT end the loop as the close request does (after the command that
// runs when one arrives; an open folder chooser or message box is closed as
// Cancel). When the display connection breaks and the window system's layer
// ends the process with exit(), the settings are written all the same, with
// the geometry last stored. Returns the exit status, 0.
int RunShell();

}  // namespace qvx
