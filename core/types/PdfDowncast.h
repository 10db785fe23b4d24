#pragma once

namespace folvane {

// The one way from a narrow interface down to the class behind it: null when the object is of
// another class (a stand-in, another implementation of the interface), never a wrong pointer.
// Where the class is known by construction, keep the typed pointer instead of casting down.
template <typename To, typename From>
To* Downcast(From* from)
{
    return dynamic_cast<To*>(from);
}

} // namespace folvane
