#pragma once

class AppDelegate;

// Builds the text and image watermark dialogs with their fields (AppDelegateWatermarks.cpp).
void buildWatermarkDialogs(AppDelegate &d);
