// Formatted text on the graphics frame (the start-up banner).
#pragma once

void FramePUT(char c);
void FrameHOME();
