#pragma once
// The picture loader: draws a BMP picture (4 or 8 bits a pixel) into the
// PictureTarget and merges its colours into the WorkingPalette.
#include <cstdint>

#include "platform/runtime/runtime.h"
#include "platform/runtime/text_string.h"

// One colour-table entry as the file stores it.
struct PictureColour {
  uint8_t Blue;
  uint8_t Green;
  uint8_t Red;
  uint8_t Reserved;
};

// The 320 x 200 buffer that receives the picture (video memory until set).
extern uint8_t* PictureTarget;
// Picture colour index -> WorkingPalette index.
extern uint8_t ColourMap[256];
// The picture's colour table as last read.
extern PictureColour PictureColours[256];
// Entries in the picture's colour table.
extern uint16_t PictureColourCount;

// Loads the picture written behind the program's own executable image.
bool LoadPictureFromSelf();
// Loads a picture file by name, from its first byte.
bool LoadPictureFile(const TextString& name);
// Loads the picture that starts at base in an open file.
bool LoadPicture(File& file, int32_t base);
// Merges colours 16 and up into the palette, matches colours 0-15 to it.
void MapPictureColours();
// The ColourMap entry of the next pixel of the row being drawn.
uint8_t NextPixelColour();
// Stores a colour index into the PictureTarget at (x, y).
void PutPicturePixel(int16_t x, int16_t y, uint8_t colour);
