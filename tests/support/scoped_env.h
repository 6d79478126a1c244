#ifndef SUPPORT_SCOPED_ENV_H
#define SUPPORT_SCOPED_ENV_H

#include <QByteArray>
#include <QtGlobal>

namespace fixture {

// Sets an environment variable for one scope; puts back the old value (or
// unsets it again) when the scope ends.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : name(name)
        , had(qEnvironmentVariableIsSet(name))
        , old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *name;
    bool had;
    QByteArray old;
};

} // namespace fixture

#endif // SUPPORT_SCOPED_ENV_H
