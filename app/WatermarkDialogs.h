#pragma once

#include <QSize>

class QColor;
class QPushButton;
struct MainWindowUi;

// The size of the text watermark dialog's preview of the mark over a frame.
inline constexpr QSize kWatermarkPreviewSize(320, 180);

// Builds the text and image watermark dialogs with their fields (WatermarkDialogs.cpp).
void buildWatermarkDialogs(MainWindowUi &ui);
// Shows `colour` as the colour well's face.
void showColour(QPushButton *well, const QColor &colour);
