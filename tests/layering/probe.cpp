// Compiled once per layering case (tests/layering/CMakeLists.txt): the one header the case names,
// with the include path of the product library it names.
#include GLANCEWAY_PROBE_HEADER
