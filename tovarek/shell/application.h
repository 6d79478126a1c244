#ifndef SHELL_APPLICATION_H
#define SHELL_APPLICATION_H

#include <QApplication>

class QSharedMemory;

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
    // Key "ldnitsv93", 1 byte; only its existence matters. Child of the
    // application.
    QSharedMemory *sharedMemory;
};

#endif // SHELL_APPLICATION_H
