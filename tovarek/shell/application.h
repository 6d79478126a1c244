#ifndef SHELL_APPLICATION_H
#define SHELL_APPLICATION_H

#include <QApplication>

#include <memory>

namespace platform {
class TQInstanceLock;
}

// The application object; it also owns the single-instance lock, which lives
// from lock() until the object is destroyed.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
    ~Application() override;

    // True when this process now holds the lock. A lock that cannot be taken
    // for any reason counts as another running instance.
    bool lock();
    // Gives the lock up early, for a restart whose new process must take it
    // while this one still tears down.
    void unlock();

private:
    // Key "ldnitsv93", in the user's own private folder: one instance per
    // user, whatever other accounts run.
    std::unique_ptr<platform::TQInstanceLock> instanceLock;
};

#endif // SHELL_APPLICATION_H
