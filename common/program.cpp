#include "common/program.hpp"

#include <cstdio>
#include <exception>
#include <new>

#include "common/areas.hpp"
#include "common/failure.hpp"

namespace common {

int run_program(const char* name, void (*body)()) {
  int status = 0;
  try {
    body();
    close_all_files(true);
  } catch (const Failure& f) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", failure_line(name, f).c_str());
    status = f.number();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: error %d: %s: out of memory\n", name, ERR_INTERNAL,
                 error_text(ERR_INTERNAL));
    status = ERR_INTERNAL;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: error %d: %s: %s\n", name, ERR_INTERNAL, error_text(ERR_INTERNAL),
                 e.what());
    status = ERR_INTERNAL;
  }
  close_all_files(false);
  if (std::fflush(stdout) != 0 && status == 0) {
    std::fprintf(stderr, "%s: error %d: %s: file \"standard output\"\n", name, ERR_WRITE,
                 error_text(ERR_WRITE));
    status = ERR_WRITE;
  }
  return status;
}

}  // namespace common
