#ifndef SUPPORT_SCOPED_ENV_H
#define SUPPORT_SCOPED_ENV_H

#include <initializer_list>

#include <QByteArray>
#include <QList>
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

// Keeps environment variables as they are now and puts them back (or unsets
// them again) when it goes, whatever was set or unset meanwhile.
class SavedEnv
{
public:
    explicit SavedEnv(std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    }
    ~SavedEnv()
    {
        for (const Variable &variable : saved) {
            if (variable.set)
                qputenv(variable.name, variable.value);
            else
                qunsetenv(variable.name);
        }
    }
    SavedEnv(const SavedEnv &) = delete;
    SavedEnv &operator=(const SavedEnv &) = delete;

private:
    struct Variable {
        const char *name;
        bool set;
        QByteArray value;
    };
    QList<Variable> saved;
};

} // namespace fixture

#endif // SUPPORT_SCOPED_ENV_H
