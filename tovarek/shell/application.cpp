#include "shell/application.h"

#include "platform/tq_instance_lock.h"

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
    , instanceLock(std::make_unique<platform::TQInstanceLock>(QStringLiteral("ldnitsv93")))
{ }

Application::~Application()
{
    unlock();
}

bool Application::lock()
{
    return instanceLock->lock();
}

void Application::unlock()
{
    instanceLock->unlock();
}
