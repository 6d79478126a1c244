#ifndef SUPPORT_OFFICE_TOOLS_H
#define SUPPORT_OFFICE_TOOLS_H

#include <QString>
#include <QStringList>

#include "support/required_tool.h"

namespace fixture {

// What is missing for the spreadsheet tests: "soffice" (libreoffice-calc-nogui),
// "python3-uno" or "python3-xlrd"; empty when all are there.
QString missingOfficeTool(bool withXlrd);

// Runs /usr/bin/python3 with a script and arguments; its standard output, or
// empty (with a warning carrying its error output) when it failed.
QByteArray runPython(const QString &script, const QStringList &arguments, int timeoutMs = 60000);

// Prints document to PDF through a run of the office of its own, as
// "soffice --convert-to pdf" does: its profile, home and temporary files in
// workFolder. The PDF's path, or empty with a warning when none came.
QString printToPdf(const QString &document, const QString &workFolder);

// Processes whose command line mentions a private folder of the spreadsheet
// automation in this process's temporary folder ("tovarek-ax-*"): what an
// office session left running. Their ids and command lines, one a line;
// empty when none.
QString officeProcesses();

} // namespace fixture

// Under CI a missing tool fails the test with its name; elsewhere it skips.
#define FIXTURE_REQUIRE_OFFICE(withXlrd)                                                                               \
    do {                                                                                                               \
        const QString missingTool_ = fixture::missingOfficeTool(withXlrd);                                             \
        if (!missingTool_.isEmpty()) {                                                                                 \
            TQ_SKIP_OR_FAIL(missingTool_ + QStringLiteral(" is not installed"));                                       \
        }                                                                                                              \
    } while (false)

#endif // SUPPORT_OFFICE_TOOLS_H
