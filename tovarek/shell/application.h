#ifndef SHELL_APPLICATION_H
#define SHELL_APPLICATION_H

#include <QApplication>

#include <memory>

#include "platform/tq_instance_lock.h"

// The application object; it also owns the single-instance lock, which lives
// from lock() until the object is destroyed.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
    ~Application() override;

    // Locked when this process now holds the lock; HeldByAnother only when
    // another copy of this user's holds it; Unavailable when no lock can be
    // had here at all (lockProblem() says why).
    platform::TQInstanceLock::Result lock();
    QString lockProblem() const;
    // Gives the lock up early, for a restart whose new process must take it
    // while this one still tears down.
    void unlock();

private:
    // Key "ldnitsv93", in the user's own private folder: one instance per
    // user, whatever other accounts run.
    std::unique_ptr<platform::TQInstanceLock> instanceLock;
};

#endif // SHELL_APPLICATION_H
