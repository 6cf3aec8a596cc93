/*
 * Looks the English text up in Qt's translators under the context "ClipHarbor".
 */
#include "platform/Localization.h"

#include <QCoreApplication>

QString tr(const char *englishText) {
    return QCoreApplication::translate("ClipHarbor", englishText);
}
