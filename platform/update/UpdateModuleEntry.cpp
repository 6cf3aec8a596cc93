// The update module's entry point (see UpdateModule.h).

#include "platform/update/UpdateCheck.h"
#include "platform/update/UpdateModule.h"

// Checks the ABI number and the pointers before using them, returning false with `result`
// untouched; otherwise blocks in checkNow() and stores its outcome there.
extern "C" __attribute__((visibility("default"))) bool
clipharbor_update_check_now(int abiVersion, const QUrl *address, const QString *currentVersion,
                            update::CheckResult *result) {
    if (abiVersion != kUpdateModuleAbiVersion || !address || !currentVersion || !result)
        return false;
    *result = update::checkNow(*address, *currentVersion);
    return true;
}
