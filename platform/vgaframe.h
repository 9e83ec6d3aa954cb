// Formatted text on the graphics frame (the start-up banner), and the
// display's mode and frame of platform.h.
#pragma once

void FramePUT(char c);
void FrameHOME();
void DisplayRESET();  // no mode chosen yet, the frame black, no redraw pending
