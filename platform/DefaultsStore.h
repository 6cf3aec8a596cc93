#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// The per-user defaults store: the preference keys "storagePath", "fontName", "fontsize",
// "Postion" and "Dateformat" and the product settings, kept in an INI file under the XDG
// configuration folder (or in a file given by a test).
class DefaultsStore {
public:
    // The user's store: $XDG_CONFIG_HOME/Larkspan/clipharbor.ini.
    DefaultsStore();
    // A store kept in the given INI file.
    explicit DefaultsStore(const QString &iniPath);
    ~DefaultsStore();
    DefaultsStore(const DefaultsStore &) = delete;
    DefaultsStore &operator=(const DefaultsStore &) = delete;

    bool contains(const QString &key) const;
    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    QString stringForKey(const QString &key) const;
    int integerForKey(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void sync();
    QString fileName() const;

private:
    std::unique_ptr<QSettings> settings_;
};

// The preference keys, spelled as the program has always stored them.
namespace DefaultsKey {
inline constexpr const char *StoragePath = "storagePath";
inline constexpr const char *FontName = "fontName";
inline constexpr const char *FontSize = "fontsize";
inline constexpr const char *Position = "Postion";
inline constexpr const char *DateFormat = "Dateformat";
// Product settings with defaults; present in the store only when the user changed them.
inline constexpr const char *ProductPage = "productPage";
inline constexpr const char *SupportAddress = "supportAddress";
} // namespace DefaultsKey
