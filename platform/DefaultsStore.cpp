/*
 * Keeps preferences in an INI file by passing each call to one QSettings object, which the store
 * owns for its whole life.
 */
#include "platform/DefaultsStore.h"

#include <QSettings>

DefaultsStore::DefaultsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Larkspan"),
                                            QStringLiteral("clipharbor"))) {}

DefaultsStore::DefaultsStore(const QString &iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

// Defined here because the header only declares QSettings, and unique_ptr needs the complete type
// to delete it.
DefaultsStore::~DefaultsStore() = default;

bool DefaultsStore::contains(const QString &key) const {
    return settings_->contains(key);
}

QVariant DefaultsStore::value(const QString &key, const QVariant &fallback) const {
    return settings_->value(key, fallback);
}

QString DefaultsStore::stringForKey(const QString &key) const {
    return settings_->value(key).toString();
}

// A missing key or a text that is not a number gives 0; use contains to tell that from a stored 0.
int DefaultsStore::integerForKey(const QString &key) const {
    return settings_->value(key).toInt();
}

void DefaultsStore::setValue(const QString &key, const QVariant &value) {
    settings_->setValue(key, value);
}

void DefaultsStore::remove(const QString &key) {
    settings_->remove(key);
}

void DefaultsStore::sync() {
    settings_->sync();
}

QString DefaultsStore::fileName() const {
    return settings_->fileName();
}
