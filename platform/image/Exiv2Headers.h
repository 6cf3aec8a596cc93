#pragma once

// Exiv2 0.27's headers name std::auto_ptr; the image layer is the only code that includes them,
// through this header, with that one deprecation warning silenced.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>
#pragma GCC diagnostic pop

#include <QFile>
#include <QString>

#include <exception>

namespace image::detail {

// Runs `work`; every Exiv2 error (and any other exception) becomes false and a message.
template <class Work> bool guarded(Work &&work, QString *error) {
    try {
        work();
        return true;
    } catch (const Exiv2::AnyError &e) {
        if (error)
            *error = QStringLiteral("Exiv2: %1").arg(QString::fromStdString(e.what()));
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromStdString(e.what());
    }
    return false;
}

inline std::string nativePath(const QString &path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace image::detail
