#ifndef SUPPORT_REQUIRED_TOOL_H
#define SUPPORT_REQUIRED_TOOL_H

#include <QString>
#include <QTest>

#include "support/fixture_files.h"

// What a test does when it cannot run here (a tool is missing, the file
// system cannot hold a fixture): outside CI it skips with the reason; in a CI
// run it fails. A skipped test counts as passed, so a CI machine that lacks
// a tool would otherwise pass the suite without running it.

namespace fixture {

// A CI run: CI=true in the environment, as .ci/run and CI services set it.
bool isCiRun();

// "<tool> is not installed: <purpose>".
QString missingTool(const QString &tool, const QString &purpose);

} // namespace fixture

// Ends the current test function: skipped with `reason` outside CI, failed
// under CI. Only in test functions (it returns from the caller).
#define TQ_SKIP_OR_FAIL(reason)                                                                                        \
    do {                                                                                                               \
        const QString tqSkipReason_ = (reason);                                                                        \
        if (fixture::isCiRun())                                                                                        \
            QFAIL(qPrintable(tqSkipReason_ + QStringLiteral(" (a CI run does not skip)")));                            \
        QSKIP(qPrintable(tqSkipReason_));                                                                              \
    } while (false)

// Ends the current test function as TQ_SKIP_OR_FAIL does when `tool` is not
// on the PATH (or in sbin); `purpose` says what the test needs it for.
#define TQ_REQUIRE_TOOL(tool, purpose)                                                                                 \
    do {                                                                                                               \
        if (fixture::findTool(QStringLiteral(tool)).isEmpty())                                                         \
            TQ_SKIP_OR_FAIL(fixture::missingTool(QStringLiteral(tool), QStringLiteral(purpose)));                      \
    } while (false)

#endif // SUPPORT_REQUIRED_TOOL_H
