// The character type locale the program runs under.
#pragma once

namespace qvx {

// Takes LC_CTYPE from the environment and, when that doesn't give a UTF-8
// codeset, switches LC_CTYPE to "C.UTF-8". Called once at start-up (and by
// test programs that unpack archives): under a non-UTF-8 locale libarchive
// refuses the header of an entry whose name isn't ASCII, which would end the
// extraction there. Returns whether LC_CTYPE now has a UTF-8 codeset.
bool UseUtf8Locale();

}  // namespace qvx
