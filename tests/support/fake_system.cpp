#include "support/fake_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include "support/fixture_files.h"

namespace fixture {

const QString kCardReaderBus = QStringLiteral("platform/cardreader.0/host6/target6:0:0/6:0:0:0");
const QString kUsbBus = QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host7/target7:0:0/7:0:0:0");
const QString kSataBus = QStringLiteral("pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0");
const QString kMmcBus = QStringLiteral("pci0000:00/0000:00:1e.6/mmc_host/mmc0/mmc0:aaaa");

namespace {

// Mount-table fields escape what would split them, octal like the kernel.
QString escape(const QString &field)
{
    QString out = field;
    return out.replace(QLatin1Char('\\'), QStringLiteral("\\134")).replace(QLatin1Char(' '), QStringLiteral("\\040"));
}

bool writeAttribute(const QString &path, const QByteArray &value)
{
    return value.isEmpty() || writeFile(path, value + '\n');
}

} // namespace

QString mkfsFat()
{
    return findTool(QStringLiteral("mkfs.fat"));
}

bool makeFatImage(const QString &path, const QString &label)
{
    QStringList arguments {QStringLiteral("-C")};
    if (!label.isEmpty())
        arguments << QStringLiteral("-n") << label;
    arguments << path << QStringLiteral("64");
    QProcess process;
    process.start(mkfsFat(), arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

FakeSystem::FakeSystem(const QString &dir)
    : base(QFileInfo(dir).canonicalFilePath() + QStringLiteral("/usb3"))
{ }

bool FakeSystem::addDisk(const QString &disk, const QString &bus, const QByteArray &removable, const QByteArray &size)
{
    const QString folder = sysRoot() + QStringLiteral("/devices/") + bus + QStringLiteral("/block/") + disk;
    diskFolders.insert(disk, folder);
    return QDir().mkpath(folder) && writeAttribute(folder + QStringLiteral("/removable"), removable)
        && writeAttribute(folder + QStringLiteral("/size"), size) && linkClassBlock(disk, folder);
}

bool FakeSystem::addPartition(const QString &disk, const QString &partition, const QByteArray &size)
{
    const QString folder = diskFolders.value(disk) + QLatin1Char('/') + partition;
    return QDir().mkpath(folder) && writeAttribute(folder + QStringLiteral("/partition"), "1")
        && writeAttribute(folder + QStringLiteral("/size"), size) && linkClassBlock(partition, folder);
}

bool FakeSystem::setMmcType(const QString &disk, const QByteArray &type)
{
    const QString folder = diskFolders.value(disk) + QStringLiteral("/device");
    return QDir().mkpath(folder) && writeAttribute(folder + QStringLiteral("/type"), type);
}

bool FakeSystem::addNode(const QString &name, const QByteArray &bytes)
{
    return QDir().mkpath(devRoot()) && writeFile(devRoot() + QLatin1Char('/') + name, bytes);
}

bool FakeSystem::addFatNode(const QString &name, const QString &label)
{
    return QDir().mkpath(devRoot()) && makeFatImage(devRoot() + QLatin1Char('/') + name, label);
}

bool FakeSystem::addLabelLink(const QString &linkName, const QString &node)
{
    const QString folder = devRoot() + QStringLiteral("/disk/by-label");
    return QDir().mkpath(folder) && QFile::link(QStringLiteral("../../") + node, folder + QLatin1Char('/') + linkName);
}

void FakeSystem::addMount(const QString &mountPoint, const QString &source, const QString &fsRoot, const QString &type)
{
    table += QStringLiteral("%1 30 8:%2 %3 %4 rw,nosuid,nodev shared:%1 - %5 %6 rw,fmask=0022\n")
                 .arg(nextId)
                 .arg(nextId - 100)
                 .arg(escape(fsRoot), escape(mountPoint), type, escape(source))
                 .toUtf8();
    ++nextId;
}

bool FakeSystem::install() const
{
    return QDir().mkpath(base) && writeFile(mountTable(), table)
        && qputenv(kMountTableVariable, QFile::encodeName(mountTable()))
        && qputenv(kSysfsVariable, QFile::encodeName(sysRoot())) && qputenv(kDevVariable, QFile::encodeName(devRoot()));
}

void FakeSystem::uninstall()
{
    qunsetenv(kMountTableVariable);
    qunsetenv(kSysfsVariable);
    qunsetenv(kDevVariable);
}

bool FakeSystem::linkClassBlock(const QString &name, const QString &folder)
{
    const QString classBlock = sysRoot() + QStringLiteral("/class/block");
    return QDir().mkpath(classBlock)
        && QFile::link(QDir(classBlock).relativeFilePath(folder), classBlock + QLatin1Char('/') + name);
}

} // namespace fixture
