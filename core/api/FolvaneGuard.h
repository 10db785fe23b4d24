#pragma once

// Inside the exports only: runs an export's body so that no exception leaves the interface;
// an exception becomes the export's failure value.
namespace folvane {

template <typename Result, typename Body>
Result FolvaneGuarded(Result failure, Body&& body)
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

} // namespace folvane
