#ifndef SERVICES_TQ_SETTINGS_H
#define SERVICES_TQ_SETTINGS_H

// Speed in miles per hour: "mph_option", or the English interface when the
// option was never stored. No read-out uses it yet; the option is kept so that
// a stored value survives.
bool isMph();
void setMph(bool mph);
// Forgets the option, so that the next language picks its own default.
void removeMph();

// Copies "volume", "geometry", "windowState", "password", "save_folder" and
// "folder" from the older release's store into the current one (each only
// when the old store has it), then clears the old store.
void migrateSettings();

#endif // SERVICES_TQ_SETTINGS_H
