#pragma once
// Silent name-resolution helpers: failures are only returned, never shown.

#include <string>

namespace lf {

// The buffer holds a host name or dotted address (blanks around it ignored); on success it is
// overwritten with the dotted address. A blank text or a failed look-up fails.
bool ResolveToDotted(std::string& buffer);

// ResolveToDotted, then the address's official name. On failure the buffer holds the dotted
// address (or what it held when even that failed).
bool ReverseResolve(std::string& buffer);

}  // namespace lf
