#pragma once
// SIGTERM, SIGINT and SIGHUP as a request to end: the event loop quits and
// the program ends the way it ends after its End button, every destructor
// run (the screen saver let go, the clip file removed), and only then dies
// by the signal, so that whoever sent it sees the status it expects.

namespace sld {

// From now on each of the three signals that still has its default action
// (one the parent chose to ignore, as nohup does, is left alone) quits the
// application's event loops, all of them, through a pipe the event loop
// watches; a second one ends the process at once. At exit, after the
// functions registered with atexit since, the signal is raised again with
// its default action. Needs the application object; once per process, later
// calls do nothing.
void QuitOnTerminationSignals();

// The signal that asked the program to end, 0 while none has. An event loop
// started after the request (the start-up has not reached it yet) is quit
// by nobody: the caller looks here first.
int TerminationSignal();

} // namespace sld
