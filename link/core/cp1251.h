// The library's fixed texts in Windows-1251. Sources are UTF-8; texts are
// converted once, at the edge, with the conversion every host shares
// (orvel/cp1251.h).
#ifndef LINK_CORE_CP1251_H
#define LINK_CORE_CP1251_H

#include "orvel/cp1251.h"

namespace orvel {

// The CP1251 form of one of the library's fixed texts, converted on first
// use and kept for the life of the library (pointers into the shared record
// may point at it). `utf8` must be a string literal or outlive the library.
const char* Cp1251(const char* utf8);

}  // namespace orvel

#endif
