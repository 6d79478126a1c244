#ifndef PLATFORM_TQ_SETTINGS_STORE_H
#define PLATFORM_TQ_SETTINGS_STORE_H

#include <memory>

class QSettings;

namespace platform {

// The one place that says where the settings live. Every reader and writer
// makes a fresh store through it for each access, so a value written by one
// part of the program is seen by the next access of another.
//
// The store is the platform's native one under the program's name:
// $XDG_CONFIG_HOME/ZK_Ostrel/ZK_Ostrel.conf. The older release's store
// (organisation "lumvarest", application "ldnitsv93") is reached the same way
// and is only read once by the settings migration.
//
// Organisation and application names are passed explicitly, never a path:
// QSettings given a registry path on Linux would create a file of that name
// in the working folder.
std::unique_ptr<QSettings> openSettings();
std::unique_ptr<QSettings> openOlderSettings();

} // namespace platform

#endif // PLATFORM_TQ_SETTINGS_STORE_H
