#include "shell/application.h"

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
    , instanceLock(std::make_unique<platform::TQInstanceLock>(QStringLiteral("ldnitsv93")))
{ }

Application::~Application()
{
    unlock();
}

platform::TQInstanceLock::Result Application::lock()
{
    return instanceLock->lock();
}

QString Application::lockProblem() const
{
    return instanceLock->problem();
}

void Application::unlock()
{
    instanceLock->unlock();
}
