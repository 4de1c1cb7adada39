#pragma once
// The steps of the program's start-up that come before and around the main frame: the display
// check, the splash screen with its sound, the fault handlers and the stored layout's version.
// AppVarnex runs them in order; UI tests run them one by one.

class SplashScreen;

// Refuses a display below high colour with the error box; false then (the start ends).
bool CheckDisplayDepth(int bitsPerPixel);

// The splash screen when "Splash Screen" says so (its sound too when "Splash Sound" says so);
// null when it is off or cannot be made. The splash frees itself.
SplashScreen* ShowStartupSplash();

// Plays the splash sound without waiting; false (silence) where no sound device answers.
bool PlaySplashSound();

// Before the frame restores its stored layout: a layout older than this program's (or none)
// is cleared and the version stored.
void PreLoadState();

// Signal handlers that report a fatal fault in one line on standard error, then let the fault
// end the process as it would have. A sanitizer build keeps the sanitizers' handlers for
// crashes and takes only abort.
void InstallFaultHandlers();

// wxWidgets' own diagnostics (its debug and trace messages, such as a call it cannot serve yet)
// go to the program's debug output, never to the user's console; what it logs for the user
// goes on to the log target it had. Once: a second call changes nothing.
void RouteToolkitDiagnostics();

// Shows the program's message boxes (core's ShowMessageBox) as dialogs captioned with the
// application's title.
void InstallUiMessageBoxes();
