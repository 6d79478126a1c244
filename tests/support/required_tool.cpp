#include "support/required_tool.h"

#include <QByteArray>

namespace fixture {

bool isCiRun()
{
    return qgetenv("CI") == "true";
}

QString missingTool(const QString &tool, const QString &purpose)
{
    return tool + QStringLiteral(" is not installed: ") + purpose;
}

} // namespace fixture
