#pragma once

class QColor;
class QPushButton;
struct MainWindowUi;

// Builds the text and image watermark dialogs with their fields (WatermarkDialogs.cpp).
void buildWatermarkDialogs(MainWindowUi &ui);
// Shows `colour` as the colour well's face.
void showColour(QPushButton *well, const QColor &colour);
