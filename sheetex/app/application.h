#pragma once
// The application object's names, icon and number format, set once at start-up.

// Names the program for its settings and the desktop, and reads and writes numbers with a
// point whatever the user's locale. No display name is set: the window system would append it
// to every window title, after the program name that the main window's title already gives.
void SetUpApplication();
