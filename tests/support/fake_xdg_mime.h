#ifndef SUPPORT_FAKE_XDG_MIME_H
#define SUPPORT_FAKE_XDG_MIME_H

#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/scoped_env.h"

namespace fixture {

// Stands in for the desktop's xdg-mime while it lives: a script of that name
// in a folder put first on PATH. It says every file is an .xls workbook
// ("application/vnd.ms-excel") and names `program` as the desktop's program
// for it; an empty program stands for a desktop without one. With a gate
// folder it is a slow desktop: asked for a file's type, it makes the file
// "asked" there and answers only once a file "answer" appears (or after half
// a minute). Header-only.
class FakeXdgMime
{
public:
    explicit FakeXdgMime(const QString &program, const QString &gate = QString())
    {
        const QString script = folder.filePath(QStringLiteral("xdg-mime"));
        QFile file(script);
        if (!folder.isValid() || !file.open(QIODevice::WriteOnly))
            return;
        QByteArray wait;
        if (!gate.isEmpty()) {
            const QByteArray quoted = '\'' + QFile::encodeName(gate) + '\'';
            wait = ": > " + quoted + "/asked; i=0; while [ ! -e " + quoted
                + "/answer ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done; ";
        }
        file.write("#!/bin/sh\n"
                   "case \"$2\" in\n"
                   "filetype) "
                   + wait
                   + "echo application/vnd.ms-excel ;;\n"
                     "default) echo '"
                   + program.toLocal8Bit()
                   + "' ;;\n"
                     "*) exit 1 ;;\n"
                     "esac\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        path = std::make_unique<ScopedEnv>("PATH", QFile::encodeName(folder.path()) + ':' + qgetenv("PATH"));
        valid = true;
    }

    bool isValid() const { return valid; }

private:
    QTemporaryDir folder;
    std::unique_ptr<ScopedEnv> path;
    bool valid = false;
};

} // namespace fixture

#endif // SUPPORT_FAKE_XDG_MIME_H
