// Script "TEXT" commands and numbers drawn with stroke glyphs.
#pragma once

#include <string_view>

namespace drawing {

void WRITE_TEXT(float X, float Y, float H, std::string_view TXT, float ROT, int NCHAR);
void PUT_TEXT(float X, float Y, float H, std::string_view TXT, float ROT, int NCHAR);
// (X, Y) is the centre of the rightmost glyph; ANG in radians. Draws only when
// DNOW - DLAST leaves room; on drawing, DLAST = DNOW.
void DRAW_NUMBER(float V, float H, float X, float Y, int NDEC, float ANG, float& DLAST,
                 float DNOW);
// Glyph IG (0 to 11) centred at (X, Y); on return (X, Y) is the centre of the next
// glyph to the left.
void DRAW_GLYPH(int IG, float H, float& X, float& Y, float CA, float SA);

}  // namespace drawing
