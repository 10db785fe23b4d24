#include "navigation/PdfDestination.h"

#include <limits>

namespace folvane {

PdfDestination::PdfDestination(bool isLocal, const PdfString& destName)
    : local(isLocal),
      pageObjectNumber(0),
      pageGeneration(0),
      pageIndex(-1),
      kind(0),
      left(std::numeric_limits<float>::quiet_NaN()),
      bottom(std::numeric_limits<float>::quiet_NaN()),
      right(std::numeric_limits<float>::quiet_NaN()),
      top(std::numeric_limits<float>::quiet_NaN()),
      zoom(std::numeric_limits<float>::quiet_NaN()),
      nameString(destName)
{
    name = nameString.ToUtf8();
}

PdfDestination::~PdfDestination() = default;

} // namespace folvane
