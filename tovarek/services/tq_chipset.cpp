#include "services/tq_chipset.h"

#include "platform/tq_display_adapters.h"

bool compatibleMode = false;

bool checkIntelG4x()
{
    return checkIntelG4x(platform::displayAdapterDescriptions());
}

bool checkIntelG4x(const QStringList &adapterDescriptions)
{
    static const char *const chipsets[] = {"G41", "GM45", "G45", "GS45", "GL40"};
    for (const QString &description : adapterDescriptions) {
        // A blank inside a name ("G 45") must not hide it.
        const QString text = QString(description).remove(QLatin1Char(' ')).toUpper();
        for (const char *name : chipsets) {
            if (text.contains(QLatin1String(name))) {
                compatibleMode = true;
                return true;
            }
        }
    }
    return false;
}
