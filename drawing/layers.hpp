// Layers, colours and the colour table (common::COLTAB) of the sheet scripts.
#pragma once

namespace drawing {

void DEFINE_LAYERS();
// KIND 0 layer "0", 1 "CONTO", 2 "FAULT", 3 "POINT", 4 "BOUND"; other kinds write nothing.
void SET_LAYER(int KIND);
void SET_COLOR(int ICOL, int IWID);
// KIND 0 reads the colour table from "VELDA.PAR"; 1 contour pen for LEVEL; 2 normal;
// 3 boundary; 4 faults.
void SELECT_PEN(int KIND, float LEVEL);

}  // namespace drawing
