#pragma once

struct MainWindowUi;

// Builds the text and image watermark dialogs with their fields (AppDelegateWatermarks.cpp).
void buildWatermarkDialogs(MainWindowUi &ui);
