// Stand-ins of the index of the boundary edges that never build one: linked into
// CONTOUR_MAP_WALKS in place of drawing/boundary_index.cpp, they leave every boundary
// query of the program to the walks over every edge, the reference that the end-to-end
// runs compare the program's output with.
#include "common/areas.hpp"
#include "drawing/boundary_geometry.hpp"
#include "drawing/boundary_index.hpp"

namespace drawing {

void INDEX_BOUNDARY() { common::BINDEX.VALID = 0; }
void INDEX_BOUNDARY(double, double, double, double) { common::BINDEX.VALID = 0; }
void INDEX_BOUNDARY(double, double, double, double, int, int) { common::BINDEX.VALID = 0; }
void BIN_BOUNDARY_SHEETS(int, const double*, const double*, double, int, const double*,
                         const double*, double, int) {}
void DROP_BOUNDARY_BINS() {}
bool WINDOW_EDGES(double, double, double, double, const int*&, int&) { return false; }
void DROP_BOUNDARY_INDEX() { common::BINDEX.VALID = 0; }
bool BOUNDARY_INDEXED() { return false; }
bool PARITY_TREE_ON_DEMAND(long) { return false; }
int TREE_PARITY_COUNT(float, float) { return 0; }
bool CROSS_TREES_ON_DEMAND(long, double& M) {
  M = 0.0;
  return false;
}

}  // namespace drawing
