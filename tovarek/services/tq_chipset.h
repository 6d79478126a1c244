#ifndef SERVICES_TQ_CHIPSET_H
#define SERVICES_TQ_CHIPSET_H

#include <QStringList>

// Set at start when a weak Intel graphics chipset was found: software OpenGL,
// and the player offers only the QPainter renderer.
extern bool compatibleMode;

// Looks through the machine's display adapters for Intel's G41, GM45, G45,
// GS45 or GL40 graphics; on the first hit sets compatibleMode and returns
// true. Runs before the application object exists.
bool checkIntelG4x();
// The same test over given adapter descriptions: a description matches when,
// with its blanks removed and upper-cased, it contains one of the names.
bool checkIntelG4x(const QStringList &adapterDescriptions);

#endif // SERVICES_TQ_CHIPSET_H
