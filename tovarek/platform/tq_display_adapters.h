#ifndef PLATFORM_TQ_DISPLAY_ADAPTERS_H
#define PLATFORM_TQ_DISPLAY_ADAPTERS_H

#include <QString>
#include <QStringList>

namespace platform {

// Human-readable descriptions of the machine's display adapters, one per PCI
// device of base class 0x03 (VGA, XGA, 3D and other display controllers), in
// the order of the device folders' names. A description is the vendor name
// and the device name from the PCI ID database, e.g.
//   "Intel Corporation 4 Series Chipset Integrated Graphics Controller [G41]"
// The database names Intel's G4x integrated graphics only by family, while the
// chipset test looks for the chipset's own name (G41, GM45, ...), as the
// adapter's driver reports it elsewhere; for those devices the chipset name is
// appended in brackets. Unknown ids come out as "pci 8086:2e32".
//
// No devices folder, or one without display devices, gives an empty list.
// The roots are parameters so that a test can hand in a tree of its own.
QStringList displayAdapterDescriptions(const QString &devicesRoot = QStringLiteral("/sys/bus/pci/devices"),
                                       const QString &pciIdsPath = QStringLiteral("/usr/share/misc/pci.ids"));

} // namespace platform

#endif // PLATFORM_TQ_DISPLAY_ADAPTERS_H
