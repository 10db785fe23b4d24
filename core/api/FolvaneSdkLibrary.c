/* The shared library is made of the engine archive alone; this unit only gives the target a
   source of its own. */
typedef int folvane_sdk_library_unit;
