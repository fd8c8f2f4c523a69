// The one instance of each piece of tracing state, and its reset for tests.
#include "contouring/contour_state.hpp"

#include "common/mapped_area.hpp"

namespace contouring {

TraceState TRSTATE;
MarchState MARCH;
CrossingList TRACED;
PatchCache PATCH;
SubnodeCache& SUBCACHE = common::mapped_area<SubnodeCache>();

void reset_contouring() {
  TRSTATE = TraceState{};
  MARCH = MarchState{};
  TRACED.NSTART = 0;
  PATCH = PatchCache{};
  // The entries are marked empty when a sheet starts; only the bookkeeping is reset.
  SUBCACHE.NCOLS = 0;
  SUBCACHE.NUSED = 0;
  SUBCACHE.DISABLED = false;
  SUBCACHE.NEVAL = 0;
}

}  // namespace contouring
