#pragma once

#include <QString>

// The application's localisation table: the English text is the key and the default.
QString tr(const char *englishText);
