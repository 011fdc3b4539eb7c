#pragma once
// The two frame buffers, the sprites drawn into them and the presentation of
// a finished frame in step with the vertical retrace.
#include <cstdint>

#include "platform/chips/vga.h"

// One screen of mode 13h, laid out as video memory is.
struct FrameBuffer {
  uint8_t Pixels[kMode13hFrameBytes];
};

// The background picture, written at start-up only.
extern FrameBuffer* BackgroundBuffer;
// Where each frame is composed.
extern FrameBuffer* BackBuffer;

// Copies the whole BackgroundBuffer into the BackBuffer.
void RestoreBackground();
// Draws the ball sprite into the BackBuffer at (BallX, BallY).
void DrawBall();
// Draws the paddle into the BackBuffer at PaddleX, row 180.
void DrawPaddle();
// Waits for the start of a vertical retrace, then copies the BackBuffer to the screen.
void PresentFrame();
// Sets the screen's border (overscan) colour.
void SetBorderColour(uint8_t colour);
