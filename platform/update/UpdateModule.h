#pragma once

#include "platform/update/CheckResult.h"

#include <QString>
#include <QUrl>

// The update check as the command line reaches it: through the update module,
// `libclipharbor_update.so`, the only code linked with Qt Network, loaded on the first check
// (dlopen, once per process). Every other command of the command line starts without Qt Network
// and the Kerberos, proxy and TLS libraries it brings. The module is looked for at
// `$CLIPHARBOR_UPDATE_MODULE`, else at `<program folder>/../lib/clipharbor/libclipharbor_update.so`
// (where `install` puts it), else where the build tree made it.
namespace update {

// As update::checkNow() (UpdateCheck.h); a module that cannot be loaded is a check that failed with
// the reason.
CheckResult checkThroughModule(const QUrl &address, const QString &currentVersion);

} // namespace update

// The module's one exported function: runs checkNow() into `result` (on the caller's thread and
// its event loop). `abiVersion` must be kUpdateModuleAbiVersion.
inline constexpr const char *kClipHarborUpdateModuleEntry = "clipharbor_update_check_now";
inline constexpr int kUpdateModuleAbiVersion = 1;
using ClipHarborUpdateModuleEntry = bool (*)(int abiVersion, const QUrl *address,
                                             const QString *currentVersion,
                                             update::CheckResult *result);
