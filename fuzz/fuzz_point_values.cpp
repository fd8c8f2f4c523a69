// The point-value program in-process. The input holds "VELDA.PAR", the data file, the
// save file and "datain.dat", separated by lines "@@@@"; the data file and the save file
// are written under the names that the parameter file gives.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.hpp"
#include "point_values/point_values_main.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parts = fuzz::split(data, size, 4);
  if (!fuzz::names_stay_inside(parts[0])) return -1;
  if (fuzz::records(parts[1]) > 300) return -1;  // point counts capped: each run stays fast
  fuzz::Sandbox::get().enter();
  auto inputs = fuzz::place_files(false, parts[0], parts[1], parts[2], {{"datain.dat", parts[3]}});
  fuzz::run_and_check("POINT_VALUES", point_values::POINT_VALUES_MAIN, inputs);
  return 0;
}
