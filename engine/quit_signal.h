#pragma once
// SIGINT and SIGTERM as a request to stop: every loop that runs frames checks quitRequested()
// and ends the way it ends when it is done (files closed, temporary folders removed), and the
// program then exits with 128 + the signal's number.
namespace engine {

/// Installs the handlers (once; later calls do nothing).
void installQuitSignals();
/// A stop was asked for since the program started.
bool quitRequested();
/// How many stops were asked for so far: work at exit that may take a moment (the last upload)
/// gives up when another one comes.
int quitRequests();
/// The signal that asked for it (SIGINT, SIGTERM), 0 when none did.
int quitSignal();
/// The exit status for a run stopped by quitSignal(): 128 + its number.
int quitExitCode();
/// Asks every loop to stop, as a signal would (tests, the window's close button).
void requestQuit(int signal);

}  // namespace engine
