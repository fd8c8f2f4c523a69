// The contour-map program in-process. The input holds "VELDA.PAR", the data file and the
// save file, separated by lines "@@@@"; the data file and the save file are written under
// the names that the parameter file gives.
#include <cstddef>
#include <cstdint>

#include "contour_map/contour_main.hpp"
#include "contour_map/sheet_layout.hpp"
#include "contouring/contour_state.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parts = fuzz::split(data, size, 3);
  if (!fuzz::names_stay_inside(parts[0])) return -1;
  if (fuzz::records(parts[1]) > 300) return -1;  // point counts capped: each run stays fast
  fuzz::Sandbox::get().enter();
  // The sheet phase and the contour tracing keep state of their own.
  contour_map::SHEETS = contour_map::SheetState{};
  contouring::reset_contouring();
  auto inputs = fuzz::place_files(true, parts[0], parts[1], parts[2], {});
  fuzz::run_and_check("CONTOUR_MAP", contour_map::CONTOUR_MAIN, inputs);
  return 0;
}
