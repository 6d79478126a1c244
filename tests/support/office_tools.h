#ifndef SUPPORT_OFFICE_TOOLS_H
#define SUPPORT_OFFICE_TOOLS_H

#include <QString>
#include <QStringList>

namespace fixture {

// What is missing for the spreadsheet tests: "soffice" (libreoffice-calc-nogui),
// "python3-uno" or "python3-xlrd"; empty when all are there.
QString missingOfficeTool(bool withXlrd);

// Runs /usr/bin/python3 with a script and arguments; its standard output, or
// empty (with a warning carrying its error output) when it failed.
QByteArray runPython(const QString &script, const QStringList &arguments, int timeoutMs = 60000);

// Processes whose command line mentions text (a private folder's path):
// what a run left running. Their ids and command lines.
QStringList processesMentioning(const QString &text);

} // namespace fixture

// Under CI a missing tool fails the test with its name; elsewhere it skips.
#define FIXTURE_REQUIRE_OFFICE(withXlrd)                                                                               \
    do {                                                                                                               \
        const QString missingTool_ = fixture::missingOfficeTool(withXlrd);                                             \
        if (!missingTool_.isEmpty()) {                                                                                 \
            const QByteArray why_ = (missingTool_ + QStringLiteral(" is not installed")).toUtf8();                     \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                                   \
                QFAIL(why_.constData());                                                                               \
            QSKIP(why_.constData());                                                                                   \
        }                                                                                                              \
    } while (false)

#endif // SUPPORT_OFFICE_TOOLS_H
