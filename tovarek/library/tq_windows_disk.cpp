#include "library/tq_windows_disk.h"

#include <QStringList>

#include "library/tq_video_file_list.h"
#include "platform/tq_volumes.h"

namespace {

// The volume labels supported cameras give their cards.
const QStringList cardVolumeLabels = {
    QStringLiteral("TARN"),     QStringLiteral("Velkor"),    QStringLiteral("Trusko"),  QStringLiteral("PLIM"),
    QStringLiteral("VelkorS"),  QStringLiteral("TruskoS"),   QStringLiteral("Plim-S"),  QStringLiteral("PLIM-SE"),
    QStringLiteral("PLIM-SEQ"), QStringLiteral("Dornavelt"), QStringLiteral("Quessel"),
};

// The tests after the removable one, cheapest first; the first failure ends
// them, so a reader without a card is never probed for a label.
bool passesCardTests(const QString &root)
{
    return platform::volumeHasMedia(root) && cardVolumeLabels.contains(platform::volumeLabel(root), Qt::CaseSensitive)
        && TQVideoFileList::hasRecordingFolder(root);
}

} // namespace

QString TQWindowsDisk::findCard()
{
    for (const QString &root : platform::volumeRoots()) {
        if (platform::isRemovableVolume(root) && passesCardTests(root))
            return root;
    }
    return {};
}

bool TQWindowsDisk::isCard(const QString &root)
{
    return passesCardTests(root);
}
