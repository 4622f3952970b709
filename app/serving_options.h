#pragma once
// The one place where the settings become the serving options the engine reads: both programs
// start from it, and the window publishes through it after every change of its controls.

#include "app/own_options.h"
#include "app/settings_record.h"
#include "server/common/serving_controls.h"

namespace lf {

// Every serving option the settings record and our own options file hold, and the product page
// read at start. A program sets afterwards only what is its own.
ServingOptions ServingOptionsFrom(const SettingsRecord& record, const OwnOptions& own);

}  // namespace lf
