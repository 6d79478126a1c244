#include "shell/application.h"

#include <QSharedMemory>

#include "platform/tq_instance_lock.h"

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
    , sharedMemory(new QSharedMemory(QStringLiteral("ldnitsv93"), this))
{ }

Application::~Application()
{
    unlock();
}

bool Application::lock()
{
    return platform::lockInstance(sharedMemory);
}

void Application::unlock()
{
    if (sharedMemory->isAttached())
        sharedMemory->detach();
}
