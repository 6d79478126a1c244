#ifndef SERVICES_TQ_STYLE_SHEET_H
#define SERVICES_TQ_STYLE_SHEET_H

#include <QString>

// The application's style sheet from `path`: its bytes up to the first NUL
// (all of them when there is none) as Latin-1 text. A file that cannot be
// opened gives an empty sheet, which leaves the default look.
QString readStyleSheet(const QString &path);

#endif // SERVICES_TQ_STYLE_SHEET_H
