#ifndef PLATFORM_TQ_PROCESS_WAIT_H
#define PLATFORM_TQ_PROCESS_WAIT_H

class QProcess;

namespace platform {

// Waits up to timeoutMs for process to end; true when it has. In the
// application's own thread the windows keep repainting meanwhile (user input
// waits), so a slow helper program does not freeze them; elsewhere, or
// without an application object, it simply blocks.
bool waitForProcessEnd(QProcess *process, int timeoutMs);

} // namespace platform

#endif // PLATFORM_TQ_PROCESS_WAIT_H
