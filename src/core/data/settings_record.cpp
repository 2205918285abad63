/*
 * Gives the session's settings and window positions, each kept as one part of Session().
 */
#include "data/settings_record.h"

#include "data/context.h"

namespace tavo {

Settings& CurrentSettings() { return Session().parts.Get<Settings>(); }

WindowPositions& CurrentWindowPositions() { return Session().parts.Get<WindowPositions>(); }

}  // namespace tavo
