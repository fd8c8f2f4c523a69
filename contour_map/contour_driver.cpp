#include "contour_map/contour_driver.hpp"

namespace contour_map {

void CONTOUR_DRIVER(int& NP, common::GridView<float>& S, common::View1<std::int32_t>& IDP,
                    common::View1<std::int32_t>& IPERM, int& MAXG, int& N4, common::Text& TITLE) {
  (void)NP, (void)S, (void)IDP, (void)IPERM, (void)MAXG, (void)N4, (void)TITLE;
}

}  // namespace contour_map
