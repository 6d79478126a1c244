#include "platform/tq_display_adapters.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QVector>

namespace platform {

namespace {

struct PciDevice {
    quint16 vendor = 0;
    quint16 device = 0;
    QString vendorName;
    QString deviceName;
};

// Largest sysfs attribute we read ("0x030000\n" and the like); anything longer
// is not a value we understand.
constexpr qint64 kMaxAttributeBytes = 64;
// pci.ids is about 1.3 MB today; a file far larger than that is not one.
constexpr qint64 kMaxPciIdsBytes = 64 * 1024 * 1024;

bool readHexAttribute(const QString &path, quint32 *value)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.read(kMaxAttributeBytes).trimmed();
    bool ok = false;
    const uint parsed = text.toUInt(&ok, 16);
    if (!ok)
        return false;
    *value = parsed;
    return true;
}

// Device ids of Intel's G4x integrated graphics (both PCI functions) and the
// chipset names they stand for; the mobile id is shared by the whole GM45
// family.
QString g4xChipsetName(quint16 vendor, quint16 device)
{
    if (vendor != 0x8086)
        return QString();
    switch (device) {
    case 0x2e32:
    case 0x2e33:
        return QStringLiteral("G41");
    case 0x2e22:
    case 0x2e23:
        return QStringLiteral("G45/G43");
    case 0x2e12:
    case 0x2e13:
        return QStringLiteral("Q45/Q43");
    case 0x2e42:
    case 0x2e43:
    case 0x2e92:
    case 0x2e93:
        return QStringLiteral("B43");
    case 0x2a42:
    case 0x2a43:
        return QStringLiteral("GM45/GS45/GL40");
    default:
        return QString();
    }
}

// Fills in the names of `devices` from the PCI ID database. Format: a vendor
// line "8086  Intel Corporation", then its devices as "\t2e32  4 Series ...",
// subsystem lines "\t\t..." and comments "#" in between; class lines start
// with "C " at the end of the file and end the vendor list.
void nameDevices(const QString &pciIdsPath, QVector<PciDevice> *devices)
{
    QFile file(pciIdsPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPciIdsBytes)
        return;
    QHash<quint16, QVector<int>> byVendor;
    for (int i = 0; i < devices->size(); ++i)
        byVendor[devices->at(i).vendor].append(i);

    const QVector<int> *current = nullptr;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(4096);
        if (line.isEmpty())
            break;
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        if (line.startsWith("C "))
            break;
        if (line.startsWith("\t\t"))
            continue;
        const bool deviceLine = line.startsWith('\t');
        const QByteArray body = deviceLine ? line.mid(1) : line;
        if (body.size() < 6 || body.at(4) != ' ')
            continue;
        bool ok = false;
        const uint id = body.left(4).toUInt(&ok, 16);
        if (!ok)
            continue;
        const QString name = QString::fromUtf8(body.mid(5).trimmed());
        if (!deviceLine) {
            const auto found = byVendor.constFind(quint16(id));
            current = found == byVendor.constEnd() ? nullptr : &found.value();
            if (current) {
                for (int index : *current)
                    (*devices)[index].vendorName = name;
            }
        } else if (current) {
            for (int index : *current) {
                if ((*devices)[index].device == id)
                    (*devices)[index].deviceName = name;
            }
        }
    }
}

} // namespace

QStringList displayAdapterDescriptions(const QString &devicesRoot, const QString &pciIdsPath)
{
    QVector<PciDevice> devices;
    const QDir root(devicesRoot);
    const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        const QString folder = root.filePath(entry);
        quint32 classCode = 0;
        quint32 vendor = 0;
        quint32 device = 0;
        if (!readHexAttribute(folder + QStringLiteral("/class"), &classCode) || (classCode >> 16) != 0x03)
            continue;
        if (!readHexAttribute(folder + QStringLiteral("/vendor"), &vendor)
            || !readHexAttribute(folder + QStringLiteral("/device"), &device) || vendor > 0xffff || device > 0xffff)
            continue;
        PciDevice found;
        found.vendor = quint16(vendor);
        found.device = quint16(device);
        devices.append(found);
    }
    if (!devices.isEmpty())
        nameDevices(pciIdsPath, &devices);

    QStringList descriptions;
    for (const PciDevice &d : qAsConst(devices)) {
        QString text;
        if (d.deviceName.isEmpty()) {
            text = QStringLiteral("pci %1:%2")
                       .arg(d.vendor, 4, 16, QLatin1Char('0'))
                       .arg(d.device, 4, 16, QLatin1Char('0'));
        } else {
            text = d.vendorName.isEmpty() ? d.deviceName : d.vendorName + QLatin1Char(' ') + d.deviceName;
        }
        const QString chipset = g4xChipsetName(d.vendor, d.device);
        if (!chipset.isEmpty())
            text += QStringLiteral(" [") + chipset + QLatin1Char(']');
        descriptions.append(text);
    }
    return descriptions;
}

} // namespace platform
